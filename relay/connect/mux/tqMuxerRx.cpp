#include "relay/connect/mux/tqMuxerRx.h"

#include "relay/connect/mux/tqMuxerImp.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

tqMuxerRx::tqMuxerRx(tqMuxerImp* engine, IStream* link, int unit) : engine_(engine), link_(link), reader_(unit) {
    linger_.engine = engine;
}

tqMuxerRx::~tqMuxerRx() = default;

void tqMuxerRx::Linger::timeout() {
    engine->lingerTimer();
}

void tqMuxerRx::run() {
    linger_.start(tqMuxerImp::kLingerPeriodMs, this);
    link_->attachToThread(this);
    attachedCond_.lock();
    attached_ = true;
    attachedCond_.broadcast();
    attachedCond_.unlock();
    if (state_.load() < kStopRequested) {
        state_.store(kHeader);
        link_->asyncReadData(buffer_, kReadSize, this);
        exec();
    }
    linger_.stop();
    // Closing waits for the transmit thread's last frames; otherwise the
    // link's reads, which belong to this loop, are let go before it ends.
    if (!engine_->rxFinished() && !linkGone_.load()) link_->asyncReadData(nullptr, 0, nullptr);
    state_.store(kStopped);
}

void tqMuxerRx::waitAttached() {
    attachedCond_.lock();
    while (!attached_) attachedCond_.wait();
    attachedCond_.unlock();
}

void tqMuxerRx::requestStop() {
    int s = state_.load();
    while (s < kStopRequested && !state_.compare_exchange_weak(s, kStopRequested)) {
    }
    stop();
    wakeUp();
}

void tqMuxerRx::readData(void* data, int64_t length) {
    if (state_.load() >= kStopRequested) return;
    if (data == nullptr || length <= 0) {
        Logger::Warning("Muxer Rx", "Error or EOF (initiator=%d)\n", engine_->isInitiator() ? 1 : 0);
        for (int i = 0; i < 3; ++i) Logger::Warning("Muxer", "The link is going down.. (probably an error)");
        engine_->closeLink("read");
        requestStop();
        return;
    }
    if (!reader_.feed(static_cast<const uint8_t*>(data), static_cast<size_t>(length), *this)) {
        const uint8_t* h = reader_.faultHeader();
        switch (reader_.fault()) {
            case tqMuxerFrameReader::Fault::SyncLost:
                Logger::Warning("Muxer Rx", "Sync lost %02x %02x %02x %02x !\n", h[0], h[1], h[2], h[3]);
                break;
            case tqMuxerFrameReader::Fault::TooBig:
                Logger::Warning("muxer", "Payload too big (%d,padding=%d\n", reader_.faultLength(),
                                reader_.faultPadding());
                break;
            case tqMuxerFrameReader::Fault::BadChecksum:
                Logger::Warning("muxer", "Wrong checksum got %x vs expected=%x \n", reader_.faultComputed(), h[5]);
                break;
            default:
                Logger::Warning("Muxer Rx", "Error or EOF (initiator=%d)\n", engine_->isInitiator() ? 1 : 0);
                break;
        }
        engine_->closeLink("frame");
        requestStop();
        return;
    }
    const int s = engine_->state();
    if (s != tqMuxer::kStarting && s != tqMuxer::kStarted) {
        requestStop();
        return;
    }
    if (state_.load() < kStopRequested && !linkGone_.load()) link_->asyncReadData(buffer_, kReadSize, this);
}

void tqMuxerRx::frame(uint8_t slot, const uint8_t* payload, int length) {
    if (slot != 0 && runCount_ > 0 && runSlot_ == slot && runCount_ < kRunMax) {
        run_[runCount_++] = iovec{const_cast<uint8_t*>(payload), static_cast<size_t>(length)};
        return;
    }
    // Whatever came before goes first: admin frames and other streams keep their order.
    settle();
    if (slot == 0) {
        engine_->dispatchFrame(slot, payload, length);
        return;
    }
    runSlot_ = slot;
    run_[runCount_++] = iovec{const_cast<uint8_t*>(payload), static_cast<size_t>(length)};
}

void tqMuxerRx::settle() {
    if (runCount_ == 0) return;
    const int n = runCount_;
    runCount_ = 0;
    engine_->dispatchStreamFrames(runSlot_, run_, n);
}

}  // namespace Kesp
