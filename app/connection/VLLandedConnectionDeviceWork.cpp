#include "app/connection/VLLandedConnectionDeviceWork.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLCacheManager.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLTransferHooks.h"
#include "app/webservice/VLWebServiceServices.h"

namespace {

std::shared_ptr<VLAPIVersionsManager> versions() {
    return VLAPIVersionsManager::sharedInstance();
}

std::shared_ptr<VLPelloranConnectionManager> landedConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}

}  // namespace

void VLLandedConnectionDeviceWork::getSSID() {
    landedConnection()->getSSID();
}

void VLLandedConnectionDeviceWork::getHDDStatistics() {
    landedConnection()->getHDDStatistics();
}

void VLLandedConnectionDeviceWork::getCategoryCount() {
    landedConnection()->getCategoryCount();
}

void VLLandedConnectionDeviceWork::getTelemetry() {
    landedConnection()->getTelemetry();
}

void VLLandedConnectionDeviceWork::getBatteryStatus() {
    landedConnection()->getBatteryStatus();
}

void VLLandedConnectionDeviceWork::handleClientDeviceRegistration() {
    landedConnection()->handleClientDeviceRegistration();
}

void VLLandedConnectionDeviceWork::performCloudCalls() {
    landedConnection()->performCloudCalls();
}

void VLLandedConnectionDeviceWork::startScannerStatusTimer() {
    landedConnection()->startScannerStatusTimer();
}

void VLLandedConnectionDeviceWork::stopScannerStatusTimer() {
    landedConnection()->stopScannerStatusTimer();
}

void VLLandedConnectionDeviceWork::clearCloudForNewPelloranCommunication() {
    VLNeighbour<VLCloudServiceConnection>()->clearForNewPelloranCommunication();
}

void VLLandedConnectionDeviceWork::cancelStatusRequests() {
    landedConnection()->cancelStatusRequests();
}

bool VLLandedConnectionDeviceWork::isAutoNavigationAllowed() const {
    return landedConnection()->isAutoNavigationAllowed();
}

bool VLLandedConnectionDeviceWork::hasAvailableAPIs() const {
    return versions()->availableAPIs() != nullptr;
}

void VLLandedConnectionDeviceWork::clearAvailableAPIs() {
    versions()->setAvailableAPIs(nullptr);
}

void VLLandedConnectionDeviceWork::getAPIVersions() {
    versions()->getAPIVersions();
}

bool VLLandedConnectionDeviceWork::isScannerStatusSupported() const {
    return versions()->isScannerStatusSupported();
}

bool VLLandedConnectionDeviceWork::isGetHostnameAPIAvailable() const {
    return versions()->isGetHostnameAPIAvailable();
}

void VLLandedConnectionDeviceWork::restoreFileOperations() {
    VLNetManager::sharedInstance()->restoreFileOperations();
}

void VLLandedConnectionDeviceWork::cancelFileOperationsAndProgressWithoutRemovingDBEntry() {
    VLNetManager::sharedInstance()->cancelFileOperationsAndProgressWithoutRemovingDBEntry();
}

void VLLandedConnectionDeviceWork::clearAllFiltersForAllTypes() {
    VLInstalledOrDefault<VLWebServiceFilters>()->clearAllFiltersForAllTypes();
}

void VLLandedConnectionDeviceWork::isNetworkAccessPoint() {
    VLNetManager::sharedInstance()->isNetworkAccessPoint();
}

void VLLandedConnectionDeviceWork::getConnectedNetwork() {
    VLNetManager::sharedInstance()->getConnectedNetwork();
}

void VLLandedConnectionDeviceWork::getHostname() {
    VLNetManager::sharedInstance()->getHostname();
}

void VLLandedConnectionDeviceWork::resumeUploadQueues() {
    RQEHTTPRequest::sharedUploadQueue()->setSuspended(false);
    RQEHTTPRequest::sharedFirmwareUploadQueue()->setSuspended(false);
}

void VLLandedConnectionDeviceWork::flushPartitions() {
    VLDataManager::sharedInstance()->flushPartitions();
}
void VLLandedConnectionDeviceWork::removeAllPartitions() {
    VLDataManager::sharedInstance()->removeAllPartitions();
}
bool VLLandedConnectionDeviceWork::hasPartitions() const {
    return !VLDataManager::sharedInstance()->partitions().empty();
}
void VLLandedConnectionDeviceWork::setSelectedPartitionIndex(long index) {
    if (index >= 0) VLDataManager::sharedInstance()->setSelectedPartitionIndex(static_cast<unsigned long long>(index));
}
void VLLandedConnectionDeviceWork::clearAllIndexes() {
    VLCacheManager::sharedInstance()->clearAllIndexes();
}

void VLInstallLandedConnectionDeviceWork() {
    versions()->installServices();
    VLConnectionDeviceWorkProvider::setCurrent(std::make_shared<VLLandedConnectionDeviceWork>());
}

void VLLandedConnectionDeviceWork::startBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    if (device) device->configureIFTTSupport();
}

void VLLandedConnectionDeviceWork::stopBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    if (device) device->stopIFTTSupport();
}

void VLLandedConnectionDeviceWork::addUpdateFirmwareNotificationIfNeeded() {
    VLFirmwareUpgradeManager::sharedInstance()->addUpdateFirmwareNotificationIfNeeded();
}

void VLLandedConnectionDeviceWork::resetFerrowynInfo() {
    versions()->resetFerrowynInfo();
}

void VLLandedConnectionDeviceWork::isFerrowynAppInstalledRequest() {
    versions()->isFerrowynAppInstalledRequest();
}

void VLLandedConnectionDeviceWork::getBrisolaFWVersionRequest() {
    versions()->getBrisolaFWVersionRequest();
}

void VLLandedConnectionDeviceWork::setupTasks() {
    VLNotificationCentre()->setupTasks();
}

void VLLandedConnectionDeviceWork::addLowBatteryNotification(long percentage) {
    VLNotificationCentre()->addLowBatteryNotification(percentage);
}

void VLLandedConnectionDeviceWork::removeLowBatteryNotification() {
    VLNotificationCentre()->removeLowBatteryNotification();
}

void VLLandedConnectionDeviceWork::removeDatabaseIndexingNotification() {
    VLNotificationCentre()->removeDatabaseIndexingNotification();
}

void VLLandedConnectionDeviceWork::restartUpload() {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->restartUpload();
}

void VLLandedConnectionDeviceWork::restoreDownload() {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->restoreDownload();
}

bool VLLandedConnectionDeviceWork::hasStoredDownloads() const {
    auto hooks = VLTransferHooksProvider::current();
    return hooks && hooks->hasStoredDownloads();
}

std::optional<std::string> VLLandedConnectionDeviceWork::firstItemToResumeURLString() const {
    auto hooks = VLTransferHooksProvider::current();
    return hooks ? hooks->firstItemToResumeURLString() : std::nullopt;
}

void VLLandedConnectionDeviceWork::setStateForAllDownloads(long state) {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->setStateForAllDownloads(state);
}

void VLLandedConnectionDeviceWork::cancelAllAutoUploads() {
    VLNetManager::sharedInstance()->cancelAllAutoUploads();
}

void VLLandedConnectionDeviceWork::cancelAllItemsAndSuspend(bool suspend) {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->cancelAllItemsAndSuspend(suspend);
}

void VLLandedConnectionDeviceWork::cancelAllImageItemsAndSuspend(bool suspend) {
    if (auto hooks = VLTransferHooksProvider::current()) hooks->cancelAllImageItemsAndSuspend(suspend);
}
