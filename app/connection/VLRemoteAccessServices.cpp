#include "app/connection/VLRemoteAccessServices.h"

#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"

namespace {

std::shared_ptr<VLVorrelConnectionManager> hosted() {
    return VLVorrelConnectionManager::sharedInstance();
}
std::shared_ptr<VLRemoteAccessConnectionManager> relay() {
    return VLRemoteAccessConnectionManager::sharedInstance();
}

}  // namespace

std::optional<VLRemoteDevice> VLRemoteAccessServices::remoteDevice(const VLRemoteAccessDevicePtr& device) {
    if (!device) return std::nullopt;
    return VLRemoteDevice{VLRemoteDeviceSummary{device->ID.value_or(""), device->name.value_or(""),
                                                device->deviceName.value_or(""), device->serialNumber.value_or("")},
                          device->cloudServerBaseUrl().value_or("")};
}

std::optional<VLRemoteDevice> VLRemoteAccessServices::selectedAgent() const {
    return remoteDevice(hosted()->selectedAgent());
}

void VLRemoteAccessServices::setSelectedAgent(const std::optional<VLRemoteDevice>& agent) {
    const auto manager = hosted();
    if (!agent) return manager->setSelectedAgent(nullptr);
    for (const auto& listed : manager->agents()) {
        if (listed->ID == agent->summary.ID) return manager->setSelectedAgent(listed);
    }
}

void VLRemoteAccessServices::resetHostedSession() {
    hosted()->resetSession();
}

long VLRemoteAccessServices::numberOfAvailableDevices() const {
    return hosted()->numberOfAvailableDevices();
}
bool VLRemoteAccessServices::hasAgents() const {
    return !hosted()->agents().empty();
}
void VLRemoteAccessServices::selectPrefferedCommunication() {
    hosted()->selectPrefferedCommunication();
}
void VLRemoteAccessServices::connectToTheOnlyDeviceIfAvailable() {
    hosted()->connectToTheOnlyDeviceIfAvailable();
}
void VLRemoteAccessServices::getAgents() {
    hosted()->getAgents();
}

bool VLRemoteAccessServices::isVorrelURL(const std::string& url) const {
    const pf::URLPtr parsed = pf::URL::URLWithString(url);
    return parsed && hosted()->isVorrelURL(*parsed);
}

std::optional<std::string> VLRemoteAccessServices::vorrelUsername() const {
    return hosted()->vorrelUsername();
}
std::optional<std::string> VLRemoteAccessServices::vorrelPassword() const {
    return hosted()->vorrelPassword();
}

std::optional<VLRemoteDevice> VLRemoteAccessServices::selectedDevice() const {
    return remoteDevice(relay()->selectedDevice());
}

void VLRemoteAccessServices::disconnect() {
    relay()->disconnect();
}
void VLRemoteAccessServices::startDiscovery() {
    relay()->startDiscovery();
}
void VLRemoteAccessServices::stopDiscovery() {
    relay()->stopDiscovery();
}
void VLRemoteAccessServices::logout() {
    relay()->logout();
}
void VLRemoteAccessServices::autoLoginToRemoteAccess() {
    relay()->autoLoginToRemoteAccess();
}

std::vector<std::string> VLRemoteAccessServices::filteredWANDeviceSerials() const {
    std::vector<std::string> serials;
    for (const auto& device : relay()->filteredWANDevices()) serials.push_back(device->serialNumber.value_or(""));
    return serials;
}

long VLRemoteAccessServices::numberOfWANDevices() const {
    return relay()->numberOfWANDevices();
}

std::optional<std::string> VLRemoteAccessFerrowynServices::getUIDForLANRADeviceWithName(const std::string& name) const {
    return relay()->getUIDForLANRADeviceWithName(name);
}

std::optional<std::string> VLRemoteAccessFerrowynServices::didGenerateSignatureWithToken(
    const std::string& token, const std::string& deviceUID) const {
    return relay()->didGenerateSignatureWithToken(token, deviceUID);
}

bool VLRemoteAccessRelayStatusSource::getDeviceStatus(const std::string& ID,
                                                      std::function<void(long status)> completion) {
    return relay()->getDeviceStatus(ID, std::move(completion));
}

void VLInstallRemoteAccessServices() {
    VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<VLRemoteAccessServices>());
    VLRemoteAccessDeviceStatusSourceProvider::setCurrent(std::make_shared<VLRemoteAccessRelayStatusSource>());
    if (!VLFerrowynServicesProvider::current())
        VLFerrowynServicesProvider::setCurrent(std::make_shared<VLRemoteAccessFerrowynServices>());
}
