// The connection manager's own small device calls: telemetry consent, the
// device clock, the category counts, restart, shutdown, the Wi-Fi name and
// password, the device SSID, disk statistics, download-and-play, the
// internet check and the cloud kick-off; and the answers of requests other
// parts start for it. One running request per kind of status call.

#include <cmath>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEHTTPRequestDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLClientModeAPI.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr double kBytesPerGiB = 1073741824.0;
constexpr double kLowDiskSpacePercent = 10;
constexpr long kUnsecuredRouterNotificationType = 29;
constexpr long kTelemetryAlertTag = 1029;

std::shared_ptr<VLConnectionApplication> app() {
    return VLNeighbour<VLConnectionApplication>();
}
std::shared_ptr<VLConnectionRemoteAccess> remote() {
    return VLNeighbour<VLConnectionRemoteAccess>();
}
std::shared_ptr<VLDeviceStatusApplication> statusApp() {
    return VLDeviceStatusApplicationRequired();
}
std::shared_ptr<VLDeviceStatusNotices> notices() {
    return VLNeighbour<VLDeviceStatusNotices>();
}
std::shared_ptr<VLAPIVersionsManager> gates() {
    return VLAPIVersionsManager::sharedInstance();
}

VLDeviceReply replyOf(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return VLDeviceReply();
    const std::optional<pf::Data> body = request->responseData();
    return body ? VLDeviceReply::parse(*body) : VLDeviceReply();
}

/// The reply's "stat" as text ("" when missing or not text).
std::string statOf(const VLDeviceReply& reply) {
    const pf::Value& stat = reply.parsed()["stat"];
    return stat.isString() ? stat.stringValue() : std::string();
}

bool statIsOKIgnoringCase(const VLDeviceReply& reply) {
    return pf::lowercaseString(statOf(reply)) == "ok";
}

pf::Dictionary userInfoCopy(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return {};
    const pf::Dictionary* info = request->userInfo().dictionary();
    return info ? *info : pf::Dictionary();
}

void post(const char* name, const pf::Dictionary& userInfo = {}, pf::ObjectPtr object = nullptr) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, std::move(object), userInfo);
}

}  // namespace

// MARK: - Sending

void VLPelloranConnectionManager::startDeviceCall(DeviceCall* slot, const std::string& endpoint,
                                                  const std::vector<std::string>& parameters, std::optional<long> tag,
                                                  ReplyHandler finished, ReplyHandler failed,
                                                  std::optional<double> timeOut, bool logEndpointOnly) {
    const pf::URLPtr url = parameters.empty() ? URLForAPIMethod(endpoint) : URLForAPIMethod(endpoint, parameters);
    if (!url) {
        // No device address: the call fails as a transport failure would.
        VLFileLog(VLLogLevelError, VLLogContextWebS, "Net Manager - no device address for %@", endpoint);
        (this->*failed)(nullptr);
        return;
    }
    // Calls that carry a password or a Wi-Fi secret name only their endpoint.
    DeviceCall call =
        startCall(url, logEndpointOnly ? endpoint : VLRedactedURLString(url->absoluteString()), finished, failed);
    if (tag) call.request->setTag(*tag);
    if (timeOut) call.request->setTimeOutSeconds(*timeOut);
    if (slot) {
        *slot = call;
    } else {
        looseCalls_.push_back(call);
    }
    call.request->startAsynchronous();
}

VLPelloranConnectionManager::DeviceCall VLPelloranConnectionManager::startCall(const pf::URLPtr& url,
                                                                               const std::string& shownInLog,
                                                                               ReplyHandler finished,
                                                                               ReplyHandler failed) {
    VLRequestBuilder builder(url);
    DeviceCall call{builder.makeRQEHTTPRequest(), std::make_shared<RQEHTTPRequestDelegate>()};
    std::weak_ptr<VLPelloranConnectionManager> weak = weak_from_this();
    auto deliver = [weak](ReplyHandler handler) {
        return [weak, handler](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
            const std::shared_ptr<VLPelloranConnectionManager> self = weak.lock();
            if (!self) return;
            ((*self).*handler)(request);
            self->forgetLooseCall(request);
        };
    };
    call.receiver->setHandler(kRQERequestFinishedSelector, deliver(finished));
    call.receiver->setHandler(kRQERequestFailedSelector, deliver(failed));
    call.receiver->setHandler(kRQERequestWillRedirectToURLSelector,
                              [](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& newURL) {
                                  const pf::URLPtr to = newURL.objectAs<pf::URL>();
                                  const pf::URLPtr from = request->url();
                                  VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Net Manager - redirect %@ -> %@",
                                            VLRedactedURLString(from ? from->absoluteString() : std::string()),
                                            VLRedactedURLString(to ? to->absoluteString() : std::string()));
                                  request->redirectToURL(to);
                                  statusApp()->getAgents();
                              });
    call.request->setDelegate(call.receiver);
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Net Manager - request %@", shownInLog);
    return call;
}

