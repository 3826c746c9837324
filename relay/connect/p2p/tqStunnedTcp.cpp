#include "relay/connect/p2p/tqStunnedTcp.h"

#include "relay/connect/p2p/stunnedTrampoline.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace Kesp {

tqStunnedTcp::tqStunnedTcp(UdpSocket* socket, const HostAddress& peerAddress, uint16_t peerPort, Object* owner)
    : socket_(socket), peerAddress_(peerAddress), peerPort_(peerPort), owner_(owner) {
    stopwatch_.start();
    trampoline_ = new stunnedTrampoline(this);
    MutexLocker lock(socketMutex_);
    tcp_ = instantiatePseudoTcp(this);
    tcp_->SetOption(IPseudoTcp::OPT_NODELAY, 1);
    tcp_->SetOption(IPseudoTcp::OPT_ACKDELAY, 0);
    tcp_->SetOption(IPseudoTcp::OPT_RCVBUF, kReceiveBuffer);
    tcp_->SetOption(IPseudoTcp::OPT_SNDBUF, kSendBuffer);
    // Segments sized for one datagram of an Ethernet path: the engine reads
    // datagrams into 2000 bytes, and a larger one would arrive cut short.
    tcp_->NotifyMTU(kPathMtu);
    tcp_->Connect();
}

tqStunnedTcp::~tqStunnedTcp() {
    shutDownProtocol();
    if (socket_ != nullptr) socket_->close();
    owner_ = nullptr;
    trampoline_->forget();
    trampoline_->destroy();
}

void tqStunnedTcp::shutDownProtocol() {
    {
        MutexLocker socketLock(socketMutex_);
        MutexLocker stateLock(stateMutex_);
        if (tcp_ != nullptr) {
            tcp_->Close(true);
            delete tcp_;
            tcp_ = nullptr;
        }
        state_ = Closed;
    }
    // No writer stays blocked on a stream that is gone.
    wakeWriters();
}

void tqStunnedTcp::wakeWriters() {
    writeCond_.lock();
    ++writeGeneration_;
    writeCond_.broadcast();
    writeCond_.unlock();
}

bool tqStunnedTcp::connect(int32_t milliseconds) {
    const int64_t deadline = monotonicMicroseconds() + static_cast<int64_t>(milliseconds) * 1000;
    openCond_.lock();
    // A wake-up alone proves nothing: wait on the state until the deadline.
    while (state_ != Connected) {
        const int64_t left = (deadline - monotonicMicroseconds() + 999) / 1000;
        if (left <= 0) break;
        openCond_.timedWait(static_cast<int32_t>(left > INT32_MAX ? INT32_MAX : left));
    }
    openCond_.unlock();
    if (state_ != Connected) {
        Logger::Warning("connect", "PseudoTCP Connect failed\n");
        return false;
    }
    return true;
}

void tqStunnedTcp::OnTcpOpen(IPseudoTcp*) {
    Logger::Warning("OnTcpOpen", "PseudoTCP open\n");
    {
        MutexLocker lock(stateMutex_);
        if (state_ == Connecting) state_ = Connected;
    }
    openCond_.lock();
    openCond_.broadcast();
    openCond_.unlock();
}

void tqStunnedTcp::startInjectData() {
    readable_ = false;
}

int tqStunnedTcp::injectData(const uint8_t* bytes, int count) {
    if (state_ == Closed) {
        Logger::Warning("injectData", "PseudoTCP Not sending data to pseudotcp in error state");
        return 0;
    }
    MutexLocker lock(socketMutex_);
    if (tcp_ == nullptr || count < 0) return 0;
    return tcp_->NotifyPacket(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)) ? 1 : 0;
}

void tqStunnedTcp::OnTcpReadable(IPseudoTcp*) {
    readable_ = true;
}

void tqStunnedTcp::endInjectData() {
    if (readable_) dispatchIncomingData();
}

void tqStunnedTcp::dispatchIncomingData() {
    for (;;) {
        IStreamReadHandler* handler = nullptr;
        void* buffer = nullptr;
        int count = 0;
        {
            MutexLocker socketLock(socketMutex_);
            MutexLocker stateLock(stateMutex_);
            if (state_ != Connected) {
                Logger::Warning("dispatchIncomingData",
                                "PseudoTCP Ignoring TCP readable signal, we are not in connected state!\n");
                return;
            }
            if (pendingHandler_ == nullptr) {
                Logger::Warning("dispatchIncomingData", "No handler for data!! (stunned)\n");
                kickPending_ = true;
                return;
            }
            if (tcp_ == nullptr) return;
            const size_t want = static_cast<size_t>(pendingLength_ > INT_MAX ? INT_MAX : pendingLength_);
            count = tcp_->Recv(static_cast<char*>(pendingBuffer_), want);
            if (count < 1) return;
            handler = pendingHandler_;
            buffer = pendingBuffer_;
            pendingHandler_ = nullptr;
            pendingBuffer_ = nullptr;
            pendingLength_ = -1;
            beginDelivery();
        }
        handler->readData(buffer, count);
        endDelivery();
    }
}

void tqStunnedTcp::beginDelivery() {
    delivered_.lock();
    ++delivering_;
    deliverer_ = std::this_thread::get_id();
    delivered_.unlock();
}

void tqStunnedTcp::endDelivery() {
    delivered_.lock();
    if (--delivering_ == 0) {
        deliverer_ = std::thread::id();
        delivered_.broadcast();
    }
    delivered_.unlock();
}

