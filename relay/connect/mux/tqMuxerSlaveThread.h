#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <deque>

namespace Kesp {

class Stream;
class tqMuxerImp;
struct muxerPacket;

enum tqSlaveType { kSlaveSocketPipe = 1, kSlaveStream = 2 };

/// One multiplexed stream's end on this side. The list holds one reference;
/// the last release hands the slave to the transmit thread for deletion.
class tqMuxerSlaveThread : public Thread {
public:
    enum State { kWaitingReply = 0, kRunning = 1, kStopping = 2, kStopped = 3 };
    static constexpr int kNoSlot = 512;

    tqMuxerSlaveThread(tqMuxerImp* engine, tqSlaveType type, uint32_t id);
    ~tqMuxerSlaveThread() override;

    tqSlaveType type() const { return type_; }
    uint32_t id() const { return id_; }
    int slot() const { return slot_.load(); }
    void setSlot(int slot) { slot_.store(slot); }
    State slaveState() const { return static_cast<State>(state_.load()); }
    void setSlaveState(State s) { state_.store(s); }

    void ref();
    void deref();

    virtual void startSlave() = 0;
    /// Link bytes for this slot, on the receive thread; the connection lock is
    /// held only when `receivesUnderEngineLock`.
    virtual void dataFromMuxer(int count, const uint8_t* bytes) = 0;
    /// The payloads of consecutive frames for this slot, in the same way.
    virtual void piecesFromMuxer(const iovec* pieces, int count);
    /// A slave whose reader may write back from its handler, so the order of
    /// locks stays connection lock, then the slave's own.
    virtual bool receivesUnderEngineLock() const { return false; }
    /// The link went away or the far side ended the stream: the local side ends.
    virtual void linkDown() = 0;
    /// Ends and joins whatever runs for the slave (transmit or creator thread).
    virtual void destroySlave() = 0;
    /// "DCNQ" after the queued frames; with flush the queued frames are dropped.
    void sendSlaveDownEvent(bool flush);
    /// Its "DCNQ" is queued: the transmit thread removes it once sent.
    bool downSent() const { return downSent_.load(); }

    // Guarded by the engine's connection lock.
    std::deque<muxerPacket*> queue;
    int queueSlot = kNoSlot;

protected:
    tqMuxerImp* engine_;

private:
    tqSlaveType type_;
    uint32_t id_;
    std::atomic<int> slot_{0};
    std::atomic<int> state_{kWaitingReply};
    std::atomic<int> refs_{1};
    std::atomic<bool> downSent_{false};
};

/// Joins a slot to a connected local TCP stream, on a thread of its own.
class tqMuxerSlaveThread_asSocketPipe : public tqMuxerSlaveThread, public IStreamReadHandler {
public:
    /// Takes the local stream (detached from its thread).
    tqMuxerSlaveThread_asSocketPipe(tqMuxerImp* engine, Stream* local, uint32_t id);
    ~tqMuxerSlaveThread_asSocketPipe() override;

    void startSlave() override;
    void run() override;
    void dataFromMuxer(int count, const uint8_t* bytes) override;
    void piecesFromMuxer(const iovec* pieces, int count) override;
    void linkDown() override;
    void destroySlave() override;
    void readData(void* data, int64_t length) override;

private:
    static constexpr int kWriteBatch = 72;
    void initiateDataPump();
    void goToError();
    /// Writes the pieces to the local stream (adjusting them); false once the stream ended.
    bool writeLocal(iovec* pieces, int count);

    Stream* local_;
    muxerPacket* packet_ = nullptr;
    Cond startCond_;
    bool attached_ = false;  // guarded by startCond_
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
};

class tqMuxerSlaveThread_asIStream;

/// The IStream an openStream caller gets.
class muxerThreadIStream : public IStream {
public:
    explicit muxerThreadIStream(tqMuxerSlaveThread_asIStream* slave) : slave_(slave) {}
    ~muxerThreadIStream() override;
    /// Bytes queued, or -1 once the stream's slave is gone.
    int64_t writeData(const void* data, int64_t length) override;
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    void moveToThread(Thread* thread) override;
    void detachFromCurrentThread() override {}
    void attachToThread(Thread*) override {}

private:
    friend class tqMuxerSlaveThread_asIStream;
    Mutex mutex_;
    tqMuxerSlaveThread_asIStream* slave_;
};

/// Hands the caller of openStream an IStream; bytes that come before the
/// first read wait in a bounded prebuffer.
class tqMuxerSlaveThread_asIStream : public tqMuxerSlaveThread {
public:
    static constexpr int kPrebufferSize = 16384;

    tqMuxerSlaveThread_asIStream(tqMuxerImp* engine, uint32_t id);
    ~tqMuxerSlaveThread_asIStream() override;

    void startSlave() override {}
    /// The reply accepted the stream: the handed-out stream.
    muxerThreadIStream* startIStream();
    void dataFromMuxer(int count, const uint8_t* bytes) override;
    bool receivesUnderEngineLock() const override { return true; }
    void linkDown() override;
    void destroySlave() override;
    void wrAsyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler);
    int64_t write(const void* data, int64_t length);
    /// The handed-out stream let go of its slave.
    void detachStream();
    muxerThreadIStream* handedOut() const { return stream_; }

private:
    void deliverLocked(const uint8_t* bytes, int count);
    void failPendingLocked();
    Mutex mutex_;
    uint8_t prebuffer_[kPrebufferSize];
    int prebuffered_ = 0;
    bool readRequested_ = false;
    bool handedOut_ = false;
    muxerThreadIStream* stream_ = nullptr;
    IStreamReadHandler* pendingHandler_ = nullptr;
    void* pendingBuffer_ = nullptr;
    int64_t pendingLength_ = 0;
};

}  // namespace Kesp
