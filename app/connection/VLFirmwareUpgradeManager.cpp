#include "app/connection/VLFirmwareUpgradeManager.h"

#include <atomic>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFirmwareNeighbours.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLVersionComparator.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kAnalyticsCategory[] = "Activity";
constexpr char kAnalyticsLabel[] = "AssistedFirmware";
constexpr char kPelloranFirmwarePath[] =
    "/files/www-content/support-content/external-products/pelloran/_shared/downloads/"
    "pelloran_firmware_xf_DVT_1.3.7.001.bin";
constexpr char kQuillonFirmwarePath[] = "/downloads/wireless/halvorn_skellan_2.3.0.014.bin";

struct Feed {
    long type;
    const char* path;
};
// Refreshed in this order, before the built-in kinds 2 and 1.
constexpr Feed kFeeds[] = {
    {4, "/support/software/BremtArdent.xml"},
    {6, "/support/software/HalvornSkellan.xml"},
    {5, "/support/software/Halvorn_1ayba5.xml"},
};

std::mutex& upgradeInstanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<VLFirmwareUpgradeManager>& upgradeInstanceSlot() {
    static std::shared_ptr<VLFirmwareUpgradeManager> s;
    return s;
}

/// The answers once the missing application's firmware services are
/// reported: this floor's facts, no alert, no file found, no upload.
class UnavailableFirmwareApplication final : public VLDeviceFirmwareUpgradeServices {
public:
    void setAllowsCommunicationOverDataPlan(bool) override {}
    void showConnectedToInternetAlert(const std::string&) override {}
    void showSwitchingBetweenWiFiAndDataPlanAlert() override {}
    void isItemAvailableAtPath(const pf::URLPtr&, std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
    void uploadItemFromLocalFilePath(const std::string&, const pf::URLPtr&,
                                     std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
};

std::shared_ptr<VLFirmwareUpgradeServices> upgradeServices() {
    if (auto installed = VLFirmwareUpgradeServicesProvider::required()) return installed;
    static const auto unavailable = std::make_shared<UnavailableFirmwareApplication>();
    return unavailable;
}

std::shared_ptr<pf::UserDefaults> defaults() {
    return pf::UserDefaults::standardUserDefaults();
}

std::string trimmed(std::string_view s) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(space) - first + 1));
}

bool isNoneOrEmpty(const std::optional<std::string>& s) {
    return !s || s->empty();
}

/// Several downloads of one background fetch answer it once, when the last one ends.
class FetchResults {
public:
    explicit FetchResults(std::function<void(long)> completion) : completion_(std::move(completion)) {}
    void expect() { ++pending_; }
    std::function<void(long)> reporter(const std::shared_ptr<FetchResults>& self) {
        return [self](long result) { self->report(result); };
    }
    /// After the last download was started: answers at once when none was.
    void close() { report(-1); }

private:
    void report(long result) {
        {
            std::lock_guard lock(mutex_);
            if (result == VLFirmwareUpgradeManager::NewData) anySucceeded_ = true;
            if (result == VLFirmwareUpgradeManager::Failed) anyFailed_ = true;
            if (result >= 0)
                --pending_;
            else
                closed_ = true;
            if (!closed_ || pending_ > 0 || answered_) return;
            answered_ = true;
        }
        if (!completion_) return;
        completion_(anySucceeded_ ? VLFirmwareUpgradeManager::NewData
                    : anyFailed_  ? VLFirmwareUpgradeManager::Failed
                                  : VLFirmwareUpgradeManager::NoData);
    }

    std::function<void(long)> completion_;
    std::mutex mutex_;
    long pending_ = 0;
    bool closed_ = false, answered_ = false, anySucceeded_ = false, anyFailed_ = false;
};

}  // namespace

