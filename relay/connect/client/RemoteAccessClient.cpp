#include "relay/connect/client/RemoteAccessClient.h"

#include "relay/connect/client/LocalToRemoteServer.h"
#include "relay/connect/deviceserver/DeviceClient.h"
#include "relay/connect/mux/tqMuxer.h"
#include "relay/connect/p2p/tqIceConnection.h"
#include "relay/connect/p2p/tqStunnedOffer.h"
#include "relay/connect/tunnel/RelayInitiator.h"
#include "relay/connect/tunnel/RemoteAccessClientStream.h"
#include "relay/connect/tunnel/SecureTunnelInitiator.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

namespace Kesp {

namespace {
constexpr const char* kRemoteAccessClientTag = "RemoteClient";
}

RemoteAccessClient::RemoteAccessClient(const X509Certificate* certificate, Thread* thread, int32_t socketBufferSize)
    : RemoteAccessBase(certificate, thread), socketBufferSize_(socketBufferSize) {}

RemoteAccessClient::~RemoteAccessClient() {
    cleanup();
}

int RemoteAccessClient::open(const std::string& address, uint16_t port, uint32_t timeoutMs, const RSAKey* key,
                             bool relayed) {
    if (port == 0 || !HostAddress(address).isValid()) {
        Logger::Warning("RemoteAccessClient", "Invalid host/port");
        return kInvalidAddress;
    }
    if (!retrievePrivateKey(key)) return kNoPrivateKey;
    TcpStreamFactory::StreamConfiguration config;
    if (!relayed) {
        config.sendBufferSize = socketBufferSize_;
        config.receiveBufferSize = socketBufferSize_;
    }
    TcpStream* tcp = TcpStreamFactory::getInstanceAndConnectTimeout(
        address, port, timeoutMs == 0 ? kDefaultConnectTimeoutMs : timeoutMs, &TcpStreamFactory::basicConfiguration,
        &config);
    if (tcp == nullptr) {
        cleanup();
        return kConnectionFailed;
    }
    stream_ = tcp;
    handleStream(tcp);
    return waitConnection(timeoutMs);
}

int RemoteAccessClient::connect(const std::string& address, uint16_t port, uint32_t timeoutMs, const RSAKey* key) {
    if (port == 0 || !HostAddress(address).isValid()) {
        Logger::Warning("RemoteAccessClient", "Invalid host/port");
        return kInvalidAddress;
    }
    session_ = 0;
    type_ = kDirect;
    return open(address, port, timeoutMs, key, false);
}

int RemoteAccessClient::connectRelayed(const std::string& address, uint16_t port, uint64_t session, uint32_t timeoutMs,
                                       const RSAKey* key) {
    if (port == 0 || !HostAddress(address).isValid()) {
        Logger::Warning("RemoteAccessClient", "Invalid host/port");
        return kInvalidAddress;
    }
    session_ = session;
    type_ = kRelayed;
    return open(address, port, timeoutMs, key, true);
}

int RemoteAccessClient::connectICE(const DeviceID& device, const RSAKey* key, uint32_t timeoutMs) {
    constexpr const char* tag = "connectICE";
    Logger::Warning(tag, "ConnectICE-Stunned\n");
    session_ = 0;
    type_ = kICE;
    if (!retrievePrivateKey(key)) return kNoPrivateKey;
    DeviceClient server;
    Logger::Warning(tag, "Step 1 : Create candidates ...\n");
    listOfStunnedPairs local;
    if (!tqStunned::gatherCandidates(local)) return -1;
    Logger::Warning(tag, "Step 2 : Sending offer ...\n");
    std::string login, password;
    if (!tqIceConnection::generateRandomLoginPass(login, password)) {
        Logger::Warning(tag, "Cannot generate one time login/pass\n");
        return -1;
    }
    tqDynaByteBuffer offer;
    if (!tqStunned::serializeOffer(login, password, local, offer, true)) return -1;
    for (const tqStunnedPair& candidate : local) tqStunned::printPair(candidate);
    tqIceConnection ice(true);
    if (!ice.addLocalBindings(login, password, local)) return -1;
    uint64_t session = 0;
    tqDynaByteBuffer answer;
    if (server.getIcedOffer(device, offer, session, answer) != DeviceClient::kOk) return -1;
    Logger::Warning(tag, "Step 3 : Reading counter Offer ...\n");
    std::string remoteLogin, remotePassword;
    listOfStunnedPairs remote;
    if (!tqStunned::deserializeOffer(answer, remoteLogin, remotePassword, remote, true)) return -1;
    for (const tqStunnedPair& candidate : remote) tqStunned::printPair(candidate);
    if (!ice.addRemoteBindings(remoteLogin, remotePassword, remote)) return -1;
    Logger::Warning(tag, "Step 4 : Negotiating ...\n");
    if (!ice.negotiate()) return -1;
    IStream* stream = ice.getIStream();
    if (stream == nullptr) {
        Logger::Warning(tag, "Failed to get stream from ice\n");
        return kConnectionFailed;
    }
    Logger::Warning(tag, "Connected ICE/Stunned, switching to tunnel\n");
    // The stream keeps the engine alive once the ICE connection is gone.
    stream_ = stream;
    handleStream(stream);
    const int result = waitConnection(timeoutMs);
    // A tunnel that did not come up must not keep the engine and its thread.
    if (result != kConnected) cleanup();
    return result;
}

IProtocolInitiator* RemoteAccessClient::createInitiator() {
    if (type_ == kICE || type_ == kDirect) return new SecureTunnelInitiator(&ownCertificate_, privateKey_.get());
    if (type_ == kRelayed) return new RelayInitiator(DeviceID(), session_);
    Logger::Warning(kRemoteAccessClientTag, "Unknown connection type");
    return nullptr;
}

void RemoteAccessClient::streamAccepted(IStream* stream) {
    Application::PostEvent(this, new Event(kStreamAcceptedEvent, stream));
}

void RemoteAccessClient::streamRejected(IStream* stream) {
    Application::PostEvent(this, new Event(kStreamRejectedEvent, stream));
}

void RemoteAccessClient::event(Event* e) {
    if (e->type() == kStreamRejectedEvent) {
        Logger::Message(kRemoteAccessClientTag, "Event : Stream rejected\n");
        cleanup();
        return;
    }
    if (e->type() == kStreamAcceptedEvent) {
        Logger::Message(kRemoteAccessClientTag, "Event : Stream accepted\n");
        acceptedStream(static_cast<IStream*>(e->userData()));
        return;
    }
    RemoteAccessBase::event(e);
}

void RemoteAccessClient::acceptedStream(IStream* stream) {
    if (type_ == kRelayed) {
        // The relay joined the session: the secure tunnel runs over it now.
        session_ = 0;
        type_ = kDirect;
        handleStream(stream);
        return;
    }
    if (type_ != kICE && type_ != kDirect) {
        Logger::Warning(kRemoteAccessClientTag, "Unknown connection type");
        return;
    }
    auto* wrapper = new RemoteAccessClientStream(this, stream);
    stream_ = wrapper;
    if (thread_ != nullptr) wrapper->moveToThread(thread_);
    tqMuxer* muxer = tqMuxerCreate(16, 61440, 204800);
    if (!muxer->startLinkTx(wrapper)) {
        Logger::Warning(kRemoteAccessClientTag, "Failed to start the muxer");
        wrapper->markClosed();
        muxer->stopLink();
        delete muxer;
        cleanup();
        return;
    }
    {
        MutexLocker l(lock_);
        muxer_ = muxer;
    }
    Logger::Warning(kRemoteAccessClientTag, "Muxer started.");
    KESP_ASSERT(privateKey_);
    privateKey_.reset();
}

int RemoteAccessClient::status() {
    MutexLocker l(lock_);
    if (muxer_ != nullptr) return 2;
    return stream_ == nullptr ? 1 : 0;
}

size_t RemoteAccessClient::mappingCount() {
    MutexLocker l(lock_);
    return mappings_.size();
}

uint16_t RemoteAccessClient::mapRemotePortToLocalPort(uint16_t remotePort, uint16_t localPort) {
    MutexLocker l(lock_);
    if (muxer_ == nullptr) {
        Logger::Warning("RemoteAccessClient", "mapRemotePortToLocalPort called with no connection!");
        return 0;
    }
    auto* server = new LocalToRemoteServer(muxer_, remotePort, thread_);
    const uint16_t bound = server->mapPort(localPort);
    if (bound == 0) {
        delete server;
        return 0;
    }
    mappings_[bound] = server;
    return bound;
}

void RemoteAccessClient::cleanup() {
    lock_.lock();
    // Mapped ports exist only while connected.
    for (auto& [port, server] : mappings_) delete server;
    mappings_.clear();
    tqMuxer* muxer = muxer_;
    muxer_ = nullptr;
    if (muxer != nullptr) {
        if (auto* wrapper = dynamic_cast<RemoteAccessClientStream*>(stream_)) wrapper->markClosed();
        muxer->stopLink();
        delete muxer;
    }
    baseCleanup();
    session_ = 0;
    type_ = kNone;
    lock_.unlock();
    if (Thread* t = Application::CurrentThread()) t->wakeUp();
}

}  // namespace Kesp
