// The stream side of an exchange: its settings, the reader's end of the body
// chunks, and the events handed to the stream's client. The socket work is in
// HTTPExchange+IO.cpp.

#include "platform/net/detail/HTTPExchange.h"
#include "platform/foundation/detail/Ascii.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/foundation/URL.h"
#include "platform/net/SocketStream.h"
#include "platform/net/detail/Transport.h"

namespace pf::detail {

std::optional<RequestTarget> splitRequestURL(const std::string& text) {
    auto url = URL::URLWithString(text);
    if (!url) return std::nullopt;
    return splitRequestURL(*url);
}

std::optional<RequestTarget> splitRequestURL(const URL& url) {
    if (!url.scheme()) return std::nullopt;
    RequestTarget t;
    t.scheme = detail::asciiLowercase(*url.scheme());
    if (t.scheme != "http" && t.scheme != "https") return std::nullopt;
    auto host = url.host();
    if (!host || host->empty()) return std::nullopt;
    t.host = *host;
    std::uint16_t defaultPort = t.scheme == "https" ? 443 : 80;
    t.port = defaultPort;
    if (auto port = url.port()) {
        if (*port <= 0 || *port > 65535) return std::nullopt;
        t.port = static_cast<std::uint16_t>(*port);
    }
    bool literal6 = t.host.find(':') != std::string::npos;
    t.hostField = literal6 ? "[" + t.host + "]" : t.host;
    if (t.port != defaultPort) t.hostField += ":" + std::to_string(t.port);
    // The fragment stays on this side.
    t.target = url.percentEncodedPath();
    if (t.target.empty() || t.target[0] != '/') t.target.insert(0, "/");
    if (auto query = url.query()) t.target += "?" + *query;
    return t;
}

void HTTPExchange::attach(std::weak_ptr<HTTPReadStream> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

void HTTPExchange::detach() {
    std::unique_lock lock(mutex_);
    owner_.reset();
    callback_ = nullptr;
    target_ = nullptr;
    ++generation_;
    // Announced before the count is read: a hand-over that ends after the
    // read sees the waiter and wakes it under the lock.
    detachWaiters_.fetch_add(1);
    handedOver_.wait(lock, [&] { return handingOver_.load() == 0; });
    detachWaiters_.fetch_sub(1);
}

void HTTPExchange::setPersistent(bool persistent) {
    std::lock_guard lock(mutex_);
    persistent_ = persistent;
}

bool HTTPExchange::persistent() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

void HTTPExchange::setProperty(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNone()) {
        properties_.erase(key);
    } else {
        properties_[key] = std::move(value);
    }
}

Value HTTPExchange::property(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = properties_.find(key);
    return it == properties_.end() ? Value() : it->second;
}

void HTTPExchange::setTLSClientIdentity(std::optional<TLSClientIdentity> identity) {
    std::lock_guard lock(mutex_);
    identity_ = std::move(identity);
}

void HTTPExchange::setProxy(bool socks, std::string host, long port) {
    std::lock_guard lock(mutex_);
    proxySOCKS_ = socks;
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void HTTPExchange::setBodyPipeCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    pipeWanted_ = capacity;
}

bool HTTPExchange::setClient(int mask, HTTPReadStream::ClientCallback callback) {
    std::unique_lock lock(mutex_);
    mask_ = callback ? mask : 0;
    callback_ = std::move(callback);
    ++generation_;
    eventQueued_ = false;
    notifyAndUnlock(lock);
    return true;
}

void HTTPExchange::schedule(HTTPReadStream::EventTarget target) {
    std::unique_lock lock(mutex_);
    target_ = std::move(target);
    ++generation_;
    eventQueued_ = false;
    notifyAndUnlock(lock);
}

void HTTPExchange::unschedule() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    ++generation_;
    eventQueued_ = false;
}

void HTTPExchange::failLocked(ErrorPtr error) {
    if (status_ == StreamStatus::Error) return;
    error_ = std::move(error);
    status_ = StreamStatus::Error;
    readable_.notify_all();
}