std::shared_ptr<VLFirmwareUpgradeManager> VLFirmwareUpgradeManager::sharedInstance() {
    std::lock_guard lock(upgradeInstanceMutex());
    if (!upgradeInstanceSlot()) {
        auto manager = std::shared_ptr<VLFirmwareUpgradeManager>(new VLFirmwareUpgradeManager);
        std::weak_ptr<VLFirmwareUpgradeManager> weak = manager;
        manager->partitionsObservation_ = VLDataManager::sharedInstance()->observe(
            "partitions", pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
            [weak](pf::Observable*, const pf::Dictionary& change) {
                const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock();
                if (!self) return;
                self->partitionsChanged(static_cast<long>(change[pf::kKeyValueChangeOldKey].count()),
                                        static_cast<long>(change[pf::kKeyValueChangeNewKey].count()));
            });
        upgradeInstanceSlot() = std::move(manager);
    }
    return upgradeInstanceSlot();
}

void VLFirmwareUpgradeManager::resetSharedInstance() {
    std::lock_guard lock(upgradeInstanceMutex());
    upgradeInstanceSlot().reset();
}

VLFirmwareUpgradeManager::VLFirmwareUpgradeManager() : fileQueue_(pf::DispatchQueue::create("Firmware file queue")) {}

std::string VLFirmwareUpgradeManager::supportSiteURL() {
    std::optional<std::string> site = defaults()->stringForKey(kVLFirmwareSupportSiteURLKey);
    return isNoneOrEmpty(site) ? std::string(kVLDefaultFirmwareSupportSiteURL) : *site;
}

// MARK: - Records

void VLFirmwareUpgradeManager::fetchFirmwareUpgradeXMLWithCompletion(std::function<void()> completion) {
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    pf::DispatchQueue::global().async([weak, completion] {
        if (const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock()) {
            // A refresh asked for while another runs starts after it.
            std::lock_guard lock(self->refreshMutex_);
            const std::string site = supportSiteURL();
            for (const Feed& feed : kFeeds) self->parseXMLURL(pf::URL::URLWithString(site + feed.path), feed.type);
            self->createHardcodedFirmwareItemsForQuillon();
            self->createHardcodedFirmwareItemsForPelloran();
        }
        if (completion) completion();
    });
}

void VLFirmwareUpgradeManager::parseXMLURL(const pf::URLPtr& url, long deviceType) {
    std::shared_ptr<VLFirmwareItem> stored = VLFirmwareItem::loadValuesFromUserDefaultsWithType(deviceType);
    if (!stored) stored = VLFirmwareItem::create();
    stored->deviceType = deviceType;
    stored->updateHardcodedVersion();
    // The feed fills a copy: a feed cut short or malformed leaves the earlier values whole.
    currentItem_ = std::make_shared<VLFirmwareItem>(*stored);
    foundkey_.clear();
    currentElement_.clear();
    characters_.clear();
    std::unique_ptr<pf::XMLParser> parser = pf::XMLParser::withContentsOfURL(url, kRequestTimeOut);
    bool parsed = false;
    if (parser) {
        parser->setDelegate(this);
        parsed = parser->parse();
        if (!parsed)
            VLFileLog(VLLogLevelError, VLLogContextWebS, "Firmware feed of kind %ld not read: %@", deviceType,
                      parser->parserError() ? parser->parserError()->localizedDescription() : std::string("no URL"));
    }
    (parsed ? *currentItem_ : *stored).storeValuesToUserDefaultsWithType(deviceType);
    currentItem_.reset();
}

void VLFirmwareUpgradeManager::didStartElement(pf::XMLParser&, const std::string& elementName,
                                               const std::map<std::string, std::string>&) {
    currentElement_ = elementName;
    characters_.clear();
}

void VLFirmwareUpgradeManager::foundCharacters(pf::XMLParser&, std::string_view characters) {
    // The parser hands text over in pieces (entity references split it): the element's text is their sum.
    characters_.append(characters);
}

void VLFirmwareUpgradeManager::didEndElement(pf::XMLParser&, const std::string& elementName) {
    const std::string text = trimmed(characters_);
    characters_.clear();
    if (!currentItem_ || text.empty() || elementName != currentElement_) return;
    if (elementName == "key") {
        foundkey_ = text;
    } else if (elementName == "string") {
        if (foundkey_ == "product")
            currentItem_->productName = text;
        else if (foundkey_ == "new-Version")
            currentItem_->latestVersion = text;
        else if (foundkey_ == "SWURL")
            currentItem_->downloadURL = text;
        else if (foundkey_ == "SWMD5")
            currentItem_->md5String = text;
    }
}

