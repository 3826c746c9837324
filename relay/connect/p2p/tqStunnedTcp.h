#pragma once

#include "relay/connect/p2p/IPseudoTcp.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/tqClock.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Kesp {

class IStreamReadHandler;
class Object;
class UdpSocket;
class stunnedTrampoline;

/// A reliable byte stream over the pseudo-TCP on a UDP socket whose peer the
/// ICE exchange found. The engine that owns the socket injects received
/// datagrams and drives the clock; users write (blocking when the send buffer
/// is full) and read asynchronously.
class tqStunnedTcp : public IStream, public IPseudoTcpNotify {
public:
    /// Posted to the owner when a read arrives while received bytes wait; the
    /// owner answers with OnTcpReadable(nullptr) and endInjectData().
    static constexpr uint32_t kKickEventType = 6;
    static constexpr int kReceiveBuffer = 71680;
    static constexpr int kSendBuffer = 40960;
    static constexpr uint16_t kPathMtu = 1500;

    enum State { Connecting = 0, Connected = 1, Closed = 2 };

    /// Starts connecting at once. The socket is not owned but closed on deletion.
    tqStunnedTcp(UdpSocket* socket, const HostAddress& peerAddress, uint16_t peerPort, Object* owner);
    ~tqStunnedTcp() override;

    /// Waits up to `milliseconds` (library time) for the connected state.
    bool connect(int32_t milliseconds);
    void startInjectData();
    /// One received datagram; 1 when the protocol processed it, else 0.
    int injectData(const uint8_t* bytes, int count);
    void endInjectData();
    /// Drives the protocol's timers; false once it needs no clock.
    bool clockTick();
    /// Hands received bytes to the pending reader, as long as both last.
    void dispatchIncomingData();
    int state() const { return state_.load(); }

    // IStream
    /// Blocks while the send buffer is full; the count written, or -2.
    int64_t writeData(const void* data, int64_t length) override;
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    void moveToThread(Thread*) override {}
    void detachFromCurrentThread() override {}
    void attachToThread(Thread* thread) override;

    // IPseudoTcpNotify
    void OnTcpOpen(IPseudoTcp* tcp) override;
    void OnTcpReadable(IPseudoTcp* tcp) override;
    void OnTcpWriteable(IPseudoTcp* tcp) override;
    void OnTcpClosed(IPseudoTcp* tcp, uint32_t error) override;
    WriteResult TcpWritePacket(IPseudoTcp* tcp, const char* buffer, size_t length) override;
    void Log(int level, const char* format, va_list args) override;

private:
    void shutDownProtocol();
    // A completion to a reader, counted from where the reader is taken (under
    // the state lock) until it returns; cancel and close wait for it.
    void beginDelivery();
    void endDelivery();
    /// Returns once no completion runs on another thread: its reader may go.
    void waitDelivered();
    void wakeWriters();

    IPseudoTcp* tcp_ = nullptr;  // guarded by socketMutex_
    UdpSocket* socket_;
    HostAddress peerAddress_;
    uint16_t peerPort_;
    tqClock stopwatch_;
    Cond writeCond_;
    Cond openCond_;
    std::atomic<int> state_{Connecting};
    Mutex stateMutex_;   // state changes and the pending read; taken after socketMutex_
    Mutex socketMutex_;  // every call into the protocol and every datagram sent
    IStreamReadHandler* pendingHandler_ = nullptr;
    void* pendingBuffer_ = nullptr;
    int64_t pendingLength_ = -1;
    Object* owner_;
    bool kickPending_ = false;           // guarded by stateMutex_
    std::atomic<bool> readable_{false};  // set by the protocol during one injection round
    uint64_t writeGeneration_ = 0;       // guarded by writeCond_: bumped on each room-to-write
    stunnedTrampoline* trampoline_;
    // The completion being handed to a reader, with no other lock held.
    Cond delivered_;
    int delivering_ = 0;         // guarded by delivered_
    std::thread::id deliverer_;  // guarded by delivered_
};

}  // namespace Kesp
