#include "app/connection/VLRemoteAccessEnvironment.h"

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/netmanager/VLNetManager.h"

namespace {

std::shared_ptr<VLPelloranConnectionManager> environmentConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}

/// This floor's answers once the missing application environment is reported.
class UnavailableApplicationEnvironment final : public VLConnectionRemoteAccessEnvironment {
public:
    void openOnDeviceContent() override {}
    void handleDeviceChangeEvent() override {}
    void disconnectFromCastingDevice() override {}
};

}  // namespace

bool VLConnectionRemoteAccessEnvironment::wifiUP() const {
    return environmentConnection()->wifiUP();
}
bool VLConnectionRemoteAccessEnvironment::dataPlanUP() const {
    return environmentConnection()->dataPlanUP();
}
long VLConnectionRemoteAccessEnvironment::serviceOK() const {
    return environmentConnection()->serviceOK();
}
void VLConnectionRemoteAccessEnvironment::setServiceOK(long value) {
    environmentConnection()->setServiceOK(value);
}
long VLConnectionRemoteAccessEnvironment::getNetworkStatus() const {
    return environmentConnection()->getNetworkStatus();
}

void VLConnectionRemoteAccessEnvironment::makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    const auto manager = environmentConnection();
    manager->setCurrentDevice(device);
    if (device && device->ipAddress) manager->setPelloranIPAddress(*device->ipAddress);
}

void VLConnectionRemoteAccessEnvironment::useDeviceAddress(const std::string& address) {
    const auto manager = environmentConnection();
    manager->updateIP(address);
    manager->setPelloranIPAddress(address);
}

void VLConnectionRemoteAccessEnvironment::clearAllForNewPelloranCommunication() {
    environmentConnection()->clearAllForNewPelloranCommunication();
}
void VLConnectionRemoteAccessEnvironment::clearFailedToConnectNetwork() {
    environmentConnection()->clearFailedToConnectNetwork();
}
void VLConnectionRemoteAccessEnvironment::validateAvailabilityOfIPAddress() {
    environmentConnection()->validateAvailabilityOfIPAddress();
}
void VLConnectionRemoteAccessEnvironment::selectedAgentChanged(bool differentObject) {
    environmentConnection()->selectedAgentChanged(differentObject);
}

void VLConnectionRemoteAccessEnvironment::wakeUpPingAsync(bool async) {
    VLNetManager::sharedInstance()->wakeUpPingAsync(async);
}

std::vector<std::shared_ptr<VLPelloranNetworkItem>> VLConnectionRemoteAccessEnvironment::filteredZRVDevices() const {
    return VLNeighbour<VLDeviceDiscovery>()->filteredZRVDevices();
}

std::shared_ptr<pf::Observable> VLConnectionRemoteAccessEnvironment::discoveryManager() const {
    return VLBonjourManager::sharedInstance();
}

bool VLConnectionRemoteAccessEnvironment::allowsCommunicationOverDataPlan() const {
    return VLNeighbour<VLConnectionApplication>()->allowsCommunicationOverDataPlan();
}
bool VLConnectionRemoteAccessEnvironment::isTablet() const {
    return VLNeighbour<VLConnectionApplication>()->isTablet();
}

void VLConnectionRemoteAccessEnvironment::showVorrelLoginScreen() {
    if (const auto screens = VLConnectionScreensProvider::current()) screens->showVorrelLoginScreen();
}
void VLConnectionRemoteAccessEnvironment::letUserPickDevice() {
    VLNeighbour<VLConnectionApplication>()->popToRootViewController(false);
}

void VLConnectionRemoteAccessEnvironment::sendEvent(const std::string& category, const std::string& action,
                                                    const std::string& label, long value) {
    (void)value;
    VLNeighbour<VLConnectionApplication>()->sendEvent(category, action, label);
}

std::shared_ptr<VLRemoteAccessEnvironment> VLRemoteAccessEnvironmentCurrent() {
    if (auto installed = VLRemoteAccessEnvironmentProvider::required()) return installed;
    static const auto unavailable = std::make_shared<UnavailableApplicationEnvironment>();
    return unavailable;
}
