#pragma once

// What the two remote-access managers and the remote device descriptor ask
// of the rest of the app: the connection manager's state and device
// address, the network manager's wake-up ping, the offered local devices,
// the application delegate's screens and analytics, and casting. The
// answers here go to the singletons of this floor; the application's
// environment adds the screens, the player and casting. Tests install a
// recording fake through VLRemoteAccessEnvironmentProvider.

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
    virtual bool wifiUP() const;
    virtual bool dataPlanUP() const;
    virtual long serviceOK() const;
    virtual void setServiceOK(long value);
    /// Internet reachability: 0 none, 1 Wi-Fi, 2 cellular.
    virtual long getNetworkStatus() const;
    /// `setCurrentDevice:` then `setPelloranIPAddress:` with its address.
    virtual void makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device);
    /// `updateIP:` then `setPelloranIPAddress:`: the relay tunnel's address.
    virtual void useDeviceAddress(const std::string& address);
    virtual void clearAllForNewPelloranCommunication();
    virtual void clearFailedToConnectNetwork();
    virtual void validateAvailabilityOfIPAddress();
    /// The selected agent changed; the connection manager forgets the old device.
    virtual void selectedAgentChanged(bool differentObject);

    // Network manager.
    virtual void wakeUpPingAsync(bool async);

    // Discovery: the local devices offered, and the object announcing "pellorans".
    virtual std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() const;
    virtual std::shared_ptr<pf::Observable> discoveryManager() const;

    // Application delegate and screens.
    virtual bool allowsCommunicationOverDataPlan() const;
    virtual bool isTablet() const;
    virtual void showVorrelLoginScreen();
    /// Opens the phone's own content (no device to talk to).
    virtual void openOnDeviceContent();
    /// Lets the user pick one of several devices.
    virtual void letUserPickDevice();
    /// The device changes: playback stops.
    virtual void handleDeviceChangeEvent();
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           long value);
    /// Ends any casting connection.
    virtual void disconnectFromCastingDevice();
};

using VLRemoteAccessEnvironmentProvider = VLServiceProvider<VLRemoteAccessEnvironment>;

/// The installed environment, or the one over the landed singletons.
std::shared_ptr<VLRemoteAccessEnvironment> VLRemoteAccessEnvironmentCurrent();