void HTTPExchange::close() {
    bool wasRunning;
    bool ioEnded;
    {
        // After a move to the forward output under way: none follows.
        std::lock_guard forwarding(forwardMutex_);
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        forward_.reset();
        forwarded_ = 0;
        wasRunning = status_ != StreamStatus::NotOpen;
        // The I/O side ends before it tells the end: nothing of it is left to stop.
        ioEnded = endOfBody_;
        status_ = StreamStatus::Closed;
        ++generation_;
        callback_ = nullptr;
        target_ = nullptr;
        // The chunk the I/O side is writing into stays until that read ends.
        while (inbound_.size() > (filling_ ? 1u : 0u)) inbound_.pop_front();
        lent_ = {};
        buffered_ = 0;
        // What waits in the pipe goes with it, when the exchange goes.
        piped_ = 0;
        readable_.notify_all();
    }
    if (!wasRunning) return;
    Transport::shared().closeFreeOf(this);
    if (ioEnded) return;
    auto self = shared_from_this();
    Transport::shared().post([self] { self->ioAbort(); });
}

long HTTPExchange::read(std::uint8_t* buffer, std::size_t maxLength) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
        return buffered_ > 0 || endOfBody_ || status_ == StreamStatus::Error || status_ == StreamStatus::Closed ||
               status_ == StreamStatus::NotOpen;
    };
    auto& transport = Transport::shared();
    if (transport.onIOThread()) {
        // The thread that does the socket work cannot wait for it: it does it.
        while (!ready()) {
            lock.unlock();
            transport.runOne();
            lock.lock();
        }
    } else {
        readable_.wait(lock, ready);
    }
    // What came before a failure is read first, as from a socket; then the failure.
    if (status_ == StreamStatus::Error && buffered_ == 0) return -1;
    if (status_ == StreamStatus::Closed || status_ == StreamStatus::NotOpen) return -1;
    lent_ = {};
    std::size_t done = 0;
    while (done < maxLength && !inbound_.empty()) {
        auto& c = inbound_.front();
        std::size_t n = std::min(maxLength - done, c.size - c.offset);
        std::memcpy(buffer + done, c.data.get() + c.offset, n);
        c.offset += n;
        done += n;
        if (c.offset < c.size) break;
        // Drained; the last chunk stays while the I/O side writes into it.
        if (filling_ && inbound_.size() == 1) break;
        inbound_.pop_front();
    }
    // The pipe's bytes come after every chunk's.
    if (done < maxLength && inbound_.empty() && !forward_) done += readPipeLocked(buffer + done, maxLength - done);
    tookLocked(done);
    return static_cast<long>(done);
}

const std::uint8_t* HTTPExchange::getBuffer(std::size_t maxLength, long* length) {
    std::lock_guard lock(mutex_);
    lent_ = {};
    *length = 0;
    if (status_ == StreamStatus::Closed || status_ == StreamStatus::NotOpen) {
        *length = -1;
        return nullptr;
    }
    // Bytes that came before a failure are taken first, as read gives them.
    dropDrainedLocked();
    if (buffered_ == 0 || maxLength == 0) {
        if (status_ == StreamStatus::Error && buffered_ == 0) *length = -1;
        if (buffered_ == 0 && endOfBody_ && status_ == StreamStatus::Open) status_ = StreamStatus::AtEnd;
        return nullptr;
    }
    if (inbound_.empty()) {
        if (forward_) return nullptr;  // the pipe's bytes go to the forward output
        // Out of the pipe into a chunk of its own, lent until the next call.
        const std::size_t n = std::min({maxLength, piped_, kReadChunk});
        lent_.data = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        lent_.capacity = n;
        lent_.size = readPipeLocked(lent_.data.get(), n);
        tookLocked(lent_.size);
        *length = static_cast<long>(lent_.size);
        return lent_.size > 0 ? lent_.data.get() : nullptr;
    }
    auto& c = inbound_.front();
    const std::size_t n = std::min(maxLength, c.size - c.offset);
    const std::uint8_t* bytes = c.data.get() + c.offset;
    c.offset += n;
    // A drained chunk leaves the queue but lives until the reader's next
    // call; the one the I/O side fills stays where it is (it writes after
    // these bytes only).
    if (c.offset == c.size && !(filling_ && inbound_.size() == 1)) {
        lent_ = std::move(c);
        inbound_.pop_front();
    }
    tookLocked(n);
    *length = static_cast<long>(n);
    return bytes;
}