void VLPelloranConnectionManager::cancelCall(DeviceCall& slot) {
    if (slot.request) slot.request->clearDelegatesAndCancel();
    slot = {};
}

void VLPelloranConnectionManager::forgetLooseCall(const std::shared_ptr<RQEHTTPRequest>& request) {
    std::erase_if(looseCalls_, [&](const DeviceCall& c) { return c.request == request; });
}

void VLPelloranConnectionManager::cancelStatusRequests() {
    cancelCall(ssidCall_);
    cancelCall(hddCall_);
    cancelCall(scannerCall_);
    cancelCall(batteryCall_);
}

std::shared_ptr<RQEHTTPRequest> VLPelloranConnectionManager::getSSIDRequest() const {
    return ssidCall_.request;
}
std::shared_ptr<RQEHTTPRequest> VLPelloranConnectionManager::getHDDStatisticsRequest() const {
    return hddCall_.request;
}

void VLPelloranConnectionManager::ignoreReply(const std::shared_ptr<RQEHTTPRequest>&) {}

// MARK: - Telemetry

void VLPelloranConnectionManager::getTelemetry() {
    if (serviceOK_ != 1 || !gates()->isGetTelemetrySupported()) return;
    cancelCall(telemetryRead_);
    startDeviceCall(&telemetryRead_, "getTelemetry.psp", {}, std::nullopt,
                    &VLPelloranConnectionManager::getTelemetryRequestFinished,
                    &VLPelloranConnectionManager::getTelemetryRequestFailed);
}

void VLPelloranConnectionManager::getTelemetryRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    telemetryRead_ = {};
    if (!statIsOKIgnoringCase(reply)) return;
    setTelemetryState(static_cast<long>(reply.parsed()["telemetry"].integerValue()));
    if (telemetryState_ == -1) statusApp()->showTelemetryAlertView();
}

void VLPelloranConnectionManager::getTelemetryRequestFailed(const std::shared_ptr<RQEHTTPRequest>&) {
    setTelemetryState(-2);
    telemetryRead_ = {};
}

void VLPelloranConnectionManager::setTelemetry(long value) {
    if (serviceOK_ != 1 || !gates()->isSetTelemetrySupported()) return;
    cancelCall(telemetryWrite_);
    setTelemetryState(value);
    startDeviceCall(&telemetryWrite_, "setTelemetry.psp", {pf::format("setTelemetry=%ld", value)}, std::nullopt,
                    &VLPelloranConnectionManager::setTelemetryRequestFinished,
                    &VLPelloranConnectionManager::setTelemetryRequestFinished);
}

void VLPelloranConnectionManager::setTelemetryRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Net Manager - telemetry set: %@", statOf(reply));
    telemetryWrite_ = {};
}

void VLPelloranConnectionManager::alertViewClickedButtonAtIndex(long tag, long buttonIndex) {
    if (tag != kTelemetryAlertTag) return;
    setTelemetry(buttonIndex == 0 ? 1 : 0);
    statusApp()->discardAllAlerts();
}

// MARK: - Device clock

void VLPelloranConnectionManager::getDeviceTime() {
    if (serviceOK_ != 1 || deviceTime_ || !gates()->isGetDeviceTimeSupported()) return;
    startDeviceCall(&deviceTime_, "getTime.psp", {}, std::nullopt,
                    &VLPelloranConnectionManager::getDeviceTimeRequestFinished,
                    &VLPelloranConnectionManager::getDeviceTimeRequestFinished);
}

