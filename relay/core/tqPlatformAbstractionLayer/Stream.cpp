#include "relay/core/tqPlatformAbstractionLayer/Stream.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/IOChannelSource.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace Kesp {

namespace {
constexpr const char* kStreamTag = "Stream";
// Readable, error, hang-up, invalid.
constexpr uint16_t kChannelEvents = POLLIN | POLLERR | POLLHUP | POLLNVAL;

ssize_t readNow(int fd, void* buffer, size_t size) {
    // Never block the loop: a readiness report may be stale by the time we read.
    ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
    if (n < 0 && errno == ENOTSOCK) n = ::read(fd, buffer, size);
    return n;
}
}  // namespace

Stream::~Stream() {
    releaseChannel();
}

void Stream::releaseChannel() {
    if (_channelSource == nullptr) return;
    _channelSource->setUserData(nullptr);
    if (channelInLoop()) detachChannel();
    _channelSource->deref();
    _channelSource = nullptr;
}

bool Stream::channelInLoop() const {
    return _channelSource != nullptr && _channelSource->registeredWithLoop() != nullptr;
}

void Stream::attachChannel(Thread* thread) {
    thread->eventLoop()->attachEventSource(_channelSource);
}

void Stream::detachChannel() {
    EventLoop* loop = _channelSource->registeredWithLoop();
    if (loop != nullptr) loop->detachEventSource(_channelSource);
}

void Stream::createChannel(int fd) {
    KESP_ASSERT(_channelSource == NULL);
    Thread* thread = Application::CurrentThread();
    KESP_ASSERT(thread);
    fd_.store(fd);
    _channelSource = new IOChannelSource(fd, kChannelEvents, &Stream::channelCallback, this);
    _channelSource->ref();
    attachChannel(thread);
    thread_ = thread;
    _attached.store(true);
}

int64_t Stream::writeData(const void* data, int64_t length) {
    if (!_attached.load() || closed_.load()) {
        Logger::Warning(kStreamTag, "unable to write data to recently detached stream %p", static_cast<void*>(this));
        return -1;
    }
    if (length < 0) return -1;
    const int fd = fd_.load();
    ssize_t n = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, static_cast<size_t>(length));
    return n < 0 ? -static_cast<int64_t>(errno) : static_cast<int64_t>(n);
}

int64_t Stream::writeVector(const iovec* pieces, int count) {
    if (!_attached.load() || closed_.load()) {
        Logger::Warning(kStreamTag, "unable to write data to recently detached stream %p", static_cast<void*>(this));
        return -1;
    }
    if (count < 0) return -1;
    const int fd = fd_.load();
    msghdr m{};
    m.msg_iov = const_cast<iovec*>(pieces);
    m.msg_iovlen = static_cast<size_t>(count);
    ssize_t n = ::sendmsg(fd, &m, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::writev(fd, pieces, count);
    return n < 0 ? -static_cast<int64_t>(errno) : static_cast<int64_t>(n);
}

void Stream::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    if (buffer == nullptr && size == 0) {
        handler_ = nullptr;
        if (_attached.load()) {
            if (channelInLoop()) detachChannel();
            _attached.store(false);
        }
        return;
    }
    if (closed_.load()) {
        Logger::Warning(kStreamTag, "read requested on closed stream %p", static_cast<void*>(this));
        return;
    }
    if (handler_ != nullptr) {
        Logger::Warning(kStreamTag, "overwriting existing read handler %p with %p, in stream %p",
                        static_cast<void*>(handler_), static_cast<void*>(handler), static_cast<void*>(this));
    }
    if (!channelInLoop()) {
        // Detached, or the loop dropped an idle channel: watch again.
        if (_channelSource != nullptr && thread_ != nullptr) {
            attachChannel(thread_);
            _attached.store(true);
        } else {
            Logger::Warning(kStreamTag, "Cannot rearm");
        }
    }
    handler_ = handler;
    buffer_ = buffer;
    size_ = size;
}

int32_t Stream::close() {
    closed_.store(true);
    if (!_attached.load()) return -1;
    handler_ = nullptr;
    releaseChannel();
    _attached.store(false);
    return 0;
}

void Stream::detachFromCurrentThread() {
    if (!_attached.load()) return;
    if (channelInLoop()) detachChannel();
    thread_ = nullptr;
    _attached.store(false);
}

void Stream::attachToThread(Thread* thread) {
    KESP_ASSERT(!_attached);
    KESP_ASSERT(thread != NULL);
    if (_channelSource != nullptr && !channelInLoop()) attachChannel(thread);
    thread_ = thread;
    _attached.store(true);
}

bool Stream::channelCallback(IOChannelSource* source, uint16_t condition, void* userData) {
    auto* stream = static_cast<Stream*>(userData);
    if (stream == nullptr) {
        Logger::Debug(kStreamTag, "Stream called,  no payload data => corrupted");
        return false;
    }
    if (stream->handler_ == nullptr) {
        // Idle: the loop drops the channel; the next read attaches it again.
        Logger::Debug(kStreamTag, "Stream %p called, but No handler for data!!!", static_cast<void*>(stream));
        return false;
    }
    if ((condition & POLLIN) != 0) {
        KESP_ASSERT(stream->_attached);
        IStreamReadHandler* handler = stream->handler_;
        void* buffer = stream->buffer_;
        const int64_t size = stream->size_;
        stream->handler_ = nullptr;
        const ssize_t n = readNow(source->fd(), buffer, static_cast<size_t>(size));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Nothing was delivered: the read stays pending for the next readiness.
            Logger::Error(kStreamTag, "EAGAIN: No data available :( !");
            stream->handler_ = handler;
            return true;
        }
        if (n < 0) {
            const int e = errno;
            Logger::Debug(kStreamTag, "Sending Error from read %d to handler: %p", e, static_cast<void*>(handler));
            handler->readData(nullptr, -static_cast<int64_t>(e));
        } else {
            handler->readData(n > 0 ? buffer : nullptr, static_cast<int64_t>(n));
        }
        if (source->userData() == nullptr) {
            Logger::Warning(kStreamTag, "Stream %p is DEAD data, channel (%p) will die.", userData,
                            static_cast<void*>(source));
            return true;
        }
        if (stream->handler_ == nullptr) {
            Logger::Warning(kStreamTag,
                            "Stream %p has null handler after read. Probably closed. channel (%p) will die.", userData,
                            static_cast<void*>(source));
            return true;
        }
        if (stream->handler_ != handler) {
            Logger::Warning(kStreamTag, "Stream %p Handler changed itself! Old: %p, new is %p\n", userData,
                            static_cast<void*>(handler), static_cast<void*>(stream->handler_));
        }
        // With data still readable, the next read reports what follows it
        // (data, end or error), so nothing queued behind a hang-up is lost.
        return true;
    }
    IStreamReadHandler* handler = stream->handler_;
    stream->handler_ = nullptr;
    if ((condition & POLLHUP) != 0) {
        Logger::Warning(kStreamTag, "Error, Poll result 'POLLHUP' indicates connection was closed.");
        handler->readData(nullptr, 0);
    } else if ((condition & POLLERR) != 0) {
        Logger::Warning(kStreamTag, "Unknown error! Poll result POLLERR.");
        handler->readData(nullptr, -1);
    } else if ((condition & POLLNVAL) != 0) {
        Logger::Warning(kStreamTag, "Error, Invalid! Poll result POLLNVAL");
        handler->readData(nullptr, -3);
    }
    return true;
}

}  // namespace Kesp
