#pragma once

#include "relay/connect/tunnel/RemoteAccessBase.h"

#include <string>

namespace Kesp {

class IStream;

/// A secured connection to a library server (the credentials server): TCP,
/// the secure-tunnel handshake, then the ciphered stream it hands out.
class tqAccessToServer : public RemoteAccessBase {
public:
    enum Status : int { kConnecting = 0, kClosed = 1, kUp = 2 };
    /// Used when connect is given a time-out of 0.
    static constexpr uint32_t kDefaultConnectTimeoutMs = 75000;

    tqAccessToServer(const X509Certificate* certificate, Thread* thread);
    ~tqAccessToServer() override;

    /// One of RemoteAccessBase's results.
    int connect(const std::string& host, uint16_t port, uint32_t timeoutMs, const RSAKey* privateKey);
    int status() override { return status_; }
    /// The secured stream while connected; owned by this object.
    IStream* getStream() { return status_ == kUp ? stream_ : nullptr; }
    void cleanup() override;

    void streamAccepted(IStream* stream) override;
    void streamRejected(IStream* stream) override;
    IProtocolInitiator* createInitiator() override;

private:
    int status_ = kClosed;
};

}  // namespace Kesp
