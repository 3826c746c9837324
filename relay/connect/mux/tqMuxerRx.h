#pragma once

#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

#include <sys/uio.h>

#include <atomic>

namespace Kesp {

class IStream;
class tqMuxerImp;

/// The receive thread: reads the link on its own loop, splits frames and
/// runs the keep-alive timer.
class tqMuxerRx : public Thread, public IStreamReadHandler, public tqMuxerFrameReader::Sink {
public:
    enum State { kHeader = 0, kPayload = 1, kStopRequested = 2, kStopped = 3 };
    /// Link reads are asked for in whole padding units, many frames at a time.
    static constexpr int kReadSize = 262144;
    /// Frames of one stream handed on together at most.
    static constexpr int kRunMax = 72;

    tqMuxerRx(tqMuxerImp* engine, IStream* link, int unit);
    ~tqMuxerRx() override;

    void run() override;
    void readData(void* data, int64_t length) override;
    void frame(uint8_t slot, const uint8_t* payload, int length) override;
    void settle() override;
    /// From any thread: the loop ends after its current event.
    void requestStop();
    State rxState() const { return static_cast<State>(state_.load()); }
    /// Blocks until the link is on this thread's loop (writes need that).
    void waitAttached();
    /// Forget the link: it is not read again (closed by the engine).
    void dropLink() { linkGone_.store(true); }

private:
    struct Linger : Timer {
        tqMuxerImp* engine = nullptr;
        void timeout() override;
    };
    tqMuxerImp* engine_;
    IStream* link_;
    tqMuxerFrameReader reader_;
    Linger linger_;
    std::atomic<int> state_{kHeader};
    std::atomic<bool> linkGone_{false};
    Cond attachedCond_;
    bool attached_ = false;  // guarded by attachedCond_
    // Consecutive frames of one stream, written to it in one go.
    uint8_t runSlot_ = 0;
    int runCount_ = 0;
    iovec run_[kRunMax];
    uint8_t buffer_[kReadSize];
};

}  // namespace Kesp
