#pragma once

#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Kesp {

/// One frame being built or written.
struct muxerPacket {
    enum muxerTag { kOrdinary = 0, kEndOfConnection = 1 };
    uint8_t data[MUXER_PACKET_MAX_SIZE] = {};
    int32_t size = 0;
    muxerTag tag = kOrdinary;
};

/// The link's fixed set of packets: stream senders wait when it runs low,
/// admin messages take the reserve or, within a bound, fresh packets.
class muxerPacketPool {
public:
    static constexpr int kReserve = 15;
    /// Low-priority takers wait while this many or fewer are free.
    static constexpr int kLowWater = 14;
    /// Waiting takers are woken once this many were free before a return.
    static constexpr int kWakeLevel = 25;
    /// Extra admin packets beyond the pool: a ping flood cannot grow it further.
    static constexpr int kMaxExtra = 64;

    explicit muxerPacketPool(int count = 60);
    ~muxerPacketPool();

    muxerPacket* getLowPrio();
    /// None after the time-out (on the library's clock) or once `cancel` is set
    /// (then poke() wakes the wait).
    muxerPacket* getLowPrioTimeout(int32_t milliseconds, const std::atomic<bool>* cancel = nullptr);
    void poke();
    /// Never waits; none only when the extra bound is reached.
    muxerPacket* getHiPrio();
    void put(muxerPacket* packet);
    /// Wakes every waiting taker for good (the link is going away).
    void release();
    int available();
    int waiting();
    /// Packets made so far, free or taken (the base count plus extras).
    int total();

private:
    muxerPacket* take();
    Cond cond_;
    std::vector<muxerPacket*> free_;
    int total_ = 0;
    int base_ = 0;
    int waiting_ = 0;
    bool released_ = false;
};

}  // namespace Kesp
