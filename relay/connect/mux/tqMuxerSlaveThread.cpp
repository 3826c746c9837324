#include "relay/connect/mux/tqMuxerSlaveThread.h"

#include "relay/connect/mux/tqMuxerImp.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Kesp {

namespace {
// How long a local connection may refuse link bytes before the stream ends.
constexpr int kLocalWriteBudgetMs = 1000;
}  // namespace

tqMuxerSlaveThread::tqMuxerSlaveThread(tqMuxerImp* engine, tqSlaveType type, uint32_t id)
    : engine_(engine), type_(type), id_(id) {}

tqMuxerSlaveThread::~tqMuxerSlaveThread() {
    // A disconnect request queued after the slave left the list never went out.
    for (muxerPacket* p : queue) engine_->pool().put(p);
}

void tqMuxerSlaveThread::ref() {
    refs_.fetch_add(1);
}

void tqMuxerSlaveThread::deref() {
    if (refs_.fetch_sub(1) == 1) engine_->deleteLater(this);
}

void tqMuxerSlaveThread::piecesFromMuxer(const iovec* pieces, int count) {
    for (int i = 0; i < count; ++i)
        dataFromMuxer(static_cast<int>(pieces[i].iov_len), static_cast<const uint8_t*>(pieces[i].iov_base));
}

void tqMuxerSlaveThread::sendSlaveDownEvent(bool flush) {
    if (downSent_.exchange(true)) return;
    if (flush) engine_->flushSlaveQueue(this);
    engine_->sendDisconnectFromSlave(this);
}

// ---- socket pipe ----

tqMuxerSlaveThread_asSocketPipe::tqMuxerSlaveThread_asSocketPipe(tqMuxerImp* engine, Stream* local, uint32_t id)
    : tqMuxerSlaveThread(engine, kSlaveSocketPipe, id), local_(local) {}

tqMuxerSlaveThread_asSocketPipe::~tqMuxerSlaveThread_asSocketPipe() {
    delete local_;
    if (packet_ != nullptr) engine_->pool().put(packet_);
}

void tqMuxerSlaveThread_asSocketPipe::startSlave() {
    queueSlot = slot();
    setJoinable(true);
    if (!start()) {
        Logger::Warning("slavePipe", "Cannot start the thread of slot %d", slot());
        goToError();
        sendSlaveDownEvent(true);
        return;
    }
    started_.store(true);
    // Link bytes may come at once: the local stream must be on its loop first.
    startCond_.lock();
    while (!attached_) startCond_.wait();
    startCond_.unlock();
}

void tqMuxerSlaveThread_asSocketPipe::run() {
    // Link bytes are written without blocking, so a local reader that takes
    // nothing runs out its write budget instead of holding the receive thread;
    // the receive thread may write as soon as the stream is attached.
    if (auto* tcp = dynamic_cast<TcpStream*>(local_); tcp != nullptr && tcp->socket() != nullptr)
        (void)tcp->socket()->setSocketNonBlocking(true);
    local_->attachToThread(this);
    startCond_.lock();
    attached_ = true;
    startCond_.broadcast();
    startCond_.unlock();
    initiateDataPump();
    if (slaveState() == kRunning) exec();
    local_->asyncReadData(nullptr, 0, nullptr);
    local_->close();
    setSlaveState(kStopped);
}

void tqMuxerSlaveThread_asSocketPipe::initiateDataPump() {
    while (slaveState() == kRunning && !stopping_.load()) {
        if (packet_ == nullptr) packet_ = engine_->pool().getLowPrioTimeout(2000, &stopping_);
        if (packet_ == nullptr) continue;
        local_->asyncReadData(packet_->data + PKT_HEADER_SIZE, engine_->layout().maxPayload(), this);
        return;
    }
}

void tqMuxerSlaveThread_asSocketPipe::readData(void* data, int64_t length) {
    if (data != nullptr && length >= 1 && packet_ != nullptr) {
        muxerPacket* p = packet_;
        packet_ = nullptr;
        if (!engine_->addPacketToQueue(p, static_cast<int>(length), this)) engine_->pool().put(p);
        initiateDataPump();
        return;
    }
    Logger::Warning("slavePipe", "slave thread socket Pipe received an error\n");
    if (slaveState() == kRunning) {
        goToError();
        sendSlaveDownEvent(false);
    } else {
        for (int i = 0; i < 3; ++i) Logger::Warning("slavePipe", "Already shutting down, ignore error");
    }
}

void tqMuxerSlaveThread_asSocketPipe::goToError() {
    setSlaveState(kStopping);
    stopping_.store(true);
    Logger::Info("Muxer", "socketPipe signaling we are going down, stopping thread");
    stop();
    wakeUp();
}

