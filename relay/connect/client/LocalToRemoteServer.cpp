#include "relay/connect/client/LocalToRemoteServer.h"

#include "relay/connect/mux/tqMuxer.h"
#include "relay/connect/mux/tqMuxerMessage.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

#include <string>

namespace Kesp {

namespace {
constexpr const char* kLocalToRemoteServerTag = "LocalToRemoteServer";
}

LocalToRemoteServer::LocalToRemoteServer(tqMuxer* muxer, uint16_t remotePort, Thread* thread)
    : AsyncTcpServer(Socket::IPv4),
      muxer_(muxer),
      remotePort_(remotePort),
      thread_(thread != nullptr ? thread : Application::CurrentThread()) {
    Logger::Message(kLocalToRemoteServerTag, "Creating mapping server");
    (void)setSocketReuseAddr(true);
}

LocalToRemoteServer::~LocalToRemoteServer() {
    Logger::Message(kLocalToRemoteServerTag, "Cleaning up mapping server for remote port %d", remotePort_);
}

uint16_t LocalToRemoteServer::mapPort(uint16_t localPort) {
    // Loopback only: the mapped device port is never offered to the network.
    const HostAddress loopback(std::string("127.0.0.1"));
    uint16_t bound = 0;
    if (localPort != 0) {
        const bool ok = bind(loopback, localPort);
        Logger::Warning(kLocalToRemoteServerTag, "bound = %d \n", ok ? 1 : 0);
        if (ok) bound = localPort;
    } else {
        for (uint32_t p = kFirstPort; p <= kLastPort && bound == 0; ++p)
            if (bind(loopback, static_cast<uint16_t>(p))) bound = static_cast<uint16_t>(p);
    }
    if (bound == 0 || !listen()) {
        Logger::Warning(kLocalToRemoteServerTag, "Failed to map to remote port %d", remotePort_);
        return 0;
    }
    asyncAccept(thread_);
    Logger::Message(kLocalToRemoteServerTag, "Successfully mapped local port %d to remote port %d", bound, remotePort_);
    return bound;
}

void LocalToRemoteServer::streamAccepted(TcpStream* stream) {
    Logger::Message(kLocalToRemoteServerTag, "Received new mapped connection request !");
    stream->setReceiveBufferSize(muxer_->getSocketBufferSizeLow());
    stream->setSendBufferSize(muxer_->getSocketBufferSizeHigh());
    stream->setLowDelay(true);
    // The muxer owns the stream from here, mapped or not: deleting it here
    // too freed it twice once a mapping failed.
    if (!muxer_->mapLocalSocketToRemotePort(remotePort_, stream, tqMuxerMessage::kMappedAppCode))
        Logger::Warning(kLocalToRemoteServerTag, "Failed to map connection !");
    reArm(thread_);
}

}  // namespace Kesp
