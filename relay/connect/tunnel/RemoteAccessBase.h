#pragma once

#include "relay/connect/tunnel/IServiceClient.h"
#include "relay/core/crypto/X509Certificate.h"

#include <cstdint>
#include <memory>

namespace Kesp {

class IStream;
class RSAKey;
class Thread;

/// What every secured connection shares: the own certificate, the private
/// key while a connection is being made, the stream, waiting with a
/// time-out and the report of a lost connection (event type 6).
class RemoteAccessBase : public IServiceClient {
public:
    static constexpr uint32_t kConnectionErrorEvent = 6;

    /// Connect results.
    enum Result : int {
        kConnected = 0,
        kInvalidAddress = 1,
        kNoPrivateKey = 2,
        kConnectionFailed = 4,
        kTimedOut = 5,
    };

    RemoteAccessBase(const X509Certificate* certificate, Thread* thread);
    ~RemoteAccessBase() override;

    void event(Event* event) override;
    virtual void connectionError(int32_t code);
    virtual int status() = 0;
    virtual void cleanup();

    /// Called by the stream wrapper once the connection is lost.
    void notifyConnectionError(int32_t code);
    const X509Certificate& ownCertificate() const { return ownCertificate_; }

protected:
    bool retrievePrivateKey(const RSAKey* key);
    /// Runs this thread's events until the status leaves 0 or the time-out (0: none) passes.
    int waitConnection(uint32_t timeoutMs);
    void baseCleanup();

    Thread* thread_;
    IStream* stream_ = nullptr;
    X509Certificate ownCertificate_;
    std::unique_ptr<RSAKey> privateKey_;
};

}  // namespace Kesp
