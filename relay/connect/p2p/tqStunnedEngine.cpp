#include "relay/connect/p2p/tqStunnedEngine.h"

#include "relay/connect/p2p/tqGlobalP2PContext.h"
#include "relay/connect/p2p/tqStunnedMessageRead.h"
#include "relay/connect/p2p/tqStunnedTcp.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace Kesp {

namespace {

int64_t stunNowMs(int64_t startUs) {
    return (monotonicMicroseconds() - startUs) / 1000;
}

}  // namespace

void BindingRefreshTimer::timeout() {
    engine_->traffic_.refreshesPosted += 1;
    Application::PostEvent(engine_, new Event(tqStunnedEngine::kRefreshEvent));
}

const char* tqStunnedEngine::stateName(int32_t state) {
    switch (state) {
        case IDLE:
            return "IDLE";
        case UDP_DONE:
            return "UDP_DONE";
        case TCP_STARTED:
            return "TCP_STARTED";
        case CONNECTED:
            return "CONNECTED";
        case ERROR:
            return "ERROR";
        default:
            return "???";
    }
}

tqStunnedEngine::tqStunnedEngine(bool controlling) : context_(new tqGlobalP2PContext(controlling)) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        Logger::Warning("tqStunnedEngine", "Cannot create pipes");
        setState(ERROR);
    } else {
        setState(IDLE);
    }
}

