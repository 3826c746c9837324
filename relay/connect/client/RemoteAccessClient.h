#pragma once

#include "relay/connect/tunnel/RemoteAccessBase.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Kesp {

class DeviceID;
class LocalToRemoteServer;
class RemoteAccessClientStream;
class tqMuxer;

/// A connection to a device, direct or through a relay, with the
/// multiplexer over its secure tunnel and device ports mapped to local
/// ports on 127.0.0.1 while the connection lasts.
class RemoteAccessClient : public RemoteAccessBase {
public:
    static constexpr uint32_t kStreamAcceptedEvent = 4;
    static constexpr uint32_t kStreamRejectedEvent = 5;
    static constexpr uint32_t kDefaultConnectTimeoutMs = 75000;
    enum ConnectionType { kNone = 0, kRelayed = 1, kICE = 2, kDirect = 3 };

    RemoteAccessClient(const X509Certificate* certificate, Thread* thread, int32_t socketBufferSize);
    ~RemoteAccessClient() override;

    int connect(const std::string& address, uint16_t port, uint32_t timeoutMs, const RSAKey* privateKey);
    int connectRelayed(const std::string& address, uint16_t port, uint64_t session, uint32_t timeoutMs,
                       const RSAKey* privateKey);
    /// Peer to peer: candidates gathered, offers exchanged through the device
    /// server, a pair negotiated, then the secure tunnel over the pseudo-TCP
    /// stream. 0, 2 (no key), 4, 5, or -1 when a negotiation step failed.
    int connectICE(const DeviceID& device, const RSAKey* privateKey, uint32_t timeoutMs);
    /// The bound local port, or 0.
    uint16_t mapRemotePortToLocalPort(uint16_t remotePort, uint16_t localPort);
    /// 2 connected, 1 no stream, 0 connecting.
    int status() override;
    void disconnect() { cleanup(); }
    void cleanup() override;
    void event(Event* event) override;
    void streamAccepted(IStream* stream) override;
    void streamRejected(IStream* stream) override;
    IProtocolInitiator* createInitiator() override;

    ConnectionType connectionType() const { return type_; }
    size_t mappingCount();

private:
    int open(const std::string& address, uint16_t port, uint32_t timeoutMs, const RSAKey* privateKey, bool relayed);
    void acceptedStream(IStream* stream);

    ConnectionType type_ = kNone;
    uint64_t session_ = 0;
    tqMuxer* muxer_ = nullptr;
    std::map<uint16_t, LocalToRemoteServer*> mappings_;
    Mutex lock_;
    int32_t socketBufferSize_;
};

}  // namespace Kesp
