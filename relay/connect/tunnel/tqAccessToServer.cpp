#include "relay/connect/tunnel/tqAccessToServer.h"

#include "relay/connect/tunnel/RemoteAccessClientStream.h"
#include "relay/connect/tunnel/SecureTunnelInitiator.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"

namespace Kesp {

tqAccessToServer::tqAccessToServer(const X509Certificate* certificate, Thread* thread)
    : RemoteAccessBase(certificate, thread) {}

tqAccessToServer::~tqAccessToServer() {
    status_ = kClosed;
    baseCleanup();
}

int tqAccessToServer::connect(const std::string& host, uint16_t port, uint32_t timeoutMs, const RSAKey* privateKey) {
    status_ = kConnecting;
    if (port == 0) {
        Logger::Warning("RemoteAccessClient", "Invalid host/port");
        status_ = kClosed;
        return kInvalidAddress;
    }
    if (!retrievePrivateKey(privateKey)) return kNoPrivateKey;
    TcpStreamFactory::StreamConfiguration config;
    TcpStream* tcp = TcpStreamFactory::getInstanceAndConnectTimeout(
        host, port, timeoutMs == 0 ? kDefaultConnectTimeoutMs : timeoutMs, &TcpStreamFactory::basicConfiguration,
        &config);
    if (tcp == nullptr) {
        cleanup();
        return kConnectionFailed;
    }
    stream_ = tcp;
    handleStream(tcp);
    return waitConnection(timeoutMs);
}

IProtocolInitiator* tqAccessToServer::createInitiator() {
    return new SecureTunnelInitiator(&ownCertificate_, privateKey_.get());
}

void tqAccessToServer::streamAccepted(IStream* stream) {
    // The AES stream now owns the TCP stream; the wrapper owns the AES stream.
    auto* secured = new RemoteAccessClientStream(this, stream);
    stream_ = secured;
    if (thread_ != nullptr) secured->moveToThread(thread_);
    status_ = kUp;
    KESP_ASSERT(privateKey_);
    privateKey_.reset();
}

void tqAccessToServer::streamRejected(IStream*) {
    status_ = kClosed;
    cleanup();
}

void tqAccessToServer::cleanup() {
    status_ = kClosed;
    baseCleanup();
}

}  // namespace Kesp