tqStunnedEngine::~tqStunnedEngine() {
    Logger::Warning("~tqStunnedEngine", "Deleting tqStunned Engine");
    {
        MutexLocker lock(mutex_);
        KESP_ASSERT(refCount_ == 0);
    }
    stop_ = true;
    for (int& fd : pipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    refresh_.reset();
    delete tcp_;
    tcp_ = nullptr;
    socket_ = nullptr;
    delete context_;
    context_ = nullptr;
    Logger::Warning("~tqStunnedEngine", "tqStunned Engine deleted");
}

void tqStunnedEngine::setState(int32_t state) {
    Logger::Warning("setState", "Changing state from %s to %s", stateName(state_.load()), stateName(state));
    state_ = state;
}

bool tqStunnedEngine::addLocalBindings(const std::string& ufrag, const std::string& password,
                                       const listOfStunnedPairs& candidates) {
    return context_->addLocalBindings(ufrag, password, candidates);
}

bool tqStunnedEngine::addRemoteBindings(const std::string& ufrag, const std::string& password,
                                        const listOfStunnedPairs& candidates) {
    return context_->addRemoteBindings(ufrag, password, candidates);
}

bool tqStunnedEngine::negotiate() {
    if (state_ == ERROR) {
        // Without its wake-up channel the engine cannot run.
        Logger::Warning("negotiate", "Engine in error state\n");
        return false;
    }
    if (!context_->negotiateUdpPair(selectedPair_)) {
        Logger::Warning("negotiate", "Failed to find a working UDP pair\n");
        return false;
    }
    switchToTcp(selectedPair_);
    if (!syncStart(kThreadStartMs)) {
        Logger::Warning("negotiate", "Cannot start engine thread\n");
        return false;
    }
    endCondition_.lock();
    running_ = true;
    endCondition_.unlock();
    setState(TCP_STARTED);
    // Its events (refresh, kick) run on the engine thread from now on.
    Object::moveToThread(this);
    if (!tcp_->connect(kConnectMs)) {
        setState(ERROR);
        Logger::Warning("negotiate", "PseudoTcp connection failed\n");
        return false;
    }
    setState(CONNECTED);
    Logger::Warning("negotiate", "Connected!");
    return true;
}

bool tqStunnedEngine::switchToTcp(tqUdpBindingPair* pair) {
    socket_ = pair->localBinding->socket;
    setJoinable(true);
    remoteAddress_ = pair->remoteBinding->candidate.publicAddress;
    remotePort_ = pair->remoteBinding->candidate.publicPort;
    localAddress_ = pair->localBinding->candidate.localAddress;
    localPort_ = pair->localBinding->candidate.localPort;
    Logger::Warning("switchToTcp", "Starting engine with connection [local]%s:%d <-> [remote]%s:%d\n",
                    localAddress_.toString().c_str(), localPort_, remoteAddress_.toString().c_str(), remotePort_);
    tcp_ = new tqStunnedTcp(socket_, remoteAddress_, static_cast<uint16_t>(remotePort_), this);
    return true;
}

void tqStunnedEngine::catchUpClock(int64_t& nextTickMs, const int64_t& startUs) {
    int64_t now = stunNowMs(startUs);
    while (now >= nextTickMs) {
        Application::ProcessEvents(false);
        tcp_->clockTick();
        nextTickMs = now + kTickMs;
        now = stunNowMs(startUs);
    }
}

void tqStunnedEngine::run() {
    signalStarted();
    const int64_t startUs = monotonicMicroseconds();
    refresh_ = std::make_unique<BindingRefreshTimer>(this);
    refresh_->start(kRefreshMs, Application::MainApplicationThread());
    // A loop already waiting would not see the new timer before its next wake-up.
    Application::MainApplicationThread()->wakeUp();
    int64_t nextTick = kTickMs;
    while (!stop_) {
        const int fd = socket_ != nullptr ? socket_->fd() : -1;
        if (fd == -1) {
            Logger::Warning("run", "Engine : Socket no longer working");
            break;
        }
        pollfd watched[2] = {{fd, POLLIN, 0}, {pipe_[0], POLLIN, 0}};
        const nfds_t count = pipe_[0] >= 0 ? 2 : 1;
        catchUpClock(nextTick, startUs);
        const int64_t wait = nextTick - stunNowMs(startUs);
        KESP_ASSERT(wait < 10000);
        const int ready = ::poll(watched, count, wait < 0 ? 0 : static_cast<int>(wait));
        if (ready < 0 && errno != EINTR) {
            Logger::Warning("run", "Engine : Bad select");
            break;
        }
        catchUpClock(nextTick, startUs);
        if (ready <= 0) continue;
        if (count == 2 && (watched[1].revents & POLLIN)) {
            char byte;
            (void)::read(pipe_[0], &byte, 1);
            Application::ProcessEvents(false);
            tcp_->clockTick();
        }
        if (watched[0].revents & (POLLIN | POLLERR)) processIncomingData();
        if (watched[0].revents & POLLNVAL) {
            Logger::Warning("run", "Engine : Socket no longer working");
            break;
        }
    }
    refresh_->stop();
    Logger::Warning("run", "Exiting dedicated Stun engine");
    endCondition_.lock();
    running_ = false;
    endCondition_.broadcast();
    endCondition_.unlock();
    exec();
}

bool tqStunnedEngine::processIncomingData() {
    tcp_->startInjectData();
    uint8_t buffer[kReceiveBuffer];
    for (;;) {
        HostAddress source;
        uint16_t port = 0;
        const ssize_t n = socket_->recvfrom(buffer, sizeof buffer, &source, &port);
        if (n < 0) break;
        if (source != remoteAddress_) {
            Logger::Warning("processIncomingData", "Data coming from wrong host (%s , %s expected)\n",
                            source.toString().c_str(), remoteAddress_.toString().c_str());
            break;
        }
        if (port != remotePort_) {
            Logger::Warning("processIncomingData", "Data coming from wrong port (%d expected %d)\n", port, remotePort_);
            break;
        }
        tqDynaByteBuffer datagram(buffer, static_cast<int>(n));
        const int kind = n >= kSmallestStun ? tqStunnedMessageRead::peekMessageType(datagram) : 0;
        if (kind == 1) {
            if (context_->processOneMessage(datagram, selectedPair_->localBinding, source, port))
                traffic_.checksAnswered += 1;
        } else if (kind == 2) {
            traffic_.repliesDropped += 1;
        } else {
            tcp_->injectData(buffer, static_cast<int>(n));
            traffic_.injected += 1;
            traffic_.lastInjectedSize = static_cast<int>(n);
        }
    }
    tcp_->endInjectData();
    return true;
}

void tqStunnedEngine::event(Event* e) {
    if (e->type() == kKickEvent) {
        if (tcp_ != nullptr) {
            Logger::Warning("event", "Seems data pump is stuck, kicking it\n");
            tcp_->OnTcpReadable(nullptr);
            tcp_->endInjectData();
        }
        return;
    }
    if (e->type() == kRefreshEvent) {
        Logger::Warning("event", "Binding refresh event\n");
        if (selectedPair_ != nullptr) {
            context_->nextState(*selectedPair_);
            traffic_.refreshes += 1;
        }
        return;
    }
    Object::event(e);
}

tqStreamWrapper* tqStunnedEngine::getIStream() {
    if (state_ != CONNECTED) {
        Logger::Warning("getIStream", "getIStream called while not connected");
        return nullptr;
    }
    KESP_ASSERT(tcp_ != nullptr);
    return new tqStreamWrapper(this, tcp_);
}

int32_t tqStunnedEngine::refCount() {
    MutexLocker lock(mutex_);
    return refCount_;
}

bool tqStunnedEngine::incRef() {
    MutexLocker lock(mutex_);
    ++refCount_;
    return true;
}

bool tqStunnedEngine::decRef() {
    mutex_.lock();
    if (--refCount_ > 0) {
        mutex_.unlock();
        return true;
    }
    if (runState() == NOT_STARTED) {
        // No thread ever ran: nothing to wait for.
        mutex_.unlock();
        delete this;
        return true;
    }
    Logger::Warning("stop", "Engine stop request\n");
    stop_ = true;
    setState(ERROR);
    endCondition_.lock();
    while (running_) endCondition_.wait();
    endCondition_.unlock();
    mutex_.unlock();
    Application::AddToThreadGarbageCollector(this);
    return true;
}

tqStreamWrapper::tqStreamWrapper(tqStunnedEngine* engine, tqStunnedTcp* stream) : engine_(engine), stream_(stream) {
    engine_->incRef();
}

tqStreamWrapper::~tqStreamWrapper() {
    stream_ = nullptr;
    engine_->decRef();
}

int64_t tqStreamWrapper::writeData(const void* data, int64_t length) {
    return stream_->writeData(data, length);
}

void tqStreamWrapper::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    stream_->asyncReadData(buffer, size, handler);
}

int32_t tqStreamWrapper::close() {
    return stream_->close();
}

void tqStreamWrapper::moveToThread(Thread* thread) {
    stream_->moveToThread(thread);
}

void tqStreamWrapper::detachFromCurrentThread() {
    stream_->detachFromCurrentThread();
}

void tqStreamWrapper::attachToThread(Thread* thread) {
    stream_->attachToThread(thread);
}

}  // namespace Kesp