long HTTPExchange::writeBodyTo(SocketOutputStream& output, std::size_t maxLength) {
    std::unique_lock lock(mutex_);
    lent_ = {};
    if (status_ == StreamStatus::Closed || status_ == StreamStatus::NotOpen) return -1;
    dropDrainedLocked();
    if (forwarded_ > 0 && forward_.get() == &output) {
        // Moved there by the I/O side already.
        const std::size_t moved = forwarded_;
        forwarded_ = 0;
        totalRead_ += moved;
        return static_cast<long>(moved);
    }
    if (buffered_ == 0 || maxLength == 0) {
        if (buffered_ == 0 && endOfBody_ && status_ == StreamStatus::Open) status_ = StreamStatus::AtEnd;
        return 0;
    }
    long n;
    if (!inbound_.empty()) {
        auto& c = inbound_.front();
        n = output.write(c.data.get() + c.offset, std::min(maxLength, c.size - c.offset));
        if (n <= 0) return n;
        c.offset += static_cast<std::size_t>(n);
        dropDrainedLocked();
        if (forward_ && inbound_.empty() && piped_ > 0) {
            // The pipe's turn: the I/O side moves it.
            auto self = shared_from_this();
            Transport::shared().post([self] { self->ioForwardAgain(); });
        }
    } else if (forward_) {
        return 0;  // the I/O side moves the pipe's bytes as the output takes them
    } else {
        // The send (into the player's socket, its receive work included on
        // loopback) runs unlocked: the I/O side goes on filling the pipe.
        const int pipe = pipeRead_;
        const std::size_t length = std::min(maxLength, piped_);
        lock.unlock();
        n = output.writeFromPipe(pipe, length);
        lock.lock();
        if (n <= 0) return n;
        // Closed meanwhile: the bytes went out, nothing is counted any more.
        if (status_ == StreamStatus::Closed) return n;
        piped_ -= static_cast<std::size_t>(n);
    }
    tookLocked(static_cast<std::size_t>(n));
    return n;
}

void HTTPExchange::dropDrainedLocked() {
    while (!inbound_.empty() && inbound_.front().offset == inbound_.front().size && !(filling_ && inbound_.size() == 1))
        inbound_.pop_front();
}

std::size_t HTTPExchange::readPipeLocked(std::uint8_t* into, std::size_t n) {
    std::size_t done = 0;
    n = std::min(n, piped_);
    while (done < n) {
        const ssize_t got = ::read(pipeRead_, into + done, n - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the bytes counted are there: nothing else takes them
        }
    }
    piped_ -= done;
    return done;
}

void HTTPExchange::tookLocked(std::size_t n) {
    buffered_ -= n;
    totalRead_ += n;
    if (n == 0 && endOfBody_) status_ = StreamStatus::AtEnd;
    // A full pipe takes more as soon as the reader has taken from it.
    // A pipe forwarded is started again by the I/O side itself.
    if (paused_ && !(forward_ && pipeRead_ >= 0) &&
        (pipeRead_ >= 0 ? n > 0 && piped_ <= pipeCapacity_ / 2 : buffered_ < kLowWater)) {
        paused_ = false;
        auto self = shared_from_this();
        Transport::shared().post([self] { self->ioResume(); });
    }
}

bool HTTPExchange::hasBytesAvailable() const {
    std::lock_guard lock(mutex_);
    return buffered_ > 0 || forwarded_ > 0;
}

void HTTPExchange::forwardBodyTo(std::shared_ptr<SocketOutputStream> output) {
    bool start;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed || !output) return;
        forward_ = std::move(output);
        forwarded_ = 0;
        forwardedSinceTold_ = 0;
        start = piped_ > 0 || paused_;
    }
    if (!start) return;
    auto self = shared_from_this();
    Transport::shared().post([self] { self->ioForwardAgain(); });
}

std::uint64_t HTTPExchange::stopForwarding() {
    std::unique_lock forwarding(forwardMutex_);
    std::unique_lock lock(mutex_);
    if (!forward_) return 0;
    forward_.reset();
    const std::size_t moved = forwarded_;
    forwarded_ = 0;
    totalRead_ += moved;
    // The reader takes the pipe from here: a paused I/O side waits for it.
    if (paused_ && pipeRead_ >= 0 && piped_ <= pipeCapacity_ / 2) {
        paused_ = false;
        auto self = shared_from_this();
        Transport::shared().post([self] { self->ioResume(); });
    }
    // What waits in the pipe is the reader's now: told as bytes that came
    // (with no move under way any more, the target may close the stream).
    forwarding.unlock();
    notifyAndUnlock(lock);
    return moved;
}

std::size_t HTTPExchange::availableByteCount() const {
    std::lock_guard lock(mutex_);
    return buffered_;
}

