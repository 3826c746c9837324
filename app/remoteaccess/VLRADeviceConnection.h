#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"
#include "relay/connect/autoconnect/tqRemoteConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Kesp {
class RSAKey;
class X509Certificate;
class tqAutoRemoteClient;
}  // namespace Kesp
class VLRADevice;
class VLRAUser;

class VLRADeviceConnectionDelegate {
public:
    virtual ~VLRADeviceConnectionDelegate() = default;
    virtual void deviceEncounteredConnectionError() {}
};

/// Reaches one remote device through the automatic connection (direct,
/// relay or local network) and makes its web port reachable: a local port
/// mapped to the device's port 80, or the device's own address and port 80.
/// Freeing the object closes the tunnel.
class VLRADeviceConnection : public pf::Object, public std::enable_shared_from_this<VLRADeviceConnection> {
public:
    using Completion = std::function<void(bool success)>;
    /// DIRECT + RELAY + LAN: the app never allows ICE.
    static constexpr uint32_t kConnectionMask = 11;
    static constexpr uint16_t kDeviceWebPort = 80;
    static constexpr const char* kCapabilityName = "AutoConnectDevice";
    static constexpr const char* kErrorCallbackName = "connectionErrorOcurred";

    static std::shared_ptr<VLRADeviceConnection> create(std::shared_ptr<VLRADevice> device = nullptr);
    ~VLRADeviceConnection() override;

    /// None without device or user.
    std::shared_ptr<pf::Operation> connectToDeviceWithUser(const std::shared_ptr<VLRAUser>& user,
                                                           Completion completion);
    bool establishConnectionWithCertificate(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                            uint32_t connectionType);
    /// The automatic connection to the device `deviceId` by the methods of
    /// `connectionType`, into `connection`; answers the port that leads to the
    /// device's web port: a loopback one through a direct or relayed tunnel,
    /// 80 on the local network (the device's address then in `lanAddress`),
    /// 0 when there is none. The extensions' device connection makes it too.
    static uint16_t connectToWebPort(const std::string& deviceId, uint32_t connectionType,
                                     const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                     Kesp::tqRemoteConnection& connection, std::string& lanAddress);
    /// A block operation that does nothing; making it unregisters this object and clears the device.
    std::shared_ptr<pf::Operation> disconnectBlockOperation();
    void disconnect();
    void shouldDisconnect();

    std::shared_ptr<VLRADevice> remoteDevice() const;
    uint16_t mappedPort() const { return mappedPort_.load(); }
    bool connectionSuccessful() const { return connectionSuccessful_.load(); }
    void setDelegate(std::weak_ptr<VLRADeviceConnectionDelegate> delegate) { delegate_ = std::move(delegate); }
    /// The connection's type (1 direct, 2 relay, 8 LAN); 0 before one worked.
    int32_t connectionType() const;

private:
    VLRADeviceConnection() = default;

    mutable std::mutex deviceMutex_;  // short holds only: the main thread takes it
    std::shared_ptr<VLRADevice> remoteDevice_;
    std::atomic<uint16_t> mappedPort_{0};
    std::atomic<bool> connectionSuccessful_{false};
    std::weak_ptr<VLRADeviceConnectionDelegate> delegate_;
    mutable std::mutex connectionMutex_;       // held for a whole connection attempt
    Kesp::tqAutoRemoteClient* rac_ = nullptr;  // owned by connection_
    Kesp::tqRemoteConnection connection_;
};
