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

std::optional<std::string> VLFirmwareUpgradeServices::deviceUID() const {
    return connection()->UID();
}
long VLFirmwareUpgradeServices::connectedZRVType() const {
    return connection()->connectedZRVType();
}
std::optional<std::string> VLFirmwareUpgradeServices::deviceRevision() const {
    return connection()->pelloranRevision();
}
std::string VLFirmwareUpgradeServices::connectedZRVModelName() const {
    return connection()->connectedZRVModelName();
}
std::optional<std::string> VLFirmwareUpgradeServices::connectedNetwork() const {
    return connection()->connectedNetwork();
}
bool VLFirmwareUpgradeServices::isConnectedThroughRouter() const {
    return connection()->isConnectedThroughRouter();
}
bool VLFirmwareUpgradeServices::isConnectedToRouter() const {
    return connection()->isConnectedToRouter();
}
bool VLFirmwareUpgradeServices::wifiUP() const {
    return connection()->wifiUP();
}
bool VLFirmwareUpgradeServices::dataPlanUP() const {
    return connection()->dataPlanUP();
}
void VLFirmwareUpgradeServices::setServiceOK(long value) {
    connection()->setServiceOK(value);
}
bool VLFirmwareUpgradeServices::allowsCommunicationOverDataPlan() const {
    return neighboursApplication()->allowsCommunicationOverDataPlan();
}
void VLFirmwareUpgradeServices::setAllowsCommunicationOverDataPlan(bool allowed) {
    (void)allowed;  // the application delegate's own setting; its part stores it
}
bool VLFirmwareUpgradeServices::isVideoMediaAssetPlaying() const {
    return neighboursApplication()->isVideoMediaAssetPlaying();
}
bool VLFirmwareUpgradeServices::isDuringGettingStartedFlow() const {
    return neighboursApplication()->isDuringGettingStartedFlow();
}
void VLFirmwareUpgradeServices::sendEvent(const std::string& category, const std::string& action,
                                          const std::string& label) {
    neighboursApplication()->sendEvent(category, action, label);
}
long VLFirmwareUpgradeServices::numberOfPartitions() const {
    return static_cast<long>(VLDataManager::sharedInstance()->partitions().size());
}
pf::URLPtr VLFirmwareUpgradeServices::selectedPartitionURL() const {
    const VLFolderItemPtr partition = VLDataManager::sharedInstance()->partitionItem();
    const std::optional<std::string> relative = partition ? partition->url() : std::nullopt;
    return relative ? quillonAbsoluteURLForRelativePath(*relative) : nullptr;
}
