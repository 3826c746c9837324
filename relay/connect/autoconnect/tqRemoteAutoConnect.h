#pragma once

#include "relay/connect/autoconnect/tqRemoteConnection.h"

#include <cstdint>
#include <string>

namespace Kesp {

class DeviceID;
class RSAKey;
class X509Certificate;

/// Finds out from the device server which ways a device offers and tries
/// the allowed ones (LAN, direct, ICE, relay) until one works. Each call
/// runs its work on a library thread of its own and waits for it.
class tqRemoteAutoConnect {
public:
    enum Capability : uint32_t { kDirect = 1, kRelay = 2, kIce = 4, kLan = 8 };
    static constexpr int32_t kFailed = -11;
    static constexpr uint16_t kLanProbePort = 18811;
    static constexpr int32_t kLanProbeMs = 1000;
    static constexpr uint32_t kConnectTimeoutMs = 20000;
    static constexpr int32_t kThreadStartMs = 1000;
    static constexpr const char* kTweakName = "connectCapabilities";

    /// 0, or kFailed when the device server could not be asked.
    static int32_t getConnectCapabilities(const char* name, const DeviceID& device,
                                          tqRemoteConnectionCapabilities& capabilities);
    /// 0 with the connection filled, or kFailed when nothing worked.
    static int32_t autoConnect(const DeviceID& device, tqRemoteConnectionCapabilities& capabilities,
                               tqRemoteConnection& connection, const X509Certificate& certificate,
                               const RSAKey& privateKey);
    static std::string capabilitiesToString(int32_t mask);
};

/// The workers, on the calling thread.
int32_t tqRemoteAutoConnect_getConnectCapabilities(const char* name, const DeviceID& device,
                                                   tqRemoteConnectionCapabilities& capabilities);
int32_t tqRemoteAutoConnect_autoConnect(const DeviceID& device, tqRemoteConnectionCapabilities& capabilities,
                                        tqRemoteConnection& connection, const X509Certificate& certificate,
                                        const RSAKey& privateKey);

}  // namespace Kesp