void VLFirmwareUpgradeManager::createHardcodedFirmwareItemsForQuillon() {
    auto item = VLFirmwareItem::create();
    item->deviceType = 2;
    item->updateHardcodedVersion();
    item->latestVersion = item->hardcodedVersion;
    item->downloadURL = supportSiteURL() + kQuillonFirmwarePath;
    item->productName = "Skellan";
    item->storeValuesToUserDefaultsWithType(2);
}

void VLFirmwareUpgradeManager::createHardcodedFirmwareItemsForPelloran() {
    auto item = VLFirmwareItem::create();
    item->deviceType = 1;
    item->updateHardcodedVersion();
    item->latestVersion = item->hardcodedVersion;
    item->downloadURL = supportSiteURL() + kPelloranFirmwarePath;
    item->productName = "Durnix Pelloran";
    item->storeValuesToUserDefaultsWithType(1);
}

// MARK: - Decision and notices

bool VLFirmwareUpgradeManager::mightUpdateBeAvailable() {
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (isNoneOrEmpty(s->deviceUID())) return false;
    const long type = s->connectedZRVType();
    const std::shared_ptr<VLFirmwareItem> item = VLFirmwareItem::loadValuesFromUserDefaultsWithType(type);
    if (!item) return false;
    const std::string newest = item->latestVersion.value_or(item->hardcodedVersion.value_or(""));
    const std::string revision = s->deviceRevision().value_or("");
    if (VLVersionComparator::defaultComparator()->compareVersion(revision, newest) ==
        pf::ComparisonResult::OrderedAscending) {
        item->shouldDownloadFirmware = true;
        item->storeValuesToUserDefaultsWithType(type);
        s->sendEvent(kAnalyticsCategory,
                     pf::format("Assisted firmware detected that device FW version [%@] should be updated to latest "
                                "known version [%@]",
                                revision, newest),
                     kAnalyticsLabel);
        return true;
    }
    item->shouldDownloadFirmware = false;
    item->storeValuesToUserDefaultsWithType(type);
    item->deleteFirmwareItemFromLocalContent();
    return false;
}

void VLFirmwareUpgradeManager::addUpdateFirmwareNotificationIfNeeded() {
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (mightUpdateBeAvailable()) {
        s->addFirmwareUpgradeNotification(s->connectedZRVModelName());
        return;
    }
    s->removeNotificationsOfType(kFirmwareUpgradeNotificationType);
    s->removeNotificationsOfType(kRebootNotificationType);
    defaults()->setBool(false, kVLIsFWBinaryUploadedKey);
}

void VLFirmwareUpgradeManager::showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() {
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (!isNoneOrEmpty(s->connectedNetwork())) return;
    if (!mightUpdateBeAvailable()) return;
    if (s->isDuringGettingStartedFlow() || s->isVideoMediaAssetPlaying()) return;
    const std::string uid = s->deviceUID().value_or("");
    const std::optional<pf::Dictionary> shown = defaults()->dictionaryForKey(kVLNetManProtcolInfoLastAlertKey);
    if (shown) {
        if (const pf::Date* last = (*shown)[uid].date(); last && -last->timeIntervalSinceNow() <= kPromptInterval)
            return;
    }
    s->showConnectedToInternetAlert(s->connectedZRVModelName());
    setUserDefaultsUpdateDate();
}

void VLFirmwareUpgradeManager::setUserDefaultsUpdateDate() {
    const std::optional<std::string> uid = upgradeServices()->deviceUID();
    if (isNoneOrEmpty(uid)) return;
    pf::Dictionary shown = defaults()->dictionaryForKey(kVLNetManProtcolInfoLastAlertKey).value_or(pf::Dictionary());
    shown.set(*uid, pf::Date::now());
    defaults()->setObject(pf::Value(std::move(shown)), kVLNetManProtcolInfoLastAlertKey);
    defaults()->synchronize();
}

