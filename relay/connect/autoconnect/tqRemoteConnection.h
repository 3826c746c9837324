#pragma once

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <string>

namespace Kesp {

class Thread;
class tqAutoRemoteClient;

/// The ways a device offers, filled by the capability query and read by the
/// connection. The caller may set the LAN bit beforehand with lanAddress.
class tqRemoteConnectionCapabilities {
public:
    virtual ~tqRemoteConnectionCapabilities() = default;
    uint32_t capabilities = 0;
    uint32_t allowedCapabilities = 255;
    HostAddress directAddress;
    uint16_t directPort = 0;
    HostAddress lanAddress;
};

/// The result of a connection; owns its client and the client's dispatch thread.
class tqRemoteConnection {
public:
    tqRemoteConnection() = default;
    virtual ~tqRemoteConnection();
    tqRemoteConnection(const tqRemoteConnection&) = delete;
    tqRemoteConnection& operator=(const tqRemoteConnection&) = delete;

    /// Disconnects and frees the client, then stops and frees the thread.
    bool cleanup();

    int32_t connectionType = 0;
    tqAutoRemoteClient* client = nullptr;
    Thread* dispatchThread = nullptr;
    std::string debugIpAddress;
};

}  // namespace Kesp
