/*
 * Declares the bridge whose state is one integration object and the observation of its device
 * list. Callers obtain it from create(), then use it through the VLRemoteAccessBridge interface.
 */
#pragma once

// The relay connection manager's bridge over the real VLRAIntegration.

#include <memory>

#include "app/connection/VLRemoteAccessBridge.h"

class VLRAIntegration;
namespace pf {
class KeyValueObservation;
}

class VLRAIntegrationBridge : public VLRemoteAccessBridge, public std::enable_shared_from_this<VLRAIntegrationBridge> {
public:
    // The way to get a usable bridge: one constructed directly has a null integration_, which the
    // other methods would dereference.
    static std::shared_ptr<VLRAIntegrationBridge> create();

    void startRemoteAccessService() override;
    void stopRemoteAccessService() override;
    void loginWithUserName(const std::optional<std::string>& userName, const std::optional<std::string>& password,
                           LoginCompletion completion) override;
    void logout() override;
    std::size_t getDeviceListShouldFilterOut(bool filter) override;
    Devices currentRemoteDeviceList() const override;
    void solveDeviceStatus(const std::shared_ptr<VLRADevice>& device,
                           std::function<void(long status)> completion) override;
    void connectToDevice(const std::shared_ptr<VLRADevice>& device,
                         std::function<void(bool success)> completion) override;
    void disconnect() override;
    void applicationLostForeground() override;
    std::shared_ptr<const Kesp::RSAKey> userPrivateKey() const override;
    std::optional<std::string> oemConfigurationName() const override;

private:
    std::shared_ptr<VLRAIntegration> integration_;
    // Holds the device-list subscription made in create(). Declared after integration_, so it is
    // destroyed first, while the bridge still holds its reference to the observed object.
    std::shared_ptr<pf::KeyValueObservation> listObservation_;
};
