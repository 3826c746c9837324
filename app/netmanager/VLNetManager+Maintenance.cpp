// Operations that administer the device rather than browse it: its own cloud
// sync (each result becomes a notification), the advanced status screen's
// calls over one kept object and the stop of its polling, the media database
// rebuild, and the firmware's debug level and log archive.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLAdvancedScreenAPI.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "app/webservice/VLRebuildDatabaseAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"

namespace {

using Family = VLNetManager::Family;

bool serviceIsUp() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

std::shared_ptr<VLAPIVersionsManager> gates() {
    return VLAPIVersionsManager::sharedInstance();
}

/// The sign-in page may name only the device itself (directly or through the
/// hosted agent's pass-through) as the place to finish the authorisation.
/// The URL as checked ("." and ".." resolved), which is the one to follow;
/// none when it lies elsewhere.
std::optional<std::string> onDeviceBaseURL(const std::string& url) {
    const pf::URLPtr given = pf::URL::URLWithString(url);
    if (!given || !given->scheme() || !given->host()) return std::nullopt;
    // A path that still climbs once resolved (an escaped "..") is no place on the device.
    const pf::URLPtr requested = given->standardizedURL();
    if (!requested) return std::nullopt;
    for (const std::string& segment : pf::componentsSeparatedByString(requested->path(), "/")) {
        if (segment == ".." || segment == ".") return std::nullopt;
    }
    std::vector<std::string> bases;
    const auto connection = VLPelloranConnectionManager::sharedInstance();
    if (const std::optional<VLHostedAgent> agent = connection->selectedAgent())
        bases.push_back(agent->cloudServerBaseUrl);
    if (const std::optional<std::string> address = connection->pelloranIPAddress(); address && !address->empty())
        bases.push_back("http://" + *address + "/");
    for (std::string base : bases) {
        if (base.empty()) continue;
        if (base.back() != '/') base += '/';
        const pf::URLPtr b = pf::URL::URLWithString(base);
        if (!b) continue;
        if (!b->scheme() || !b->host()) continue;
        const bool sameOrigin = pf::lowercaseString(*b->scheme()) == pf::lowercaseString(*requested->scheme()) &&
                                pf::lowercaseString(*b->host()) == pf::lowercaseString(*requested->host()) &&
                                b->port() == requested->port();
        // The path must lie under the base's path, on a segment boundary.
        std::string prefix = b->path();
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        const std::string path = requested->path() + "/";
        if (sameOrigin && path.rfind(prefix, 0) == 0) return requested->absoluteString();
    }
    return std::nullopt;
}

}  // namespace

// MARK: - Cloud sync

std::shared_ptr<VLCloudRequest> VLNetManager::cloudRequest(Family family) const {
    auto it = cloudRequests_.find(family);
    return it == cloudRequests_.end() ? nullptr : it->second;
}

void VLNetManager::cancelCloud(Family family) {
    auto it = cloudRequests_.find(family);
    if (it == cloudRequests_.end()) return;
    const std::shared_ptr<VLCloudRequest> running = it->second;
    cloudRequests_.erase(it);
    if (running) running->cancel();
}

void VLNetManager::startCloud(Family family, bool gate, const char* className, const std::string& method,
                              const pf::Array& arguments, const char* notification) {
    // Also while the device is away, so a late answer cannot reach the screen.
    cancelCloud(family);
    if (!serviceIsUp() || !gate) return;
    const std::shared_ptr<VLCloudRequestFactory> factory = VLCloudRequestFactoryProvider::current();
    std::shared_ptr<VLCloudRequest> made = factory ? factory->makeRequest(className) : nullptr;
    if (!made) return;
    cloudRequests_[family] = made;
    std::weak_ptr<VLNetManager> weak = weak_from_this();
    std::weak_ptr<VLCloudRequest> weakMade = made;
    const std::string name = notification ? notification : "";
    made->start(method, arguments, [weak, weakMade, family, name](const std::optional<pf::Dictionary>& result) {
        const std::shared_ptr<VLNetManager> self = weak.lock();
        // Only the request in the slot reports; a replaced one is heard by nobody.
        if (!self || self->cloudRequest(family) != weakMade.lock()) return;
        const char* chosen = name.c_str();
        if (name.empty()) {
            // The authorisation hand-over: Google Drive's tokens, or a sign-in on the device.
            const long type = result ? static_cast<long>((*result)["cloudType"].integerValue()) : 0;
            chosen = type == 1 ? kVLCloudServiceSetGoogleTokenFinishedNotification
                               : kVLGetDropboxAuthorizedFinishedNotification;
        }
        self->cloudFinished(family, chosen, result);
    });
}

