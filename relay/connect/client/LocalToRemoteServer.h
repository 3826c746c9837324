#pragma once

#include "relay/core/tqPlatformAbstractionLayer/AsyncTcpServer.h"

#include <cstdint>

namespace Kesp {

class Thread;
class tqMuxer;

/// A listener on 127.0.0.1 whose every accepted connection becomes one
/// multiplexed stream to the device's port.
class LocalToRemoteServer : public AsyncTcpServer {
public:
    static constexpr uint16_t kFirstPort = 57000;
    static constexpr uint16_t kLastPort = 57999;

    LocalToRemoteServer(tqMuxer* muxer, uint16_t remotePort, Thread* thread);
    ~LocalToRemoteServer() override;

    /// Binds 127.0.0.1 at the port (0: the first free of 57000-57999),
    /// listens and starts accepting; the bound port or 0.
    uint16_t mapPort(uint16_t localPort);
    void streamAccepted(TcpStream* stream) override;

private:
    tqMuxer* muxer_;
    uint16_t remotePort_;
    Thread* thread_;
};

}  // namespace Kesp
