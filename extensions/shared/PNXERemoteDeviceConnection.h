#pragma once

// One attempt at a tunnel to a relay device: the relay library's automatic
// connection (direct, relay or local network, never peer to peer) with the
// signed-in account's identity, and the device's web port mapped to a
// loopback port. The tunnel and its port live as long as this object.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "relay/connect/autoconnect/tqRemoteConnection.h"

namespace Kesp {
class RSAKey;
class X509Certificate;
}  // namespace Kesp
class PNXERemoteConnection;
class PNXERemoteDevice;

class PNXERemoteDeviceConnection {
public:
    /// Direct (1), relay (2) and local network (8).
    static constexpr uint32_t kConnectionMask = 11;

    explicit PNXERemoteDeviceConnection(std::shared_ptr<PNXERemoteDevice> device = nullptr);
    /// Closes the tunnel and its port, on a thread registered with the library.
    ~PNXERemoteDeviceConnection();
    PNXERemoteDeviceConnection(const PNXERemoteDeviceConnection&) = delete;
    PNXERemoteDeviceConnection& operator=(const PNXERemoteDeviceConnection&) = delete;

    /// Connects with the signed-in connection's identity and the mask 11;
    /// none (not signed in) fails. Blocks until the tunnel is up or has failed.
    void connectUsingActiveRemoteConnection(const std::shared_ptr<PNXERemoteConnection>& connection);
    /// True when the web port is reachable: `mappedPort` is not 0.
    bool establishConnectionWithCertificate(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                            uint32_t connectionType);
    /// Leaves the tunnel open: it closes with the object.
    void disconnect() {}

    const std::shared_ptr<PNXERemoteDevice>& remoteDevice() const { return remoteDevice_; }
    /// The loopback port (or 80 on the local network); 0 when none.
    uint16_t mappedPort() const { return mappedPort_.load(); }
    bool connectionSuccessful() const { return connectionSuccessful_.load(); }

private:
    const std::shared_ptr<PNXERemoteDevice> remoteDevice_;
    std::atomic<uint16_t> mappedPort_{0};
    std::atomic<bool> connectionSuccessful_{false};
    std::mutex connectionMutex_;  // one attempt at a time
    Kesp::tqRemoteConnection connection_;
};