void VLFirmwareUpgradeManager::markUploaded() {
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    s->removeNotificationsOfType(kFirmwareUpgradeNotificationType);
    s->addZRVDeviceRebootNotification();
    defaults()->setBool(true, kVLIsFWBinaryUploadedKey);
}

void VLFirmwareUpgradeManager::partitionsChanged(long oldCount, long newCount) {
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (oldCount == newCount || s->numberOfPartitions() < 1) return;
    if (!mightUpdateBeAvailable()) {
        s->removeNotificationsOfType(kRebootNotificationType);
        defaults()->setBool(false, kVLIsFWBinaryUploadedKey);
        return;
    }
    const long type = s->connectedZRVType();
    const std::shared_ptr<VLFirmwareItem> item = VLFirmwareItem::loadValuesFromUserDefaultsWithType(type);
    const pf::URLPtr target = s->selectedPartitionURL();
    const std::optional<std::string> name = item ? item->localFileName() : std::nullopt;
    if (!item || !target || !name) return;
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    s->isItemAvailableAtPath(target->URLByAppendingPathComponent(*name), [weak, item, type, target](bool onDevice) {
        const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock();
        if (!self) return;
        item->shouldDownloadFirmware = false;
        item->storeValuesToUserDefaultsWithType(type);
        const std::optional<std::string> local = item->localFilePath();
        if (onDevice) {
            self->markUploaded();
        } else if (local && pf::FileManager::defaultManager()->fileExistsAtPath(*local)) {
            self->uploadFirmwareFile(item, *local);
        } else {
            item->shouldDownloadFirmware = true;
            item->storeValuesToUserDefaultsWithType(type);
            self->attemptToDownloadFirmwareBinaryForItem(item, nullptr);
        }
    });
}

// MARK: - Download and upload

bool VLFirmwareUpgradeManager::isAcceptableFirmwareBody(const pf::Data& body,
                                                        const std::optional<std::string>& md5String) {
    if (body.size() <= kMinimumFirmwareBytes || isNoneOrEmpty(md5String)) return false;
    // Hexadecimal digits mean the same in either case.
    return pf::caseInsensitiveCompare(pf::Digest::hex(pf::DigestAlgorithm::MD5, body), *md5String) ==
           pf::ComparisonResult::OrderedSame;
}

void VLFirmwareUpgradeManager::attemptToDownloadFirmwareBinaryForItem(const std::shared_ptr<VLFirmwareItem>& item,
                                                                      std::function<void(long)> completion) {
    auto finish = [completion](long result) {
        if (completion) completion(result);
    };
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (!item || !s->isConnectedThroughRouter()) {
        finish(NoData);
        return;
    }
    if (!s->wifiUP() && s->dataPlanUP() && !s->allowsCommunicationOverDataPlan()) {
        s->showSwitchingBetweenWiFiAndDataPlanAlert();
        finish(NoData);
        return;
    }
    const pf::URLPtr url = item->downloadURL ? pf::URL::URLWithString(*item->downloadURL) : nullptr;
    if (!url || !item->localFileName()) {
        VLFileLog(VLLogLevelError, VLLogContextWebS, "Firmware of kind %ld has no usable file URL", item->deviceType);
        finish(Failed);
        return;
    }
    pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = kRequestTimeOut;
    auto session = pf::URLSession::sessionWithConfiguration(configuration);
    auto request = pf::URLRequest::requestWithURL(url);
    request->setTimeoutInterval(kRequestTimeOut);
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    auto task = session->dataTaskWithRequest(request, [weak, item, finish, completion](
                                                          const pf::Data& data, const pf::HTTPURLResponsePtr& response,
                                                          const pf::ErrorPtr& error) {
        const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock();
        const bool ok = !error && response && response->statusCode() >= 200 && response->statusCode() < 300 &&
                        isAcceptableFirmwareBody(data, item->md5String);
        if (!self || !ok) {
            VLFileLog(VLLogLevelError, VLLogContextWebS, "Firmware of kind %ld refused: %lu bytes, status %ld%@",
                      item->deviceType, static_cast<unsigned long>(data.size()), response ? response->statusCode() : 0L,
                      error ? ", " + error->localizedDescription() : std::string());
            finish(Failed);
            return;
        }
        self->keepFirmwareBody(item, data, completion);
    });
    task->resume();
}