void VLNetManager::cloudFinished(Family family, const char* notification, const std::optional<pf::Dictionary>& result) {
    cloudRequests_.erase(family);
    pf::NotificationCenter::defaultCenter()->postNotificationName(notification, nullptr,
                                                                  result ? *result : pf::Dictionary());
}

void VLNetManager::getCloudStatus() {
    startCloud(Family::cloudStatus, gates()->isGetDropboxStatusSupported() || gates()->isGetCloudStatusSupported(),
               "VLCloudStatusAPI", "getCloudStatus", {}, kVLGetCloudStatusFinishedNotification);
}

void VLNetManager::getCloudAuthUrlForCloudType(long cloudType) {
    startCloud(Family::cloudAuth, gates()->isGetDropboxAuthUrlSupported() || gates()->isGetCloudAuthUrlSupported(),
               "VLCloudAuthAPI", "getCloudAuthUrlForCloudType:", {cloudType}, kVLGetDropboxAuthUrlFinishedNotification);
}

void VLNetManager::getCloudAuthorizedWithURL(const std::string& url, long cloudType) {
    const std::optional<std::string> checked = onDeviceBaseURL(url);
    if (!checked) {
        // A sign-in page that names another host is not followed.
        cancelCloud(Family::cloudAuth);
        VLFileLog(VLLogLevelError, VLLogContextWebS, "Net Manager - cloud authorisation refused for a foreign host");
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            cloudType == 1 ? kVLCloudServiceSetGoogleTokenFinishedNotification
                           : kVLGetDropboxAuthorizedFinishedNotification,
            nullptr,
            pf::Dictionary{{"success", false}, {"cloudType", cloudType}, {"error", pf::Value(defaultCloudAPIError())}});
        return;
    }
    startCloud(Family::cloudAuth, true, "VLCloudAuthAPI", "getCloudAuthorizedWithURL:cloudType:", {*checked, cloudType},
               nullptr);
}

void VLNetManager::setGoogleDriveAccessToken(const std::string& accessToken, const std::string& refreshToken,
                                             const pf::Value& expiryDate) {
    startCloud(Family::cloudAuth, true, "VLCloudAuthAPI",
               "setAuthorizedCloudService:refreshToken:andExpiryDate:", {accessToken, refreshToken, expiryDate},
               nullptr);
}

void VLNetManager::disableCloudType(long cloudType, bool deleteFiles) {
    startCloud(Family::cloudDisable, gates()->isDisableDropboxSupported() || gates()->isDisableCloudSupported(),
               "VLCloudDisableAPI", "disableCloudType:deleteFiles:", {cloudType, deleteFiles},
               kVLDisableDropboxFinishedNotification);
}

void VLNetManager::getCloudFoldersForParentFolder(const pf::Value& parentFolder, long cloudType) {
    startCloud(Family::cloudGetSyncFolders,
               gates()->isGetDropboxFoldersSupported() || gates()->isGetCloudFoldersSupported(),
               "VLCloudGetSyncFoldersAPI", "getCloudFoldersForParentFolder:cloudType:", {parentFolder, cloudType},
               kVLGetDropboxFoldersFinishedNotification);
}

void VLNetManager::getCloudSyncFoldersForCloudType(long cloudType) {
    startCloud(Family::cloudGetSyncFolders,
               gates()->isGetDropboxSyncFoldersSupported() || gates()->isGetCloudSyncFoldersSupported(),
               "VLCloudGetSyncFoldersAPI", "getCloudSyncFoldersForCloudType:", {cloudType},
               kVLGetDropboxSyncFoldersFinishedNotification);
}

void VLNetManager::setCloudSyncFolders(const pf::Array& folders, long cloudType) {
    startCloud(Family::cloudSetSyncFolder,
               gates()->isSetDropboxSyncFolderSupported() || gates()->isSetCloudSyncFolderSupported(),
               "VLCloudSetSyncFoldersAPI", "setCloudSyncFolders:cloudType:", {folders, cloudType},
               kVLSetDropboxSyncFolderFinishedNotification);
}