void tqMuxerSlaveThread_asSocketPipe::dataFromMuxer(int count, const uint8_t* bytes) {
    const iovec piece{const_cast<uint8_t*>(bytes), static_cast<size_t>(std::max(count, 0))};
    piecesFromMuxer(&piece, 1);
}

void tqMuxerSlaveThread_asSocketPipe::piecesFromMuxer(const iovec* pieces, int count) {
    if (local_ == nullptr || count <= 0 || slaveState() != kRunning) return;
    iovec batch[kWriteBatch];
    int i = 0;
    while (i < count && slaveState() == kRunning) {
        int n = 0;
        for (; i < count && n < kWriteBatch; ++i)
            if (pieces[i].iov_len > 0) batch[n++] = pieces[i];
        if (!writeLocal(batch, n)) return;
    }
}

bool tqMuxerSlaveThread_asSocketPipe::writeLocal(iovec* pieces, int count) {
    auto* tcp = dynamic_cast<TcpStream*>(local_);
    const int fd = tcp != nullptr && tcp->socket() != nullptr ? tcp->socket()->fd() : -1;
    int first = 0;
    int budget = kLocalWriteBudgetMs;
    while (first < count && slaveState() == kRunning) {
        // Several frames' payloads in one system call.
        const int64_t n = tcp != nullptr
                              ? tcp->writeVector(pieces + first, count - first)
                              : local_->writeData(pieces[first].iov_base, static_cast<int64_t>(pieces[first].iov_len));
        if (n > 0) {
            auto done = static_cast<size_t>(n);
            while (first < count && done >= pieces[first].iov_len) {
                done -= pieces[first].iov_len;
                ++first;
                budget = kLocalWriteBudgetMs;  // every frame has a budget of its own
            }
            if (done > 0) {
                pieces[first].iov_base = static_cast<uint8_t*>(pieces[first].iov_base) + done;
                pieces[first].iov_len -= done;
            }
            continue;
        }
        if ((n == -1 || n == -EAGAIN || n == -EWOULDBLOCK) && budget > 0 && fd >= 0) {
            // Wait for room rather than spin; the whole frame shares one budget.
            const int64_t before = TimeSource::current().nowMicroseconds();
            pollfd p{fd, POLLOUT, 0};
            (void)::poll(&p, 1, std::min(budget, 100));
            const int64_t spent = (TimeSource::current().nowMicroseconds() - before) / 1000;
            budget -= static_cast<int>(std::max<int64_t>(spent, 1));
            continue;
        }
        if (n == -1 || n == -EAGAIN || n == -EWOULDBLOCK) {
            for (int k = 0; k < 5; ++k)
                Logger::Warning("slavePipe", "Data are not consumed fast enough, goodbye sucker");
        }
        goToError();
        sendSlaveDownEvent(true);
        return false;
    }
    return true;
}

void tqMuxerSlaveThread_asSocketPipe::linkDown() {
    setSlaveState(kStopping);
    stopping_.store(true);
    engine_->pool().poke();
    if (started_.load()) {
        stop();
        wakeUp();
    }
}

void tqMuxerSlaveThread_asSocketPipe::destroySlave() {
    stopping_.store(true);
    engine_->pool().poke();
    if (started_.load()) {
        stop();
        wakeUp();
        join();
    } else if (local_ != nullptr) {
        local_->close();
    }
    setSlaveState(kStopped);
}

// ---- stream slave ----

muxerThreadIStream::~muxerThreadIStream() {
    close();
}

int64_t muxerThreadIStream::writeData(const void* data, int64_t length) {
    MutexLocker l(mutex_);
    if (slave_ == nullptr) return -1;
    return slave_->write(data, length);
}

void muxerThreadIStream::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    tqMuxerSlaveThread_asIStream* s;
    {
        MutexLocker l(mutex_);
        s = slave_;
    }
    if (s == nullptr) {
        if (handler != nullptr && buffer != nullptr) handler->readData(nullptr, -1);
        return;
    }
    s->wrAsyncReadData(buffer, size, handler);
}

int32_t muxerThreadIStream::close() {
    tqMuxerSlaveThread_asIStream* s;
    {
        MutexLocker l(mutex_);
        s = slave_;
        slave_ = nullptr;
    }
    if (s != nullptr) {
        s->sendSlaveDownEvent(false);
        s->detachStream();
    }
    return 0;
}

void muxerThreadIStream::moveToThread(Thread*) {
    Logger::Warning("muxerThreadIStream", "Can't move a muxed stream to another thread !");
}

tqMuxerSlaveThread_asIStream::tqMuxerSlaveThread_asIStream(tqMuxerImp* engine, uint32_t id)
    : tqMuxerSlaveThread(engine, kSlaveStream, id) {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Spawning tqMuxerSlaveThread_asIStream for id=%u, %p\n", id,
                          static_cast<void*>(this));
}

