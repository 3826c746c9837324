#pragma once

// What the two remote-access managers and the remote device descriptor ask
// of the rest of the app: the connection manager's state and device
// address, the network manager's wake-up ping, the offered local devices,
// the application delegate's screens and analytics, and casting. This
// floor's part answers from its singletons; the application's environment
// adds the screens, the player and casting. Tests install a recording fake
// through VLRemoteAccessEnvironmentProvider.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Observable.h"

class VLRemoteAccessEnvironment {
public:
    virtual ~VLRemoteAccessEnvironment() = default;

    // Connection manager.
    virtual bool wifiUP() const = 0;
    virtual bool dataPlanUP() const = 0;
    virtual long serviceOK() const = 0;
    virtual void setServiceOK(long value) = 0;
    /// Internet reachability: 0 none, 1 Wi-Fi, 2 cellular.
    virtual long getNetworkStatus() const = 0;
    /// `setCurrentDevice:` then `setPelloranIPAddress:` with its address.
    virtual void makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) = 0;
    /// `updateIP:` then `setPelloranIPAddress:`: the relay tunnel's address.
    virtual void useDeviceAddress(const std::string& address) = 0;
    virtual void clearAllForNewPelloranCommunication() = 0;
    virtual void clearFailedToConnectNetwork() = 0;
    virtual void validateAvailabilityOfIPAddress() = 0;
    /// The selected agent changed; the connection manager forgets the old device.
    virtual void selectedAgentChanged(bool differentObject) = 0;

    // Network manager.
    virtual void wakeUpPingAsync(bool async) = 0;

    // Discovery: the local devices offered, and the object announcing "pellorans".
    virtual std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() const = 0;
    virtual std::shared_ptr<pf::Observable> discoveryManager() const = 0;

    // Application delegate and screens.
    virtual bool allowsCommunicationOverDataPlan() const = 0;
    virtual bool isTablet() const = 0;
    virtual void showVorrelLoginScreen() = 0;
    /// Opens the phone's own content (no device to talk to).
    virtual void openOnDeviceContent() = 0;
    /// Lets the user pick one of several devices.
    virtual void letUserPickDevice() = 0;
    /// The device changes: playback stops.
    virtual void handleDeviceChangeEvent() = 0;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           long value) = 0;
    /// Ends any casting connection.
    virtual void disconnectFromCastingDevice() = 0;
};

/// What this floor answers: the connection manager, the network manager, the
/// discovery and the application neighbour. The screens, the player and
/// casting stand above it (the application's environment).
class VLConnectionRemoteAccessEnvironment : public VLRemoteAccessEnvironment {
public:
    // Connection manager.
    bool wifiUP() const override;
    bool dataPlanUP() const override;
    long serviceOK() const override;
    void setServiceOK(long value) override;
    /// Internet reachability: 0 none, 1 Wi-Fi, 2 cellular.
    long getNetworkStatus() const override;
    /// `setCurrentDevice:` then `setPelloranIPAddress:` with its address.
    void makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) override;
    /// `updateIP:` then `setPelloranIPAddress:`: the relay tunnel's address.
    void useDeviceAddress(const std::string& address) override;
    void clearAllForNewPelloranCommunication() override;
    void clearFailedToConnectNetwork() override;
    void validateAvailabilityOfIPAddress() override;
    /// The selected agent changed; the connection manager forgets the old device.
    void selectedAgentChanged(bool differentObject) override;

    // Network manager.
    void wakeUpPingAsync(bool async) override;

    // Discovery: the local devices offered, and the object announcing "pellorans".
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() const override;
    std::shared_ptr<pf::Observable> discoveryManager() const override;

    // Application delegate and screens.
    bool allowsCommunicationOverDataPlan() const override;
    bool isTablet() const override;
    void showVorrelLoginScreen() override;
    /// Lets the user pick one of several devices.
    void letUserPickDevice() override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   long value) override;
};

using VLRemoteAccessEnvironmentProvider = VLServiceProvider<VLRemoteAccessEnvironment>;

/// The installed environment; a missing one is reported, and then this
/// floor's part answers, with no screen, player or casting to reach.
std::shared_ptr<VLRemoteAccessEnvironment> VLRemoteAccessEnvironmentCurrent();
