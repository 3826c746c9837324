#include "app/connection/VLFirmwareNeighbours.h"

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSURL_Additions.h"

namespace {

std::shared_ptr<VLPelloranConnectionManager> connection() {
    return VLPelloranConnectionManager::sharedInstance();
}

std::shared_ptr<VLConnectionApplication> neighboursApplication() {
    return VLNeighbour<VLConnectionApplication>();
}

}  // namespace

std::optional<std::string> VLDeviceFirmwareUpgradeServices::deviceUID() const {
    return connection()->UID();
}
long VLDeviceFirmwareUpgradeServices::connectedZRVType() const {
    return connection()->connectedZRVType();
}
std::optional<std::string> VLDeviceFirmwareUpgradeServices::deviceRevision() const {
    return connection()->pelloranRevision();
}
std::string VLDeviceFirmwareUpgradeServices::connectedZRVModelName() const {
    return connection()->connectedZRVModelName();
}
std::optional<std::string> VLDeviceFirmwareUpgradeServices::connectedNetwork() const {
    return connection()->connectedNetwork();
}
bool VLDeviceFirmwareUpgradeServices::isConnectedThroughRouter() const {
    return connection()->isConnectedThroughRouter();
}
bool VLDeviceFirmwareUpgradeServices::isConnectedToRouter() const {
    return connection()->isConnectedToRouter();
}
bool VLDeviceFirmwareUpgradeServices::wifiUP() const {
    return connection()->wifiUP();
}
bool VLDeviceFirmwareUpgradeServices::dataPlanUP() const {
    return connection()->dataPlanUP();
}
void VLDeviceFirmwareUpgradeServices::setServiceOK(long value) {
    connection()->setServiceOK(value);
}
bool VLDeviceFirmwareUpgradeServices::allowsCommunicationOverDataPlan() const {
    return neighboursApplication()->allowsCommunicationOverDataPlan();
}
bool VLDeviceFirmwareUpgradeServices::isVideoMediaAssetPlaying() const {
    return neighboursApplication()->isVideoMediaAssetPlaying();
}
bool VLDeviceFirmwareUpgradeServices::isDuringGettingStartedFlow() const {
    return neighboursApplication()->isDuringGettingStartedFlow();
}
void VLDeviceFirmwareUpgradeServices::sendEvent(const std::string& category, const std::string& action,
                                                const std::string& label) {
    neighboursApplication()->sendEvent(category, action, label);
}
void VLDeviceFirmwareUpgradeServices::addFirmwareUpgradeNotification(const std::string& modelName) {
    (void)modelName;
    VLNotificationCentre()->addFirmwareUpgradeNotification();
}
void VLDeviceFirmwareUpgradeServices::addZRVDeviceRebootNotification() {
    VLNotificationCentre()->addZRVDeviceRebootNotification();
}
void VLDeviceFirmwareUpgradeServices::removeNotificationsOfType(long type) {
    VLNotificationCentre()->removeNotificationWithIdentifier(type);
}
long VLDeviceFirmwareUpgradeServices::numberOfPartitions() const {
    return static_cast<long>(VLDataManager::sharedInstance()->partitions().size());
}
pf::URLPtr VLDeviceFirmwareUpgradeServices::selectedPartitionURL() const {
    const VLFolderItemPtr partition = VLDataManager::sharedInstance()->partitionItem();
    const std::optional<std::string> relative = partition ? partition->url() : std::nullopt;
    return relative ? quillonAbsoluteURLForRelativePath(*relative) : nullptr;
}
