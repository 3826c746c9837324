/*
 * Accepts TCP connections on the transport's I/O thread and hands each one to a callback on a run
 * loop. A ListeningCore, held by the Socket and by pending I/O handlers, carries the state both
 * threads share, under its mutex. Waiting starts once setAddress() has the socket listening and
 * createRunLoopSource() has made a source, in either order. readable() then queues accepted
 * descriptors and signals the source, whose handler takes them off the queue and calls back with
 * the mutex free. invalidate() ends this for good and returns only after the I/O thread has let go
 * of the descriptor.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cerrno>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>

#include "platform/foundation/Activity.h"

#include "platform/foundation/RunLoopSource.h"
#include "platform/net/detail/SocketIO.h"
#include "platform/net/detail/Transport.h"

namespace pf {

namespace detail {

// The posted lambda can capture by reference because the caller stays blocked until set_value().
// Call this with no mutex held that the task takes: each thread would then wait for the other.
void runOnIOAndWait(std::function<void()> task) {
    Transport& transport = Transport::shared();
    // Waiting here on the I/O thread would be waiting for a task that only this thread can run, so
    // it runs inline.
    if (transport.onIOThread()) return task();
    std::promise<void> done;
    auto finished = done.get_future();
    transport.post([&] {
        task();
        done.set_value();
    });
    Activity::Idle idle;
    finished.wait();
}

// What the I/O thread and the loop share. The descriptor object is touched
// on the I/O thread only.
struct ListeningCore : std::enable_shared_from_this<ListeningCore> {
    mutable std::mutex mutex;
    int fd = -1;
    int family = AF_INET;
    unsigned flags = kSocketAutomaticallyReenableReadCallBack | kSocketAutomaticallyReenableAcceptCallBack |
                     kSocketCloseOnInvalidate;
    bool valid = true;
    bool listening = false;
    // True from the moment a wait is posted until one ends without starting another, so two waits
    // are not outstanding together.
    bool armed = false;
    // Taken by the I/O thread, not yet called back. Whoever removes a descriptor from here must
    // close it or hand it on.
    std::deque<int> accepted;
    std::shared_ptr<RunLoopSource> source;
    Socket::AcceptCallback callback;
    std::unique_ptr<boost::asio::posix::stream_descriptor> descriptor;  // I/O thread

    bool reenables() const {
        return (flags & (kSocketAutomaticallyReenableReadCallBack | kSocketAutomaticallyReenableAcceptCallBack)) != 0;
    }

    // Loop or any thread: starts waiting for a connection when there is
    // somewhere to hand it.
    void armLocked() {
        // setAddress() and createRunLoopSource() each supply one of these conditions and then call
        // this with the mutex held; whichever comes second starts the wait.
        if (!valid || !listening || !source || armed) return;
        armed = true;
        Transport::shared().post([self = shared_from_this()] { self->waitOnIO(); });
    }

    void waitOnIO() {
        std::lock_guard lock(mutex);
        // invalidate() may have run between the post and this call, and the descriptor may already
        // be gone.
        if (!valid) return;
        if (!descriptor)
            descriptor = std::make_unique<boost::asio::posix::stream_descriptor>(Transport::shared().io(), fd);
        descriptor->async_wait(
            boost::asio::posix::stream_descriptor::wait_read,
            [self = shared_from_this()](const boost::system::error_code& ec) { self->readable(ec); });
    }

    void readable(const boost::system::error_code& ec) {
        std::shared_ptr<RunLoopSource> toSignal;
        {
            std::lock_guard lock(mutex);
            if (!valid || ec) {
                armed = false;
                return;
            }
            // The listening socket is non-blocking, so an accept with nothing left to take fails
            // at once instead of stalling the I/O thread. Linux does not pass that mode on: the
            // accepted descriptor starts out blocking.
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                accepted.push_back(client);
                toSignal = source;
            }
            // A client that left before its accept (ECONNABORTED) or a
            // spurious wake: wait again. Out of descriptors: wait too, the
            // backlog keeps the connection until one is free.
            if (client < 0 || reenables()) {
                descriptor->async_wait(
                    boost::asio::posix::stream_descriptor::wait_read,
                    [self = shared_from_this()](const boost::system::error_code& e) { self->readable(e); });
            } else {
                armed = false;
            }
        }
        if (toSignal) toSignal->signal();
    }

    // Synchronous, so that the port is free when invalidate returns.
    void closeOnIO(bool closeDescriptor) {
        // The task locks the mutex, usually on another thread, so the caller must not hold it.
        runOnIOAndWait([self = shared_from_this(), closeDescriptor] {
            std::lock_guard lock(self->mutex);
            // No descriptor object exists if no wait ever began, as on a socket that was never
            // given an address; the plain close below covers that case.
            if (self->descriptor) {
                boost::system::error_code ignored;
                self->descriptor->cancel(ignored);
                if (closeDescriptor) {
                    self->descriptor->close(ignored);
                } else {
                    // Gives up ownership without closing. Destroying the object while it still
                    // owned the descriptor would close it.
                    self->descriptor->release();
                }
                self->descriptor.reset();
            } else if (closeDescriptor && self->fd >= 0) {
                ::close(self->fd);
            }
            self->fd = -1;
        });
    }
};

}  // namespace detail

SocketEndpoint SocketEndpoint::loopback(Family family, std::uint16_t port) {
    return SocketEndpoint{family, family == Family::IPv4 ? "127.0.0.1" : "::1", port};
}

Socket::Socket(std::shared_ptr<detail::ListeningCore> core) : core_(std::move(core)) {}

std::shared_ptr<Socket> Socket::createListening(SocketEndpoint::Family family, AcceptCallback callback) {
    const int af = family == SocketEndpoint::Family::IPv4 ? AF_INET : AF_INET6;
    const int fd = ::socket(af, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    if (af == AF_INET6) {
        // The IPv4 socket has the same port: this one takes IPv6 only.
        int one = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    }
    auto core = std::make_shared<detail::ListeningCore>();
    core->fd = fd;
    core->family = af;
    core->callback = std::move(callback);
    return std::shared_ptr<Socket>(new Socket(std::move(core)));
}

Socket::~Socket() {
    invalidate();
}

NativeSocket Socket::nativeHandle() const {
    std::lock_guard lock(core_->mutex);
    // Answers -1 as soon as invalidate() has begun. A caller that clears close-on-invalidate to
    // keep the descriptor must read it before that.
    return core_->valid ? core_->fd : -1;
}

unsigned Socket::flags() const {
    std::lock_guard lock(core_->mutex);
    return core_->flags;
}

// The new flags count when they are next looked at: the re-enable bits after the next accept, the
// close bit in invalidate(). Setting them starts no wait by itself.
void Socket::setFlags(unsigned flags) {
    std::lock_guard lock(core_->mutex);
    core_->flags = flags;
}

// The host must be numeric text: "localhost" gives EINVAL. An endpoint of the other family gives
// EAFNOSUPPORT before its text is looked at.
bool Socket::setAddress(const SocketEndpoint& address) {
    std::lock_guard lock(core_->mutex);
    if (!core_->valid) {
        errno = EBADF;
        return false;
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.family == SocketEndpoint::Family::IPv4) {
        if (core_->family != AF_INET) return errno = EAFNOSUPPORT, false;
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(address.port);
        if (::inet_pton(AF_INET, address.host.c_str(), &in->sin_addr) != 1) return errno = EINVAL, false;
        length = sizeof(sockaddr_in);
    } else {
        if (core_->family != AF_INET6) return errno = EAFNOSUPPORT, false;
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(address.port);
        if (::inet_pton(AF_INET6, address.host.c_str(), &in6->sin6_addr) != 1) return errno = EINVAL, false;
        length = sizeof(sockaddr_in6);
    }
    if (::bind(core_->fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) return false;
    if (::listen(core_->fd, SOMAXCONN) != 0) return false;
    core_->listening = true;
    core_->armLocked();
    return true;
}

namespace {

// Ports are stored in network byte order: the bytes 1F 90 come back as 8080. A family other than
// these two, such as AF_UNIX, gives none.
std::optional<SocketEndpoint> socketAddressFromStorage(const sockaddr_storage& storage) {
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return SocketEndpoint{SocketEndpoint::Family::IPv4, text, ntohs(in->sin_port)};
    }
    if (storage.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        return SocketEndpoint{SocketEndpoint::Family::IPv6, text, ntohs(in6->sin6_port)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<SocketEndpoint> Socket::copyAddress() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->valid) return std::nullopt;
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    // An unbound socket still has an answer here: the wildcard address with port 0.
    if (::getsockname(core_->fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
    return socketAddressFromStorage(storage);
}

std::optional<SocketEndpoint> Socket::peerAddress(NativeSocket handle) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return std::nullopt;
    return socketAddressFromStorage(storage);
}

std::shared_ptr<RunLoopSource> Socket::createRunLoopSource() {
    std::lock_guard lock(core_->mutex);
    if (!core_->source) {
        std::weak_ptr<Socket> weakSelf = weak_from_this();
        std::weak_ptr<detail::ListeningCore> weakCore = core_;
        // The core owns the source and the source owns this handler, so a strong pointer to the
        // core would close a ring that keeps both alive.
        core_->source = RunLoopSource::create([weakSelf, weakCore] {
            auto core = weakCore.lock();
            if (!core) return;
            // One signal can stand for several connections, so the queue is emptied: three clients
            // accepted before the loop wakes give three callbacks in one pass.
            for (;;) {
                int client;
                Socket::AcceptCallback callback;
                {
                    std::lock_guard l(core->mutex);
                    if (core->accepted.empty()) return;
                    client = core->accepted.front();
                    core->accepted.pop_front();
                    // Copied under the lock but called without it, so the callback may use the
                    // Socket, even invalidate it; the queue is then empty and the next turn
                    // returns.
                    if (core->valid) callback = core->callback;
                }
                auto self = weakSelf.lock();
                if (!self || !callback) {
                    ::close(client);
                    continue;
                }
                callback(*self, client);
            }
        });
        core_->armLocked();
    }
    return core_->source;
}

void Socket::invalidate() {
    std::deque<int> pending;
    std::shared_ptr<RunLoopSource> source;
    bool closeDescriptor;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->valid) return;
        // Set before anything is torn down: readable() checks it under the same mutex, so no
        // connection can join the queue after the swap below.
        core_->valid = false;
        pending.swap(core_->accepted);
        source = std::move(core_->source);
        closeDescriptor = (core_->flags & kSocketCloseOnInvalidate) != 0;
        core_->callback = nullptr;
    }
    for (int fd : pending) ::close(fd);
    if (source) source->invalidate();
    // Comes last and unlocked, since the task takes the mutex on the I/O thread.
    core_->closeOnIO(closeDescriptor);
}

bool Socket::isValid() const {
    std::lock_guard lock(core_->mutex);
    return core_->valid;
}

}  // namespace pf