void VLPelloranConnectionManager::setDeviceTime() {
    if (serviceOK_ != 1 || isConnectedToNASDevice() || deviceTime_ || !gates()->isSetDeviceTimeSupported()) return;
    const unsigned units = pf::CalendarUnitYear | pf::CalendarUnitMonth | pf::CalendarUnitDay | pf::CalendarUnitHour |
                           pf::CalendarUnitMinute | pf::CalendarUnitSecond;
    const pf::DateComponents now = pf::Calendar::currentCalendar().components(units, pf::Date::now());
    // The device takes the fields without zero padding: 9:5:7 and 2024-3-9.
    startDeviceCall(
        &deviceTime_, "setTime.psp",
        {pf::format("time=%ld:%ld:%ld", now.hour.value_or(0), now.minute.value_or(0), now.second.value_or(0)),
         pf::format("date=%ld-%ld-%ld", now.year.value_or(0), now.month.value_or(0), now.day.value_or(0))},
        std::nullopt, &VLPelloranConnectionManager::getDeviceTimeRequestFinished,
        &VLPelloranConnectionManager::getDeviceTimeRequestFinished);
}

void VLPelloranConnectionManager::getDeviceTimeRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    if (!statIsOKIgnoringCase(reply))
        VLFileLog(VLLogLevelError, VLLogContextWebS, "Net Manager - device time call failed: %@", statOf(reply));
    deviceTime_ = {};
}

// MARK: - Category counts

void VLPelloranConnectionManager::getCategoryCount() {
    if (serviceOK_ != 1 || !gates()->isGetCategoryCountSupported()) {
        getCategoryCountRequestFailed(nullptr);
        return;
    }
    if (categoryCount_) return;
    startDeviceCall(&categoryCount_, "getCategoryCount.psp", {pf::format("count=%ld", kCategoryCountPageSize)}, 12L,
                    &VLPelloranConnectionManager::getCategoryCountRequestFinished,
                    &VLPelloranConnectionManager::getCategoryCountRequestFailed, kCategoryCountTimeOut);
}

void VLPelloranConnectionManager::getCategoryCountRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    if (!statIsOKIgnoringCase(reply)) {
        getCategoryCountRequestFailed(request);
        return;
    }
    if (const pf::Dictionary* data = reply.data().dictionary()) {
        const auto dm = VLDataManager::sharedInstance();
        dm->setTotalNumberOfDocuments((*data)["document"].integerValue());
        dm->setTotalNumberOfMusic((*data)["music"].integerValue());
        dm->setTotalNumberOfPhotos((*data)["photo"].integerValue());
        dm->setTotalNumberOfRecentlyViewed((*data)["recent"].integerValue());
        dm->setTotalNumberOfVideos((*data)["video"].integerValue());
        dm->setTotalNumberOfMoments((*data)["moment"].integerValue());
    }
    if (shouldSendDailyGoogleAnalytics()) {
        sendDeviceInfoAnalytics();
        sendConnectedDeviceItemsCountInfo();
        auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setObject(pf::Date::now(), kVLSendGAIItemsCountKey);
        defaults->synchronize();
    }
    if (isAutoNavigationAllowed()) {
        if (const std::shared_ptr<VLPelloranNetworkItem> device = currentDeviceItem()) {
            device->navigationStackIndex = 0;
            app()->handleSelectionWithTag(device->retreiveLastAccsessedMainScreenType(), true);
        }
    }
    getInternetAvailabilityForFunctionality(0);
    showSecureWirelessNetworkScreenIfNeededAfterDelay(kSecureNetworkScreenDelay);
    categoryCount_ = {};
}

void VLPelloranConnectionManager::getCategoryCountRequestFailed(const std::shared_ptr<RQEHTTPRequest>&) {
    const auto dm = VLDataManager::sharedInstance();
    dm->setTotalNumberOfDocuments(-1);
    dm->setTotalNumberOfMusic(-1);
    dm->setTotalNumberOfPhotos(-1);
    dm->setTotalNumberOfRecentlyViewed(-1);
    dm->setTotalNumberOfVideos(-1);
    cancelCall(categoryCount_);
}

bool VLPelloranConnectionManager::isAutoNavigationAllowed() {
    if (!currentDeviceItem() && !isConnectedToNASDevice()) return false;
    if (app()->isDuringGettingStartedFlow() || !shouldAutoNavigate_ || localContentManuallyTapped_) return false;
    shouldAutoNavigate_ = false;
    return true;
}

// MARK: - Settings (tags 1 to 7)

void VLPelloranConnectionManager::restartPelloran() {
    startDeviceCall(nullptr, "reboot.psp", {"format=json"}, 2L, &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed);
}

void VLPelloranConnectionManager::shutdownPelloran() {
    startDeviceCall(nullptr, "shutdown.psp", {"format=json"}, 1L, &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed);
}

