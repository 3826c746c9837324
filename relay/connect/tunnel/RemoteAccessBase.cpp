#include "relay/connect/tunnel/RemoteAccessBase.h"

#include "relay/connect/tunnel/ConnectionErrorEvent.h"
#include "relay/connect/tunnel/RemoteAccessClientWatcher.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/identity/IMeMyselfAndI.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include <cstdio>

namespace Kesp {

RemoteAccessBase::RemoteAccessBase(const X509Certificate* certificate, Thread* thread) : thread_(thread) {
    if (certificate != nullptr) {
        ownCertificate_ = *certificate;
    } else {
        IMeMyselfAndI* me = IMeMyselfAndI::GetInstance();
        if (me != nullptr) {
            (void)me->myCertificate(ownCertificate_);
            IMeMyselfAndI::FreeInstance(me);
        }
    }
    if (Object::thread() == nullptr && thread != nullptr) moveToThread(thread);
}

RemoteAccessBase::~RemoteAccessBase() {
    baseCleanup();
}

bool RemoteAccessBase::retrievePrivateKey(const RSAKey* key) {
    privateKey_ = std::make_unique<RSAKey>();
    if (key != nullptr) {
        *privateKey_ = *key;
        KESP_ASSERT(privateKey_->isValid());
        return true;
    }
    IMeMyselfAndI* me = IMeMyselfAndI::GetInstance();
    const bool ok = me != nullptr && me->myPrivateKey(*privateKey_) == 0 && privateKey_->isValid();
    if (me != nullptr) IMeMyselfAndI::FreeInstance(me);
    if (!ok) {
        Logger::Warning("RemoteAccessClient", "Can't retrieve private key from MeMyselfAndI!");
        cleanup();
        return false;
    }
    return true;
}

int RemoteAccessBase::waitConnection(uint32_t timeoutMs) {
    RemoteAccessClientWatcher watcher(this);
    if (timeoutMs != 0) watcher.start(timeoutMs);
    while (status() == 0) Application::ProcessEvents(true);
    watcher.stop();
    if (status() == 2) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Connected!\n");
        return kConnected;
    }
    if (watcher.timedOut()) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Timeout!\n");
        return kTimedOut;
    }
    return kConnectionFailed;
}

void RemoteAccessBase::notifyConnectionError(int32_t code) {
    Logger::Message("RemoteClient", "::notifyConnectionError\n");
    if (Object::thread() != nullptr) {
        Logger::Message("RemoteClient", "::create connection down event\n");
        Application::PostEvent(this, new ConnectionErrorEvent(code));
    } else {
        Logger::Message("RemoteClient", "::direct notify call\n");
        connectionError(code);
    }
}

void RemoteAccessBase::event(Event* event) {
    if (event->type() == kConnectionErrorEvent) {
        Logger::Message("RemoteClient", "::Event - connectionError\n");
        connectionError(static_cast<ConnectionErrorEvent*>(event)->code());
        return;
    }
    IServiceClient::event(event);
}

void RemoteAccessBase::connectionError(int32_t code) {
    Logger::Message("RemoteAccessClient", "A network error occured: %d, cleaning up !", code);
    cleanup();
}

void RemoteAccessBase::cleanup() {
    baseCleanup();
}

void RemoteAccessBase::baseCleanup() {
    abandonHandshake();  // before its stream goes
    if (stream_ != nullptr) {
        IStream* stream = stream_;
        stream_ = nullptr;
        stream->close();
        delete stream;
    }
    privateKey_.reset();
}

}  // namespace Kesp
