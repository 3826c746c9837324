#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Kesp {

class IStream;
class Stream;

/// One multiplexed link over one link stream: many byte streams, each in a
/// slot of its own. The initiator (application side) starts the link and
/// opens streams; the acceptor (device side) answers and accepts them.
class tqMuxer {
public:
    enum muxerState { kIdle = 0, kStarting = 1, kStarted = 2, kStopping = 3, kClosed = 4, kDeleted = 5 };

    tqMuxer(int socketBufferSizeLow, int socketBufferSizeHigh)
        : bufferLow_(socketBufferSizeLow), bufferHigh_(socketBufferSizeHigh) {}
    virtual ~tqMuxer() = default;
    tqMuxer(const tqMuxer&) = delete;
    tqMuxer& operator=(const tqMuxer&) = delete;

    /// Initiator; blocks up to 5 s for the start reply.
    virtual bool startLinkTx(IStream* link) = 0;
    /// Acceptor; blocks up to 5 s for the start request.
    virtual bool startLinkRx(IStream* link) = 0;
    /// Puts "CLSQ" on the link, then closes it and stops the threads.
    virtual bool stopLink() = 0;
    virtual bool debugDumpStatus() = 0;
    int getSocketBufferSizeHigh() const { return bufferHigh_; }
    int getSocketBufferSizeLow() const { return bufferLow_; }
    /// Blocks up to 5 s; the handed-out stream in `out`.
    virtual bool openStream(int remotePort, uint32_t appCode, IStream** out) = 0;
    /// Blocks up to 5 s. The engine owns the local stream from the call on:
    /// the slave made for it closes and deletes it, also when the mapping fails.
    virtual bool mapLocalSocketToRemotePort(int remotePort, Stream* local, uint32_t appCode) = 0;
    virtual bool closeStream(IStream* stream) = 0;
    virtual int getAveragePing() = 0;
    virtual bool getRxTxPacketCount(int& received, int& sent) = 0;
    virtual bool setPeerId(const std::string& peer) = 0;
    virtual std::string getPeerId() = 0;
    virtual bool moveStreamToMuxerDataPump(IStream* stream) = 0;

    muxerState state() const { return static_cast<muxerState>(state_.load()); }

protected:
    std::atomic<int> state_{kIdle};

private:
    int bufferLow_;
    int bufferHigh_;
};

/// A new engine in state 0.
tqMuxer* tqMuxerCreate(int paddingUnit, int socketBufferSizeLow, int socketBufferSizeHigh);

}  // namespace Kesp