void VLPelloranConnectionManager::setNewSSID(const std::string& ssid) {
    startDeviceCall(nullptr, "changeSSID.psp", {"ssid=" + encodedURLParameterString(ssid), "format=json"}, 3L,
                    &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed);
}

void VLPelloranConnectionManager::setNewPassword(const std::string& password) {
    startDeviceCall(nullptr, "changepwd.psp", {"password=" + encodedURLParameterString(password), "format=json"}, 4L,
                    &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed, std::nullopt, true);
}

void VLPelloranConnectionManager::disableWPASecurityUsingPassword(const std::string& password) {
    startDeviceCall(nullptr, "disablePelloranEncryption.psp", {"oldPassword=" + encodedURLParameterString(password)},
                    6L, &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed, std::nullopt, true);
}

void VLPelloranConnectionManager::restoreFactorySettings() {
    if (!gates()->isRestoreToFactorySettingsSupported()) return;
    startDeviceCall(nullptr, "restoreFactory.psp", {}, 7L, &VLPelloranConnectionManager::settingsRequestFinished,
                    &VLPelloranConnectionManager::settingsRequestFailed);
}

void VLPelloranConnectionManager::getSSID() {
    if (gates()->isGetSSIDAvailable()) {
        if (ssidCall_ || serviceOK_ != 1) return;
        startDeviceCall(&ssidCall_, "getSSID.psp", {}, 5L, &VLPelloranConnectionManager::settingsRequestFinished,
                        &VLPelloranConnectionManager::settingsRequestFailed);
        return;
    }
    // Without the call the SSID is the name the device is reached by.
    std::string ssid;
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    if (const std::optional<VLRemoteDevice> agent = r->selectedAgent()) {
        ssid = agent->summary.name;
    } else if (const std::optional<VLRemoteDevice> device = r->selectedDevice()) {
        ssid = device->summary.name;
    } else if (const std::shared_ptr<VLPelloranNetworkItem> current = currentDeviceItem()) {
        ssid = current->ssid.value_or("");
    }
    if (pelloranSSID_ != ssid) applySSID(ssid);
}

void VLPelloranConnectionManager::applySSID(const std::string& ssid) {
    willChangeValueForKey(kVLPelloranSSID);
    pelloranSSID_ = ssid;
    clearForNewSSID();
    didChangeValueForKey(kVLPelloranSSID);
}

void VLPelloranConnectionManager::settingsRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    const bool success = statIsOKIgnoringCase(reply);
    const long tag = request ? request->tag() : 0;
    pf::Dictionary info = userInfoCopy(request);
    if (const pf::Value& stat = reply.parsed()["stat"]; stat.hasValue()) info.set("stat", stat);
    info.set(kVLRequestSuccessKey, success);
    info.set("action", tag);
    if (const pf::Value& code = reply.parsed()["code"]; code.hasValue()) info.set(kVLRequestErrCodeKey, code);
    if (tag == 5) {
        // A refused read keeps the stored SSID: the device did not name another.
        std::string ssid;
        if (success) {
            const pf::Value& named = reply.data()["ssid"];
            ssid = named.isString() ? named.stringValue() : std::string();
            applySSID(ssid);
        }
        info.set("ssid", ssid);
    }
    if (request && ssidCall_.request == request) ssidCall_ = {};
    post(kVLNetManagerActionFinishedNotification, info);
}

void VLPelloranConnectionManager::settingsRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    const long tag = request ? request->tag() : 0;
    pf::Dictionary info = userInfoCopy(request);
    info.set("action", tag);
    info.set(kVLRequestSuccessKey, false);
    if (request && ssidCall_.request == request) ssidCall_ = {};
    if (tag != 5) post(kVLNetManagerActionFinishedNotification, info);
}

// MARK: - Disk statistics

void VLPelloranConnectionManager::getHDDStatistics() {
    if (hddCall_ || serviceOK_ != 1 || !gates()->isHDDStatisticsSupported()) return;
    startDeviceCall(&hddCall_, "getHDDStat.psp", {}, 9L, &VLPelloranConnectionManager::HDDStatisticsRequestFinished,
                    &VLPelloranConnectionManager::HDDStatisticsRequestFailed);
}

