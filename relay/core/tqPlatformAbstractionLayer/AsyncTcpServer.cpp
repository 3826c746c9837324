#include "relay/core/tqPlatformAbstractionLayer/AsyncTcpServer.h"

#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"

#include <algorithm>
#include <cerrno>

namespace Kesp {

namespace {
constexpr const char* kAsyncTcpServerTag = "ASyncTcpServer";

// Failures that say nothing about the next accept: a client that left
// before it was taken, or a readiness another taker consumed.
bool isTransient(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED;
}
}  // namespace

const EventSourceFuncs AsyncTcpServer::AsyncTcpServerFuncsSet = {&AsyncTcpServer::prepare, &AsyncTcpServer::check,
                                                                 &AsyncTcpServer::dispatch};

AsyncTcpServer::AsyncTcpServer(int family) : TcpServer(family) {
    if (fd_ >= 0) setSocketNonBlocking(true);
    impl_ = new AsyncTcpServerImpl();
    impl_->parent = this;
    impl_->pollfd.fd = fd_;
    impl_->pollfd.events = POLLIN;
    _token = new EventSource(&AsyncTcpServerFuncsSet, impl_, &AsyncTcpServer::freeData);
    _token->ref();
    _token->addPoll(&impl_->pollfd);
}

AsyncTcpServer::~AsyncTcpServer() {
    Logger::Debug(kAsyncTcpServerTag, "Server %p (token=%p) is being deleted", static_cast<void*>(this),
                  static_cast<void*>(_token));
    Logger::Debug(kAsyncTcpServerTag, "Server %p (token=%p) is being preDestroy", static_cast<void*>(this),
                  static_cast<void*>(_token));
    {
        MutexLocker lock(impl_->mutex);
        if (impl_->armed) {
            EventLoop* loop = _token->registeredWithLoop();
            if (loop != nullptr) loop->detachEventSource(_token);
            impl_->armed = false;
        }
        impl_->parent = nullptr;
    }
    EventSource* token = _token;
    _token = nullptr;
    token->deref();  // frees impl_ with it, unless a dispatch still holds the source
    close();
}

void AsyncTcpServer::freeData(EventSource* source) {
    delete static_cast<AsyncTcpServerImpl*>(source->userData());
}

void AsyncTcpServer::asyncAccept(Thread* thread) {
    KESP_ASSERT(thread);
    KESP_ASSERT(_token != NULL);
    Logger::Debug(kAsyncTcpServerTag,
                  "Server %p alive, waiting for connection on fd=%d, data ptr %p, src %p, thread %p",
                  static_cast<void*>(this), fd_, static_cast<void*>(impl_), static_cast<void*>(_token),
                  static_cast<void*>(thread));
    MutexLocker lock(impl_->mutex);
    impl_->armed = true;
    if (_token->registeredWithLoop() == nullptr) thread->eventLoop()->attachEventSource(_token);
}

void AsyncTcpServer::reArm(Thread* thread) {
    asyncAccept(thread);
}

bool AsyncTcpServer::isArmed() {
    MutexLocker lock(impl_->mutex);
    return impl_->armed;
}

int AsyncTcpServer::failedAccepts() {
    MutexLocker lock(impl_->mutex);
    return impl_->failures;
}

bool AsyncTcpServer::prepare(EventSource* source, int32_t* timeout) {
    auto* sourceData = static_cast<AsyncTcpServerImpl*>(source->userData());
    *timeout = -1;
    if (sourceData == nullptr) return false;
    KESP_ASSERT(sourceData->pollfd.fd >= 0);
    sourceData->pollfd.revents = 0;
    MutexLocker lock(sourceData->mutex);
    const int64_t wait = sourceData->resumeAtUs - monotonicMicroseconds();
    if (wait > 0) {
        // Not polled until the back-off ends; the loop wakes for it.
        sourceData->pollfd.events = 0;
        *timeout = static_cast<int32_t>(std::max<int64_t>(1, (wait + 999) / 1000));
        return false;
    }
    sourceData->pollfd.events = POLLIN;
    return false;
}

bool AsyncTcpServer::check(EventSource* source) {
    auto* sourceData = static_cast<AsyncTcpServerImpl*>(source->userData());
    if (sourceData == nullptr || (sourceData->pollfd.revents & POLLIN) == 0) return false;
    Logger::Debug(kAsyncTcpServerTag, "Server %p has data to read on fd=%d", static_cast<void*>(sourceData->parent),
                  sourceData->pollfd.fd);
    return true;
}

bool AsyncTcpServer::dispatch(EventSource* source, void* userData) {
    auto* sourceData = static_cast<AsyncTcpServerImpl*>(userData);
    if (sourceData == nullptr) return false;
    MutexLocker lock(sourceData->mutex);
    AsyncTcpServer* parent = sourceData->parent;
    if (parent == nullptr || !sourceData->armed) return true;
    if (sourceData->pollfd.events != POLLIN) {
        Logger::Debug(kAsyncTcpServerTag, "Server %p dispatch1 _events_ 0x%x corrupted!", static_cast<void*>(parent),
                      static_cast<unsigned>(sourceData->pollfd.events));
    }
    if ((sourceData->pollfd.revents & 0xFFFF) >= 512) {
        Logger::Debug(kAsyncTcpServerTag, "Server %p dispatch2 _revents_ 0x%x corrupted!", static_cast<void*>(parent),
                      static_cast<unsigned>(sourceData->pollfd.revents));
    }
    TcpStream* stream = parent->acceptStream();
    if (stream == nullptr) {
        const int error = errno;
        if (isTransient(error)) return true;
        ++sourceData->failures;
        sourceData->backoffMs =
            sourceData->backoffMs == 0 ? kFirstBackoffMs : std::min(kMaxBackoffMs, sourceData->backoffMs * 2);
        sourceData->resumeAtUs = monotonicMicroseconds() + int64_t(sourceData->backoffMs) * 1000;
        Logger::Error(kAsyncTcpServerTag, "server %p acceptStream() gave null result, errno=%d, events=0x%x Recvd=0x%x",
                      static_cast<void*>(parent), error, static_cast<unsigned>(sourceData->pollfd.events),
                      static_cast<unsigned>(sourceData->pollfd.revents));
        Logger::Error(kAsyncTcpServerTag, "  retrying in %d ms", sourceData->backoffMs);
        return true;
    }
    sourceData->failures = 0;
    sourceData->backoffMs = 0;
    Logger::Debug(kAsyncTcpServerTag, "Server %p accepted OK on fd=%d Inst , data ptr %p, src %p",
                  static_cast<void*>(parent), sourceData->pollfd.fd, static_cast<void*>(sourceData),
                  static_cast<void*>(source));
    EventLoop* loop = source->registeredWithLoop();
    if (loop != nullptr) loop->detachEventSource(source);
    sourceData->armed = false;
    parent->streamAccepted(stream);
    return true;
}

}  // namespace Kesp
