/*
 * Hands the relay calls to one VLRAIntegration held for the bridge's lifetime and passes its
 * device-list changes on to the bridge's own observers. create() must run first, since it makes
 * that object and each forwarding method dereferences it unchecked. Completions are moved straight
 * through, so the integration decides when and on which thread they run.
 */
#include "app/connection/VLRAIntegrationBridge.h"

#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/remoteaccess/VLRAIntegration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/KeyValueObservation.h"

std::shared_ptr<VLRAIntegrationBridge> VLRAIntegrationBridge::create() {
    auto bridge = std::make_shared<VLRAIntegrationBridge>();
    bridge->integration_ = VLRAIntegration::create();
    // The bridge owns the observation, so a strong capture in its callback could form a cycle that
    // keeps the bridge alive; with the weak one, a late callback finds nothing to lock and does
    // nothing.
    std::weak_ptr<VLRAIntegrationBridge> weak = bridge;
    bridge->listObservation_ = bridge->integration_->observe(
        VLRAIntegration::kDeviceListKey, 0, [weak](pf::Observable*, const pf::Dictionary&) {
            if (auto self = weak.lock()) {
                // Re-announces the change under the bridge's own key, on whichever thread the
                // callback runs; no list is passed along, so observers fetch it through
                // currentRemoteDeviceList().
                self->willChangeValueForKey(kCurrentRemoteDeviceListKey);
                self->didChangeValueForKey(kCurrentRemoteDeviceListKey);
            }
        });
    return bridge;
}

void VLRAIntegrationBridge::startRemoteAccessService() {
    integration_->startRemoteAccessService();
}
void VLRAIntegrationBridge::stopRemoteAccessService() {
    integration_->stopRemoteAccessService();
}

void VLRAIntegrationBridge::loginWithUserName(const std::optional<std::string>& userName,
                                              const std::optional<std::string>& password, LoginCompletion completion) {
    integration_->loginWithUserName(userName, password, std::move(completion));
}

void VLRAIntegrationBridge::logout() {
    integration_->logout();
}

std::size_t VLRAIntegrationBridge::getDeviceListShouldFilterOut(bool filter) {
    // Only the count leaves here: a list of three devices gives 3, and the devices themselves come
    // from currentRemoteDeviceList().
    return integration_->getDeviceListShouldFilterOut(filter, {}).size();
}

VLRemoteAccessBridge::Devices VLRAIntegrationBridge::currentRemoteDeviceList() const {
    return integration_->currentRemoteDeviceList();
}

void VLRAIntegrationBridge::solveDeviceStatus(const std::shared_ptr<VLRADevice>& device,
                                              std::function<void(long status)> completion) {
    integration_->solveDeviceStatus(device, std::move(completion));
}

void VLRAIntegrationBridge::connectToDevice(const std::shared_ptr<VLRADevice>& device,
                                            std::function<void(bool success)> completion) {
    integration_->connectToDevice(device, std::move(completion));
}

void VLRAIntegrationBridge::disconnect() {
    integration_->disconnect();
}
void VLRAIntegrationBridge::applicationLostForeground() {
    integration_->applicationLostForeground();
}

std::shared_ptr<const Kesp::RSAKey> VLRAIntegrationBridge::userPrivateKey() const {
    // Either step may be null, with no authentication object or no user in it, and both cases end
    // in a null key.
    const std::shared_ptr<VLRAAuthentication> authentication = integration_->getAuthentication();
    const std::shared_ptr<VLRAUser> user = authentication ? authentication->user() : nullptr;
    if (!user) return nullptr;
    // The aliasing constructor points at the key but shares ownership of the user, so a caller
    // holding the key keeps the user alive even after the integration lets go of it.
    return std::shared_ptr<const Kesp::RSAKey>(user, &user->privateKey());
}

std::optional<std::string> VLRAIntegrationBridge::oemConfigurationName() const {
    return integration_->oemConfigurationName();
}