void tqStunnedTcp::waitDelivered() {
    // The engine's completions run on its thread: a reader cancelled or closed
    // from another one is let go only once the completion it is in returns.
    delivered_.lock();
    while (delivering_ > 0 && deliverer_ != std::this_thread::get_id()) delivered_.wait();
    delivered_.unlock();
}

void tqStunnedTcp::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    bool kick = false;
    bool refuse = false;
    bool cancelled = false;
    {
        MutexLocker lock(stateMutex_);
        if (state_ == Connected) {
            if (buffer == nullptr || size <= 0 || handler == nullptr) {
                // Cancels the pending read.
                pendingHandler_ = nullptr;
                pendingBuffer_ = nullptr;
                pendingLength_ = -1;
                cancelled = true;
            } else {
                pendingHandler_ = handler;
                pendingBuffer_ = buffer;
                pendingLength_ = size;
                if (kickPending_) {
                    kickPending_ = false;
                    Logger::Warning("asyncReadData", "PseudoTCP Sending kick event\n");
                    kick = true;
                }
            }
        } else {
            Logger::Warning("asyncReadData", "PseudoTCP Trying to async read while not connected!\n");
            // A cancel: nothing is pending, but the last completion may still run.
            cancelled = buffer == nullptr || size <= 0 || handler == nullptr;
            refuse = !cancelled;
        }
    }
    if (cancelled) {
        waitDelivered();
        return;
    }
    if (kick && owner_ != nullptr) Application::PostEvent(owner_, new Event(kKickEventType));
    if (refuse && handler != nullptr) handler->readData(nullptr, -1);
}

int64_t tqStunnedTcp::writeData(const void* data, int64_t length) {
    if (length <= 0 || data == nullptr) return -2;
    const char* bytes = static_cast<const char*>(data);
    int64_t sum = 0;
    while (state_ == Connected) {
        int result = -1;
        int error = 0;
        uint64_t generation = 0;
        {
            MutexLocker lock(socketMutex_);
            if (tcp_ == nullptr) break;
            const int64_t rest = length - sum;
            result = tcp_->Send(bytes + sum, static_cast<size_t>(rest > INT_MAX ? INT_MAX : rest));
            if (result < 0) {
                error = tcp_->GetError();
                // Read under the socket mutex: a room-to-write raised after
                // this point changes the generation and is not missed.
                writeCond_.lock();
                generation = writeGeneration_;
                writeCond_.unlock();
            }
        }
        if (result > 0) {
            sum += result;
            if (sum == length) return sum;
            continue;
        }
        if (result == -1 && error == EWOULDBLOCK) {
            writeCond_.lock();
            while (writeGeneration_ == generation && state_ == Connected) writeCond_.wait();
            writeCond_.unlock();
            continue;
        }
        Logger::Warning("writeData", "PseudoTCP =>erCode when sending : %d\n", error);
        return sum > 0 ? sum : -2;
    }
    Logger::Warning("writeData", "PseudoTCP WriteData called when TCP is not operational\n");
    return sum > 0 ? sum : -2;
}

void tqStunnedTcp::OnTcpWriteable(IPseudoTcp*) {
    wakeWriters();
}

void tqStunnedTcp::OnTcpClosed(IPseudoTcp*, uint32_t error) {
    Logger::Warning("OnTcpClosed", "PseudoTCP close (er=%u)\n", error);
    IStreamReadHandler* handler = nullptr;
    {
        MutexLocker lock(stateMutex_);
        if (state_ == Connected) {
            state_ = Closed;
            handler = pendingHandler_;
            pendingHandler_ = nullptr;
            pendingBuffer_ = nullptr;
            pendingLength_ = -1;
            // Counted with the taking, so a cancel or close from now on waits for it.
            if (handler != nullptr) beginDelivery();
        }
    }
    wakeWriters();
    if (handler == nullptr) return;
    handler->readData(nullptr, -1);
    endDelivery();
}

IPseudoTcpNotify::WriteResult tqStunnedTcp::TcpWritePacket(IPseudoTcp*, const char* buffer, size_t length) {
    if (state_ == Closed) {
        Logger::Warning("TcpWritePacket", "PseudoTCP Not sending data to socket in error state");
        return WR_FAIL;
    }
    MutexLocker lock(socketMutex_);
    if (socket_ == nullptr ||
        socket_->sendto(buffer, length, peerAddress_, peerPort_) != static_cast<ssize_t>(length)) {
        Logger::Warning("TcpWritePacket", "PseudoTCP: Write failed");
        return WR_FAIL;
    }
    return WR_SUCCESS;
}

bool tqStunnedTcp::clockTick() {
    MutexLocker lock(socketMutex_);
    if (tcp_ == nullptr) return false;
    const uint32_t now = static_cast<uint32_t>(stopwatch_.elapsed() / 1000);
    long timeout = 0;
    if (!tcp_->GetNextClock(now, timeout)) return false;
    tcp_->NotifyWriteAvailable();
    tcp_->NotifyClock(now);
    return true;
}

void tqStunnedTcp::Log(int level, const char* format, va_list args) {
    if (level < 3) return;
    char text[Logger::kMaxLineLength + 1];
    vsnprintf(text, sizeof text, format, args);
    Logger::Warning("Log", "%s", text);
}

int32_t tqStunnedTcp::close() {
    shutDownProtocol();
    waitDelivered();
    return 0;
}

void tqStunnedTcp::attachToThread(Thread*) {
    Logger::Warning("attachToThread", "Transforming attachToThread to moveToThread event");
}

}  // namespace Kesp
