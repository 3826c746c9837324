// Changed files go back to their device folder. A change is pending in the
// app group from before its upload starts until one succeeds, so neither a
// failure nor a process ended meanwhile loses it.
#include <thread>
#include <utility>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/Reachability.h"
#include "extensions/fileprovider/VLEFileProvider.h"
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/system/SystemLog.h"

namespace {

constexpr char kFpChangesDefaultAnalyticsProperty[] = "UA-00000000-1";

}  // namespace

namespace {

double fpChangesLimitSetting(const char* key, double fallback) {
    const pf::Value setting = sharedUserDefaults()->objectForKey(key);
    const double seconds = setting.isNumber() ? setting.doubleValue() : fallback;
    return seconds > 0 ? seconds : fallback;
}

}  // namespace

double VLEFileProvider::changeWaitLimit() const {
    return fpChangesLimitSetting(kVLEFileProviderChangeWaitLimitKey, kDefaultChangeWaitLimit);
}

double VLEFileProvider::openWaitLimit() const {
    return fpChangesLimitSetting(kVLEFileProviderOpenWaitLimitKey, kDefaultOpenWaitLimit);
}

bool VLEFileProvider::beginUploading(const std::string& path, bool evenWhenRunning) {
    std::lock_guard lock(mutex_);
    if (!evenWhenRunning && uploading_.count(path) > 0) return false;
    uploading_.insert(path);
    return true;
}

void VLEFileProvider::endUploading(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (auto found = uploading_.find(path); found != uploading_.end()) uploading_.erase(found);
}

bool VLEFileProvider::uploadChangedItem(const pf::URLPtr& url, const pf::Dictionary& info, long change) {
    std::unique_lock<std::mutex> relayTurn(relayTurns_, std::defer_lock);
    const Reach reach = reachDevice(info, relayTurn);
    auto record = std::make_shared<VLEZRVAdvancedUploadInfo>();
    record->setDeviceID(info[kVLEContentInfoDeviceKey].isString()
                            ? std::optional(*info[kVLEContentInfoDeviceKey].string())
                            : std::nullopt);
    record->setFileURL(url);
    if (const std::string* folder = info[kVLEContentInfoFolderPathKey].string()) record->setZrvFolder(*folder);
    record->setForceWrite(true);
    record->setDeviceAddress(reach.address);
    record->setUser(reach.user);
    record->setPassword(reach.password);

    struct Outcome {
        pf::DispatchSemaphore done{0};
        bool success = false;
    };
    auto outcome = std::make_shared<Outcome>();
    operationPerformer()->synchrounousUploadItemWithInfo(record, [outcome](bool success, const pf::ErrorPtr& error) {
        if (!success)
            pf::SystemLog::log("File provider: an upload failed (" + (error ? error->description() : "refused") + ")");
        outcome->success = success;
        outcome->done.signal();
    });
    outcome->done.wait();
    disconnectRemoteConnection();
    if (relayTurn.owns_lock()) relayTurn.unlock();
    providePlaceholderAtURL(url, nullptr);
    addPersistedZRVFilePath(url->path());
    // A change that came while this one was sent is still to be sent.
    if (outcome->success) removePendingUploadPath(url->path(), change);
    return outcome->success;
}

void VLEFileProvider::itemChangedAtURL(const pf::URLPtr& url) {
    std::string property = kFpChangesDefaultAnalyticsProperty;
    if (const pf::Value setting = sharedUserDefaults()->objectForKey(kVLEFileProviderAnalyticsPropertyKey);
        setting.isString() && !setting.string()->empty())
        property = *setting.string();
    auto analytics = pf::Analytics::trackerWithTrackingID(property);
    {
        std::lock_guard lock(mutex_);
        tracker_ = analytics;
    }
    analytics->set(pf::kAnalyticsAnonymizeIp, "1");
    const pf::Value version = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    analytics->set(pf::kAnalyticsAppVersion, version.isString() ? std::optional(*version.string()) : std::nullopt);
    analytics->sendEvent("Activity", "File Provider handle file change", "", std::nullopt);

    const pf::Dictionary info = operationInfoForFileAtURL(*url);
    if (!info[kVLEContentInfoSuccessKey].boolValue()) return;

    const std::string path = url->path();
    const long change = addPendingUploadPath(path);
    auto done = std::make_shared<pf::DispatchSemaphore>(0);
    auto provider = self();
    beginWork();
    std::thread([provider, url, info, path, change, done] {
        // Sent even while an earlier upload of the item runs: this one carries the newest bytes.
        provider->beginUploading(path, true);
        provider->uploadChangedItem(url, info, change);
        provider->endUploading(path);
        done->signal();
        provider->retryPendingUploads();
        provider->endWork();
    }).detach();
    if (!done->waitFor(changeWaitLimit())) {
        pf::SystemLog::log(
            "File provider: a change's upload outlasted the wait; it goes on and stays pending until it succeeds");
    }
}

void VLEFileProvider::retryPendingUploads() {
    const auto manager = pf::FileManager::defaultManager();
    for (const std::string& path : pendingUploadPaths()) {
        const pf::URLPtr url = pf::URL::fileURLWithPath(path, false);
        if (!manager->fileExistsAtPath(path)) {
            removePendingUploadPath(path);  // nothing is left to send
            continue;
        }
        const pf::Dictionary info = operationInfoForFileAtURL(*url);
        if (!info[kVLEContentInfoSuccessKey].boolValue()) {
            removePendingUploadPath(path);
            continue;
        }
        if (!beginUploading(path, false)) continue;  // this process sends it already
        // Another pass may have sent it since the list was read. The change is
        // read before the file is: a newer one then stays pending.
        const std::optional<long> change = pendingUploadChange(path);
        if (!change) {
            endUploading(path);
            continue;
        }
        uploadChangedItem(url, info, *change);
        endUploading(path);
    }
}

void VLEFileProvider::retryPendingUploadsInBackground() {
    if (pendingUploadPaths().empty()) return;
    {
        std::lock_guard lock(mutex_);
        // A pass that runs may be past a change, or be failing for the network
        // that just came back: it goes over the list once more when it ends.
        if (scanning_) {
            scanAgain_ = true;
            return;
        }
        scanning_ = true;
        ++activeWork_;
    }
    auto provider = self();
    std::thread([provider] {
        for (;;) {
            provider->retryPendingUploads();
            std::lock_guard lock(provider->mutex_);
            if (!std::exchange(provider->scanAgain_, false)) {
                provider->scanning_ = false;
                break;
            }
        }
        provider->endWork();
    }).detach();
}

void VLEFileProvider::retryPendingUploadsWhenReachable() {
    auto reachability = Reachability::reachabilityForInternetConnection();
    if (!reachability) return;
    std::weak_ptr<VLEFileProvider> weak = self();
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLReachabilityChangedNotification, nullptr, [weak, watched = reachability.get()](const pf::Notification& n) {
            auto provider = weak.lock();
            if (!provider || n.object().get() != watched) return;
            if (watched->currentReachabilityStatus() != NotReachable) provider->retryPendingUploadsInBackground();
        });
    reachability->startNotifier();
    std::lock_guard lock(mutex_);
    reachability_ = std::move(reachability);
    reachabilityObserver_ = std::move(observer);
}