void VLPelloranConnectionManager::HDDStatisticsRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    const VLDeviceReply reply = replyOf(request);
    // Applied whatever "stat" says; it only changes the log line.
    VLFileLog(statOf(reply) == "ok" ? VLLogLevelInfo : VLLogLevelError, VLLogContextWebS,
              "Net Manager - disk statistics: %@", statOf(reply));
    const auto dm = VLDataManager::sharedInstance();
    if (const pf::Array* entries = reply.data()[kVLHDDStatisticsInfoKey].array()) {
        for (const pf::Value& entry : *entries) {
            if (!entry.isDictionary()) continue;
            const std::string name = entry[kVLHDDStatisticsPartitionKey].stringValue();
            VLFolderItemPtr partition;
            for (const VLFolderItemPtr& p : dm->partitions()) {
                if (p && p->folderName() == name) {
                    partition = p;
                    break;
                }
            }
            if (!partition) continue;
            dm->willChangeValueForKey(kVLPartitions);
            partition->setFreeSpace(entry[kVLHDDStatisticsFreeKey].doubleValue() / kBytesPerGiB);
            partition->setTotalSpace(entry[kVLHDDStatisticsTotalKey].doubleValue() / kBytesPerGiB);
            partition->setUsedSpace(entry[kVLHDDStatisticsUsedKey].doubleValue() / kBytesPerGiB);
            partition->setPercentUsed(entry[kVLHDDStatisticsPercentUsedKey].doubleValue());
            dm->didChangeValueForKey(kVLPartitions);
        }
    }
    // A total of 0 or less leaves the share undefined, which is never low.
    bool low = false;
    if (const VLFolderItemPtr selected = dm->partitionItem(); selected && selected->totalSpace() > 0) {
        const double freeShare = 100 - selected->usedSpace() / selected->totalSpace() * 100;
        low = freeShare <= kLowDiskSpacePercent;
    }
    if (low) {
        notices()->addLowDiskSpaceNotification();
    } else {
        notices()->removeLowDiskSpaceNotification();
    }
    hddCall_ = {};
    post(kVLGetHDDStatisticsFinishedNotification);
}

void VLPelloranConnectionManager::HDDStatisticsRequestFailed(const std::shared_ptr<RQEHTTPRequest>&) {
    hddCall_ = {};
    post(kVLGetHDDStatisticsFinishedNotification);
}

// MARK: - Download-and-play

void VLPelloranConnectionManager::enableDownloadAndPlay() {
    if (isConnectedToNASDevice() || !app()->isVideoMediaAssetPlaying() || !isAPMode_) return;
    stopScannerStatusTimer();
    startDeviceCall(nullptr, "enableDownloadAndPlay.psp", {}, 8L, &VLPelloranConnectionManager::dapRequestFinished,
                    &VLPelloranConnectionManager::dapRequestFailed);
}

void VLPelloranConnectionManager::dapRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (statOf(replyOf(request)) != "ok") {
        dapRequestFailed(request);
        return;
    }
    statusApp()->setShouldBounce(true);
}

void VLPelloranConnectionManager::dapRequestFailed(const std::shared_ptr<RQEHTTPRequest>&) {
    if (downloadAndPlayRetries_ <= kDownloadAndPlayRetries) {
        ++downloadAndPlayRetries_;
        enableDownloadAndPlay();
    } else {
        downloadAndPlayRetries_ = 0;
    }
}

// MARK: - Internet check

void VLPelloranConnectionManager::getInternetAvailabilityForFunctionality(long functionality) {
    if (isAPMode_) {
        // The device's own network never reaches the internet.
        internetCheckResult(nullptr, functionality == 1
                                         ? pf::Value(pf::Dictionary{{kVLCheckInternetAvailabilityForFeatureKey, 1L}})
                                         : pf::Value());
        return;
    }
    if (internetCheck_) {
        if (functionality == 1)
            internetCheck_.request->setUserInfo(pf::Dictionary{{kVLCheckInternetAvailabilityForFeatureKey, 1L}});
        return;
    }
    const std::string host =
        pf::UserDefaults::standardUserDefaults()->stringForKey(kSupportSiteHostKey).value_or(kDefaultSupportSiteHost);
    const pf::URLPtr url = pf::URL::URLWithString("http://" + host + kInternetCheckPath);
    if (!url) {
        internetCheckResult(nullptr, pf::Dictionary{{kVLCheckInternetAvailabilityForFeatureKey, functionality}});
        return;
    }
    internetCheck_ =
        startCall(url, url->absoluteString(), &VLPelloranConnectionManager::checkInternetAvailabilityFinished,
                  &VLPelloranConnectionManager::checkInternetAvailabilityFailed);
    internetCheck_.request->setRequestMethod(kVLWSHead);
    internetCheck_.request->setUserInfo(pf::Dictionary{{kVLCheckInternetAvailabilityForFeatureKey, functionality}});
    internetCheck_.request->setTimeOutSeconds(kInternetCheckTimeOut);
    internetCheck_.request->startAsynchronous();
}

