#pragma once

// The extensions' relay members of the device manager: the relay sign-in,
// the signed-in connection, and the tunnel to the relay device in use.
// Pelloran's build of the manager goes without them; an extension installs
// them on its shared manager at its start (`startExtensionRelay`).

#include <functional>
#include <memory>
#include <mutex>

#include "extensions/shared/VLEDeviceManager.h"

class PNXERemoteConnection;
class PNXERemoteConnectionLogin;
class PNXERemoteDevice;
class PNXERemoteDeviceConnection;
namespace pf {
class KeyValueObservation;
}

// The manager's keys the relay members answer.
inline constexpr char kVLEDeviceManagerRemoteLoginKey[] = "remoteLogin";
inline constexpr char kVLEDeviceManagerRemoteConnectionKey[] = "remoteConnection";

class VLEDeviceManagerRelay : public VLEDeviceManagerMembers,
                              public std::enable_shared_from_this<VLEDeviceManagerRelay> {
public:
    /// Makes the members (with a signed-out sign-in) and installs them on `manager`.
    static std::shared_ptr<VLEDeviceManagerRelay> install(VLEDeviceManager& manager);
    /// The members installed on `manager`, or none.
    static std::shared_ptr<VLEDeviceManagerRelay> of(const VLEDeviceManager& manager);
    ~VLEDeviceManagerRelay() override;

    /// Never replaced.
    const std::shared_ptr<PNXERemoteConnectionLogin>& remoteLogin() const { return remoteLogin_; }
    /// The sign-in's connection while signed in (state 2); else none.
    std::shared_ptr<PNXERemoteConnection> remoteConnection() const;
    std::shared_ptr<PNXERemoteDeviceConnection> remoteDeviceConnection() const;

    /// A new device connection replaces (and closes) the last one, then
    /// connects; on success the device gets the port. Blocks the calling thread.
    bool establishConnectionWithRemoteDevice(const std::shared_ptr<PNXERemoteDevice>& device);
    /// The same without blocking the caller: the connection is made on a
    /// background queue and `completion` gets the answer on the main thread.
    void establishConnectionWithRemoteDevice(const std::shared_ptr<PNXERemoteDevice>& device,
                                             std::function<void(bool connected)> completion);
    /// Leaves the tunnel to the object: it closes when the object is replaced.
    void disconnectRemoteDevice();
    /// `disconnectRemoteDevice`, then the relay sign-out.
    void throwAwayRemoteConnection();
    /// Closes the tunnel and its loopback port now (the relay device replaced
    /// or cleared as current device, the extension's end).
    void closeRemoteDeviceConnection();

    std::optional<pf::Value> valueForKey(const std::string& key) const override;
    /// "remoteConnection" follows "remoteLogin.state".
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

private:
    VLEDeviceManagerRelay() = default;
    std::shared_ptr<PNXERemoteDeviceConnection> replaceDeviceConnection(
        const std::shared_ptr<PNXERemoteDevice>& device);
    /// Gives the device its port when `connection` is still the current one.
    bool finishConnection(const std::shared_ptr<PNXERemoteDeviceConnection>& connection);
    void currentDeviceChanged(const VLEZRVDevicePtr& old, const VLEZRVDevicePtr& device);

    std::shared_ptr<PNXERemoteConnectionLogin> remoteLogin_;
    mutable std::mutex mutex_;
    std::shared_ptr<PNXERemoteDeviceConnection> remoteDeviceConnection_;
    std::shared_ptr<pf::KeyValueObservation> currentDeviceObservation_;
};

/// An extension's start: the bridge's device history, the process's relay
/// library application, and the relay members on the shared manager.
void startExtensionRelay();
/// An extension's end: the tunnel closed, the relay sign-in ended and the
/// library application stopped.
void endExtensionRelay();