StreamStatus HTTPExchange::status() const {
    std::lock_guard lock(mutex_);
    if (status_ == StreamStatus::Open && endOfBody_ && buffered_ == 0 && forwarded_ == 0) return StreamStatus::AtEnd;
    return status_;
}

ErrorPtr HTTPExchange::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::shared_ptr<const HTTPMessage> HTTPExchange::responseHeader() const {
    std::lock_guard lock(mutex_);
    return response_;
}

std::uint64_t HTTPExchange::bytesWritten() const {
    std::lock_guard lock(mutex_);
    return bytesWritten_;
}

double HTTPExchange::lastBodyWriteTime() const {
    std::lock_guard lock(mutex_);
    return lastBodyWrite_;
}

bool HTTPExchange::reused() const {
    std::lock_guard lock(mutex_);
    return reused_;
}

bool HTTPExchange::hasPendingEventLocked() const {
    if ((headerPending_ || buffered_ > 0 || forwarded_ > 0) &&
        (mask_ & static_cast<int>(StreamEvent::HasBytesAvailable)))
        return true;
    if (error_ && !errorDelivered_ && (mask_ & static_cast<int>(StreamEvent::ErrorOccurred))) return true;
    if (status_ == StreamStatus::Error) return false;
    if (bodySentPending_ && (mask_ & static_cast<int>(StreamEvent::BodyBytesSent))) return true;
    return endOfBody_ && buffered_ == 0 && forwarded_ == 0 && !endDelivered_ &&
           (mask_ & static_cast<int>(StreamEvent::EndEncountered));
}

void HTTPExchange::notifyAndUnlock(std::unique_lock<std::mutex>& lock) {
    if (eventQueued_ || !callback_ || !target_ || owner_.expired() || !hasPendingEventLocked()) {
        lock.unlock();
        return;
    }
    eventQueued_ = true;
    auto target = target_;
    auto generation = generation_;
    std::weak_ptr<HTTPExchange> weak = weak_from_this();
    // Counted, so that a stream that goes away waits for a hand-over under way.
    handingOver_.fetch_add(1);
    lock.unlock();
    target([weak, generation] {
        if (auto self = weak.lock()) self->deliver(generation);
    });
    // The count drops without the lock, which the target's thread may
    // already hold to deliver; only a detach waiting for it takes the lock.
    if (handingOver_.fetch_sub(1) == 1 && detachWaiters_.load() > 0) {
        std::lock_guard relock(mutex_);
        handedOver_.notify_all();
    }
}

void HTTPExchange::deliver(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    if (generation != generation_) return;
    eventQueued_ = false;
    StreamEvent event;
    // Bytes that arrived before a failure are told before it.
    if ((headerPending_ || buffered_ > 0 || forwarded_ > 0) &&
        (mask_ & static_cast<int>(StreamEvent::HasBytesAvailable))) {
        headerPending_ = false;
        event = StreamEvent::HasBytesAvailable;
    } else if (error_ && !errorDelivered_ && (mask_ & static_cast<int>(StreamEvent::ErrorOccurred))) {
        errorDelivered_ = true;
        event = StreamEvent::ErrorOccurred;
    } else if (status_ != StreamStatus::Error && bodySentPending_ &&
               (mask_ & static_cast<int>(StreamEvent::BodyBytesSent))) {
        bodySentPending_ = false;
        event = StreamEvent::BodyBytesSent;
    } else if (status_ != StreamStatus::Error && endOfBody_ && buffered_ == 0 && forwarded_ == 0 && !endDelivered_ &&
               (mask_ & static_cast<int>(StreamEvent::EndEncountered))) {
        endDelivered_ = true;
        event = StreamEvent::EndEncountered;
    } else {
        return;
    }
    auto callback = callback_;
    // The stream stays alive while its client runs; when the client drops it
    // meanwhile, it goes once the lock is released.
    auto owner = owner_.lock();
    if (!owner) return;
    std::uint64_t readBefore = totalRead_;
    auto keep = shared_from_this();
    lock.unlock();
    callback(*owner, event);
    lock.lock();
    if (generation != generation_ || eventQueued_) {
        lock.unlock();
        return;
    }
    // Bytes left after a read, and an end or error behind them, come as new events.
    bool readSome = totalRead_ != readBefore;
    if ((event == StreamEvent::HasBytesAvailable && readSome) || event != StreamEvent::HasBytesAvailable ||
        (endOfBody_ && buffered_ == 0 && forwarded_ == 0)) {
        notifyAndUnlock(lock);
    }
}

}  // namespace pf::detail