void VLNetManager::startSyncForCloudType(long cloudType) {
    startCloud(
        Family::cloudSyncStartStop, gates()->isDropboxStartSyncSupported() || gates()->isCloudStartSyncSupported(),
        "VLCloudSyncStartStopAPI", "startSyncForCloudType:", {cloudType}, kVLDropboxStartSyncFinishedNotification);
}

void VLNetManager::stopSyncForCloudType(long cloudType) {
    startCloud(
        Family::cloudSyncStartStop, gates()->isCancelDropboxSyncSupported() || gates()->isCancelCloudSyncSupported(),
        "VLCloudSyncStartStopAPI", "stopSyncForCloudType:", {cloudType}, kVLCancelDropboxSyncFinishedNotification);
}

void VLNetManager::getSyncStatus() {
    startCloud(Family::cloudSyncStatus,
               gates()->isGetDropboxSyncStatusSupported() || gates()->isGetCloudSyncStatusSupported() ||
                   gates()->isGetCloudsSyncStatusSupported(),
               "VLCloudSyncStatusAPI", "getSyncStatus", {}, kVLGetDropboxSyncStatusFinishedNotification);
}

void VLNetManager::cancelCloudGetSyncFoldersAPIRequest() {
    cancelCloud(Family::cloudGetSyncFolders);
}

void VLNetManager::getCloudRootFolders() {
    startCloud(Family::cloudGetRootFolders, gates()->isGetCloudRootFoldersSupported(), "VLCloudGetRootFoldersAPI",
               "getCloudRootFolders", {}, kVLGetCloudRootFoldersFinishedNotification);
}

// MARK: - Advanced status

void VLNetManager::createAdvanceStatusScreenObjectIfNotExisting() {
    if (api(Family::advancedScreen)) return;
    std::shared_ptr<VLAdvancedScreenAPI> made = VLAdvancedScreenAPI::create();
    made->setDelegate(asDelegate());
    setAPI(Family::advancedScreen, made);
}

void VLNetManager::advancedScreenStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::advancedScreen);
}

namespace {

void runAdvanced(VLNetManager& net, bool allowed, void (VLAdvancedScreenAPI::*call)()) {
    if (!serviceIsUp() || !allowed) return net.advancedScreenStatusAPIFailedWithError(nullptr);
    net.createAdvanceStatusScreenObjectIfNotExisting();
    const auto object = std::static_pointer_cast<VLAdvancedScreenAPI>(net.api(Family::advancedScreen));
    ((*object).*call)();
}

}  // namespace

void VLNetManager::registerClientNameForAdvancedStatus() {
    runAdvanced(*this, gates()->isRegisterClientNameSupported(), &VLAdvancedScreenAPI::registerClientName);
}

void VLNetManager::getAdvancedStatusNetworkInformation() {
    runAdvanced(*this, gates()->isGetNetworkInformationSupported(), &VLAdvancedScreenAPI::getNetworkInformation);
}

void VLNetManager::getAdvancedStatusConnectedClients() {
    runAdvanced(*this, gates()->isGetConnectedClientsSupported(), &VLAdvancedScreenAPI::getConnectedClients);
}

void VLNetManager::getWiFiChannelInformation() {
    runAdvanced(*this,
                gates()->isGetWiFiChannelSupported() &&
                    !VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice(),
                &VLAdvancedScreenAPI::getWiFiChannelInformation);
}

void VLNetManager::getDataRatesInformation() {
    runAdvanced(*this, gates()->isGetDataRatesSupported(), &VLAdvancedScreenAPI::getDataRates);
}

void VLNetManager::scheduleDataRatesInformation(double delay) {
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "getDataRatesInformation", pf::Value());
    std::weak_ptr<VLNetManager> weak = weak_from_this();
    pf::RunLoop::main().after(delay, this, "getDataRatesInformation", pf::Value(), [weak] {
        if (const auto self = weak.lock()) self->getDataRatesInformation();
    });
}