void VLPelloranConnectionManager::checkInternetAvailabilityFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    internetCheck_ = {};
    internetCheckRetries_ = 0;
    internetCheckResult(request, request->userInfo());
}

void VLPelloranConnectionManager::checkInternetAvailabilityFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    internetCheck_ = {};
    if (remote()->selectedDevice() && internetCheckRetries_ <= 0) {
        // Through the relay the first attempt often races the tunnel: one more.
        internetCheckRetries_ = 1;
        getInternetAvailabilityForFunctionality(
            static_cast<long>(request->userInfo()[kVLCheckInternetAvailabilityForFeatureKey].integerValue()));
        return;
    }
    internetCheckRetries_ = 0;
    internetCheckResult(request, request->userInfo());
}

void VLPelloranConnectionManager::internetCheckResult(const std::shared_ptr<RQEHTTPRequest>& request,
                                                      const pf::Value& userInfo) {
    setInternetReachable(request && !request->error() && request->contentLength() != 0);
    if (userInfo[kVLCheckInternetAvailabilityForFeatureKey].integerValue() == 1) {
        app()->hideActivityOverlay();
        statusApp()->displayHelp();
    }
    const pf::Dictionary* info = userInfo.dictionary();
    // Without a request (access-point mode) the notice carries no user info.
    post(kVLCheckInternetAvailabilityNotification, request && info ? *info : pf::Dictionary(),
         std::make_shared<VLValueObject>(pf::Value(internetReachable_)));
}

// MARK: - Cloud, answers of other parts' requests

void VLPelloranConnectionManager::performCloudCalls() {
    const std::shared_ptr<VLCloudServiceConnection> cloud = VLNeighbour<VLCloudServiceConnection>();
    if ((cloud->isDropboxLoggedIn() || cloud->isGoogleDriveLoggedIn()) && !isAPMode_)
        cloud->startGetCloudSyncStatusTimer();
    cloud->getCloudRootFolders();
    cloud->getCloudStatus();
}

void VLPelloranConnectionManager::getConnectedNetworkFinishedNotification(const pf::Dictionary* userInfo) {
    connectedNetworkToken_.reset();
    if (userInfo) {
        // The request layer posts the reply's data under "data".
        const pf::Dictionary* data = (*userInfo)["data"].dictionary();
        const pf::Value& named = data ? (*data)["network"] : (*userInfo)["network"];
        const std::optional<std::string> network =
            named.isString() ? std::optional<std::string>(named.stringValue()) : std::nullopt;
        setConnectedNetwork(network);
        if (!isNilOrEmpty(network) && !isConnectedToRouter()) {
            VLWebServiceNetwork secure;
            secure.ssid = *network;
            VLNetManager::sharedInstance()->getSecure(secure);
        }
        if (network && network == joinNetworkName_) joinNetworkName_.reset();
    } else {
        setConnectedNetwork(std::nullopt);
    }
    statusApp()->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
}

void VLPelloranConnectionManager::getNetworkSecurityFinishedNotification(const pf::Dictionary* userInfo) {
    if (!userInfo) return;
    // The client-mode request hands the whole reply on under its own key.
    if (const pf::Dictionary* reply = (*userInfo)[kVLWSReply].dictionary()) userInfo = reply;
    bool secured = false;
    const pf::Value& data = (*userInfo)["data"];
    if (const pf::Dictionary* d = data.dictionary(); d && d->contains("security-enabled")) {
        secured = (*d)["security-enabled"].boolValue();
    } else {
        const pf::Value& isSecure = (*userInfo)["isSecure"];
        if (isSecure.isString()) {
            secured = isSecure.stringValue() == "1";
        } else if (isSecure.isNumber()) {
            secured = isSecure.doubleValue() > 0;
        }
    }
    if (secured) {
        notices()->removeNotificationWithIdentifier(kUnsecuredRouterNotificationType);
    } else {
        notices()->addUnsecuredWirelessRouterConnectionNotification();
    }
}

void VLPelloranConnectionManager::bounceWirelessClientRequestFinishedWithResult(const pf::Dictionary&) {
    VLNetManager::sharedInstance()->detachAndDrop(VLNetManager::Family::bounceWirelessClient);
}