tqMuxerSlaveThread_asIStream::~tqMuxerSlaveThread_asIStream() {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Destroying tqMuxerSlaveThread_asIStream id=%u,slot =%d, %p\n",
                          id(), slot(), static_cast<void*>(this));
}

muxerThreadIStream* tqMuxerSlaveThread_asIStream::startIStream() {
    MutexLocker l(mutex_);
    stream_ = new muxerThreadIStream(this);
    handedOut_ = true;
    ref();
    return stream_;
}

int64_t tqMuxerSlaveThread_asIStream::write(const void* data, int64_t length) {
    if (length <= 0) return 0;
    if (slaveState() != kRunning) return -1;
    return engine_->sendPacketToMuxer(this, static_cast<const uint8_t*>(data), length) ? length : 0;
}

void tqMuxerSlaveThread_asIStream::detachStream() {
    {
        MutexLocker l(mutex_);
        if (stream_ == nullptr) return;
        stream_ = nullptr;
        pendingHandler_ = nullptr;
    }
    deref();
}

void tqMuxerSlaveThread_asIStream::deliverLocked(const uint8_t* bytes, int count) {
    while (count > 0 && pendingHandler_ != nullptr) {
        IStreamReadHandler* h = pendingHandler_;
        const int piece = static_cast<int>(std::min<int64_t>(count, pendingLength_));
        std::memcpy(pendingBuffer_, bytes, static_cast<size_t>(piece));
        void* buffer = pendingBuffer_;
        pendingHandler_ = nullptr;
        pendingBuffer_ = nullptr;
        pendingLength_ = 0;
        bytes += piece;
        count -= piece;
        h->readData(buffer, piece);  // may re-arm
    }
    if (count > 0) {
        // No read waiting: keep the rest, in order, up to the prebuffer's size.
        if (prebuffered_ + count > kPrebufferSize) {
            Logger::Warning("IStream", "Prebuffer overflow\n");
            setSlaveState(kStopping);
            sendSlaveDownEvent(true);
            return;
        }
        std::memcpy(prebuffer_ + prebuffered_, bytes, static_cast<size_t>(count));
        prebuffered_ += count;
    }
}

void tqMuxerSlaveThread_asIStream::failPendingLocked() {
    IStreamReadHandler* h = pendingHandler_;
    pendingHandler_ = nullptr;
    pendingBuffer_ = nullptr;
    pendingLength_ = 0;
    if (h != nullptr) h->readData(nullptr, -1);
}

void tqMuxerSlaveThread_asIStream::wrAsyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    MutexLocker l(mutex_);
    if (buffer == nullptr || size <= 0 || handler == nullptr) {
        pendingHandler_ = nullptr;
        pendingBuffer_ = nullptr;
        pendingLength_ = 0;
        return;
    }
    pendingHandler_ = handler;
    pendingBuffer_ = buffer;
    pendingLength_ = size;
    readRequested_ = true;
    if (prebuffered_ > 0) {
        // Held bytes first, for every read until they are gone.
        const int piece = static_cast<int>(std::min<int64_t>(prebuffered_, size));
        std::memcpy(buffer, prebuffer_, static_cast<size_t>(piece));
        std::memmove(prebuffer_, prebuffer_ + piece, static_cast<size_t>(prebuffered_ - piece));
        prebuffered_ -= piece;
        pendingHandler_ = nullptr;
        pendingBuffer_ = nullptr;
        pendingLength_ = 0;
        handler->readData(buffer, piece);
        return;
    }
    if (slaveState() != kRunning) failPendingLocked();
}

void tqMuxerSlaveThread_asIStream::dataFromMuxer(int count, const uint8_t* bytes) {
    MutexLocker l(mutex_);
    // Bytes may follow the reply before the opener holds the stream: keep them.
    if (slaveState() != kRunning || (handedOut_ && stream_ == nullptr)) return;
    if (count <= 0) {
        setSlaveState(kStopping);
        failPendingLocked();
        return;
    }
    deliverLocked(bytes, count);
}

void tqMuxerSlaveThread_asIStream::linkDown() {
    bool hadStream = false;
    {
        MutexLocker l(mutex_);
        setSlaveState(kStopping);
        failPendingLocked();
        if (stream_ != nullptr) {
            // Slave before stream: the only place both are held.
            MutexLocker sl(stream_->mutex_);
            stream_->slave_ = nullptr;
            stream_ = nullptr;
            hadStream = true;
        }
    }
    if (hadStream) deref();
}

void tqMuxerSlaveThread_asIStream::destroySlave() {
    setSlaveState(kStopped);
}

}  // namespace Kesp