void VLNetManager::cancelDataRatesPooling() {
    if (const auto& advanced = api(Family::advancedScreen))
        pf::RunLoop::main().cancelPreviousPerformRequests(advanced.get());
    pf::RunLoop::main().cancelPreviousPerformRequests(this, "getDataRatesInformation", pf::Value());
    if (const auto& clientMode = api(Family::clientMode)) {
        pf::RunLoop::main().cancelPreviousPerformRequests(clientMode.get(), "getNetworkSecurityStatus", pf::Value());
    }
    cancelFamily(Family::clientMode);
    cancelAdvancedStatusScreenCall();
    for (const std::shared_ptr<pf::Operation>& operation : RQEHTTPRequest::sharedQueue()->operations()) {
        const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
        if (!request) continue;
        const long tag = request->tag();
        if (tag != 1000 && tag != 1001 && tag != 1002 && tag != 1003 && tag != 1010) continue;
        request->clearDelegatesAndCancel();
        request->setDelegate(nullptr);
        request->setDidFailSelector("");
        request->setDidFinishSelector("");
    }
}

// MARK: - Database rebuild

namespace {

void runRebuild(VLNetManager& net, void (VLRebuildDatabaseAPI::*call)()) {
    if (!serviceIsUp()) return net.databaseRebuildRequestFinished();
    std::shared_ptr<VLRebuildDatabaseAPI> made = VLRebuildDatabaseAPI::create();
    // A running rebuild request is replaced, not cancelled: it still reports what it learns.
    if (const auto& old = net.api(Family::databaseRebuild)) old->setDelegate({});
    made->setDelegate(std::static_pointer_cast<VLRebuildDatabaseAPIDelegate>(net.shared_from_this()));
    net.setAPI(Family::databaseRebuild, made);
    ((*made).*call)();
}

}  // namespace

void VLNetManager::getDatabaseRebuildTimeEstimates() {
    runRebuild(*this, &VLRebuildDatabaseAPI::getDatabaseRebuildTimeEstimates);
}

void VLNetManager::getDatabaseRebuildHistory() {
    runRebuild(*this, &VLRebuildDatabaseAPI::getDatabaseRebuildHistory);
}

void VLNetManager::startDatabaseRebuild() {
    runRebuild(*this, &VLRebuildDatabaseAPI::startDatabaseRebuild);
}

void VLNetManager::databaseRebuildRequestFinished() {
    detachAndDrop(Family::databaseRebuild);
}

void VLNetManager::databaseRebuildRequestFailedWithError(const pf::ErrorPtr&) {
    const auto& object = api(Family::databaseRebuild);
    const bool cancelled = object && object->cancelled();
    detachAndDrop(Family::databaseRebuild);
    if (!cancelled) wakeUpPing();
}

// MARK: - Firmware logs

void VLNetManager::createFirmwareLoggingObjectIfNotExisting() {
    if (api(Family::getFirmwareLog)) return;
    std::shared_ptr<VLFirmwareLoggingAPI> made = VLFirmwareLoggingAPI::create();
    made->setDelegate(asDelegate());
    setAPI(Family::getFirmwareLog, made);
}

void VLNetManager::getFirmwareLogsAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::getFirmwareLog);
}

namespace {

std::shared_ptr<VLFirmwareLoggingAPI> firmwareLogging(VLNetManager& net, bool allowed) {
    if (!serviceIsUp() || !allowed) {
        net.getFirmwareLogsAPIFailedWithError(nullptr);
        return nullptr;
    }
    net.createFirmwareLoggingObjectIfNotExisting();
    return std::static_pointer_cast<VLFirmwareLoggingAPI>(net.api(Family::getFirmwareLog));
}

}  // namespace

void VLNetManager::getDebugStatus() {
    if (const auto logging = firmwareLogging(*this, gates()->isFirmwareLoggingGetDebugStatusSupported()))
        logging->getDebugStatus();
}

void VLNetManager::setDebugStatus(long level) {
    if (const auto logging = firmwareLogging(*this, gates()->isFirmwareLoggingSetDebugStatusSupported()))
        logging->setDebugStatus(level);
}

void VLNetManager::getLogs() {
    if (const auto logging = firmwareLogging(*this, gates()->isFirmwareLoggingGetLogsSupported())) {
        logging->getLogs();
        return;
    }
    // A problem report can still be sent, without the device's logs.
    VLInstalledOrDefault<VLAdministrationAppServices>()->presentMailViewControllerWithAttachment(false);
}

void VLNetManager::getLogsForArchiveID(const std::string& archiveID) {
    if (const auto logging = firmwareLogging(*this, gates()->isFirmwareLoggingGetLogsSupported()))
        logging->getLogsForArchiveID(archiveID);
}
