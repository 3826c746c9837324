#include "app/connection/VLRemoteAccessEnvironment.h"

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/netmanager/VLNetManager.h"

namespace {

std::shared_ptr<VLPelloranConnectionManager> environmentConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}

}  // namespace

bool VLRemoteAccessEnvironment::wifiUP() const {
    return environmentConnection()->wifiUP();
}
bool VLRemoteAccessEnvironment::dataPlanUP() const {
    return environmentConnection()->dataPlanUP();
}
long VLRemoteAccessEnvironment::serviceOK() const {
    return environmentConnection()->serviceOK();
}
void VLRemoteAccessEnvironment::setServiceOK(long value) {
    environmentConnection()->setServiceOK(value);
}
long VLRemoteAccessEnvironment::getNetworkStatus() const {
    return environmentConnection()->getNetworkStatus();
}

void VLRemoteAccessEnvironment::makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    const auto manager = environmentConnection();
    manager->setCurrentDevice(device);
    if (device && device->ipAddress) manager->setPelloranIPAddress(*device->ipAddress);
}

void VLRemoteAccessEnvironment::useDeviceAddress(const std::string& address) {
    const auto manager = environmentConnection();
    manager->updateIP(address);
    manager->setPelloranIPAddress(address);
}

void VLRemoteAccessEnvironment::clearAllForNewPelloranCommunication() {
    environmentConnection()->clearAllForNewPelloranCommunication();
}
void VLRemoteAccessEnvironment::clearFailedToConnectNetwork() {
    environmentConnection()->clearFailedToConnectNetwork();
}
void VLRemoteAccessEnvironment::validateAvailabilityOfIPAddress() {
    environmentConnection()->validateAvailabilityOfIPAddress();
}
void VLRemoteAccessEnvironment::selectedAgentChanged(bool differentObject) {
    environmentConnection()->selectedAgentChanged(differentObject);
}

void VLRemoteAccessEnvironment::wakeUpPingAsync(bool async) {
    VLNetManager::sharedInstance()->wakeUpPingAsync(async);
}

std::vector<std::shared_ptr<VLPelloranNetworkItem>> VLRemoteAccessEnvironment::filteredZRVDevices() const {
    return VLNeighbour<VLDeviceDiscovery>()->filteredZRVDevices();
}

std::shared_ptr<pf::Observable> VLRemoteAccessEnvironment::discoveryManager() const {
    return VLBonjourManager::sharedInstance();
}

bool VLRemoteAccessEnvironment::allowsCommunicationOverDataPlan() const {
    return VLNeighbour<VLConnectionApplication>()->allowsCommunicationOverDataPlan();
}
bool VLRemoteAccessEnvironment::isTablet() const {
    return VLNeighbour<VLConnectionApplication>()->isTablet();
}

void VLRemoteAccessEnvironment::showVorrelLoginScreen() {
    if (const auto screens = VLConnectionScreensProvider::current()) screens->showVorrelLoginScreen();
}
// The screens, the player and casting stand above this floor: the
// application's environment (installed at launch) does these three.
void VLRemoteAccessEnvironment::openOnDeviceContent() {}
void VLRemoteAccessEnvironment::letUserPickDevice() {
    VLNeighbour<VLConnectionApplication>()->popToRootViewController(false);
}
void VLRemoteAccessEnvironment::handleDeviceChangeEvent() {}

void VLRemoteAccessEnvironment::sendEvent(const std::string& category, const std::string& action,
                                          const std::string& label, long value) {
    (void)value;
    VLNeighbour<VLConnectionApplication>()->sendEvent(category, action, label);
}

void VLRemoteAccessEnvironment::disconnectFromCastingDevice() {}

std::shared_ptr<VLRemoteAccessEnvironment> VLRemoteAccessEnvironmentCurrent() {
    if (auto installed = VLRemoteAccessEnvironmentProvider::current()) return installed;
    static const auto landed = std::make_shared<VLRemoteAccessEnvironment>();
    return landed;
}