void VLFirmwareUpgradeManager::keepFirmwareBody(const std::shared_ptr<VLFirmwareItem>& item, pf::Data body,
                                                std::function<void(long)> completion) {
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    fileQueue_->async([weak, item, body = std::move(body), completion] {
        const std::optional<std::string> path = item->localFilePath();
        pf::FileManager::defaultManager()->createDirectoryAtPath(VLLocalContentManager::otherPath(), true);
        if (!path || !pf::writeToFile(body, *path, true)) {
            VLFileLog(VLLogLevelError, VLLogContextSys, "Firmware file not written");
            if (completion) completion(Failed);
            return;
        }
        item->shouldDownloadFirmware = false;
        item->storeValuesToUserDefaultsWithType(item->deviceType);
        if (completion) {
            // Background fetch: the file waits on the phone for the next connection.
            completion(NewData);
            return;
        }
        if (const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock()) self->uploadFirmwareFile(item, *path);
    });
}

void VLFirmwareUpgradeManager::uploadFirmwareFile(const std::shared_ptr<VLFirmwareItem>& item,
                                                  const std::string& path) {
    (void)item;
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    const pf::URLPtr target = s->selectedPartitionURL();
    if (!target) return;
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    s->uploadItemFromLocalFilePath(path, target, [weak](bool uploaded) {
        const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock();
        if (!self || !uploaded) return;
        self->markUploaded();
        upgradeServices()->sendEvent(kAnalyticsCategory, "Operation Type: Assisted firmware binary uploaded to ZRV",
                                     kAnalyticsLabel);
    });
}

bool VLFirmwareUpgradeManager::handleFirmwareUpdateFetchWithCompletionHandler(std::function<void(long)> completion) {
    auto results = std::make_shared<FetchResults>(std::move(completion));
    bool started = false;
    for (long type = 1; type <= 6; ++type) {
        const std::shared_ptr<VLFirmwareItem> item = VLFirmwareItem::loadValuesFromUserDefaultsWithType(type);
        if (!item || !item->shouldDownloadFirmware) continue;
        const std::optional<std::string> local = item->localFilePath();
        if (local && pf::FileManager::defaultManager()->fileExistsAtPath(*local)) continue;
        item->shouldDownloadFirmware = true;
        item->storeValuesToUserDefaultsWithType(type);
        results->expect();
        started = true;
        attemptToDownloadFirmwareBinaryForItem(item, results->reporter(results));
    }
    results->close();
    return started;
}

void VLFirmwareUpgradeManager::fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler(
    std::function<void(long)> completion) {
    if (!upgradeServices()->isConnectedToRouter()) {
        if (completion) completion(NoData);
        return;
    }
    std::weak_ptr<VLFirmwareUpgradeManager> weak = weak_from_this();
    fetchFirmwareUpgradeXMLWithCompletion([weak, completion] {
        const std::shared_ptr<VLFirmwareUpgradeManager> self = weak.lock();
        if (!self) {
            if (completion) completion(Failed);
            return;
        }
        self->handleFirmwareUpdateFetchWithCompletionHandler(completion);
    });
}

void VLFirmwareUpgradeManager::alertViewClickedButtonAtIndex(long tag, long buttonIndex) {
    if (tag != kDataPlanAlertTag) return;
    const std::shared_ptr<VLFirmwareUpgradeServices> s = upgradeServices();
    if (buttonIndex != 0) {
        s->setAllowsCommunicationOverDataPlan(true);
        attemptToDownloadFirmwareBinaryForItem(
            VLFirmwareItem::loadValuesFromUserDefaultsWithType(s->connectedZRVType()), nullptr);
    } else {
        s->setAllowsCommunicationOverDataPlan(false);
        s->setServiceOK(0);
    }
}

void VLFirmwareUpgradeManager::deleteAllFirmwareItemsFromLocalContent() {
    for (long type = 1; type <= 6; ++type) {
        if (const auto item = VLFirmwareItem::loadValuesFromUserDefaultsWithType(type))
            item->deleteFirmwareItemFromLocalContent();
    }
}
