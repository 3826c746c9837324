#include "relay/connect/mux/muxerPacketPool.h"

#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

namespace Kesp {

muxerPacketPool::muxerPacketPool(int count) : total_(count + kReserve), base_(count + kReserve) {
    free_.reserve(static_cast<size_t>(total_));
    for (int i = 0; i < total_; ++i) free_.push_back(new muxerPacket());
}

muxerPacketPool::~muxerPacketPool() {
    for (muxerPacket* p : free_) delete p;
}

muxerPacket* muxerPacketPool::take() {
    muxerPacket* p = free_.back();
    free_.pop_back();
    p->tag = muxerPacket::kOrdinary;
    p->size = 0;
    return p;
}

muxerPacket* muxerPacketPool::getLowPrio() {
    cond_.lock();
    ++waiting_;
    while (static_cast<int>(free_.size()) <= kLowWater && !released_) cond_.wait();
    --waiting_;
    muxerPacket* p = released_ ? nullptr : take();
    cond_.unlock();
    return p;
}

void muxerPacketPool::poke() {
    cond_.lock();
    cond_.broadcast();
    cond_.unlock();
}

muxerPacket* muxerPacketPool::getLowPrioTimeout(int32_t milliseconds, const std::atomic<bool>* cancel) {
    const int64_t deadline = TimeSource::current().nowMicroseconds() + int64_t{milliseconds} * 1000;
    cond_.lock();
    ++waiting_;
    while (static_cast<int>(free_.size()) <= kLowWater && !released_ && !(cancel != nullptr && cancel->load())) {
        const int64_t left = deadline - TimeSource::current().nowMicroseconds();
        if (left <= 0) break;
        cond_.timedWait(static_cast<int32_t>((left + 999) / 1000));
    }
    --waiting_;
    muxerPacket* p = nullptr;
    const bool cancelled = released_ || (cancel != nullptr && cancel->load());
    if (!cancelled && static_cast<int>(free_.size()) > kLowWater) p = take();
    cond_.unlock();
    if (p == nullptr && !cancelled) Logger::Warning("MuxerPacketPool", "Timeout in getting packet from pool");
    return p;
}

muxerPacket* muxerPacketPool::getHiPrio() {
    cond_.lock();
    muxerPacket* p = nullptr;
    if (!free_.empty()) {
        p = take();
    } else if (total_ - base_ < kMaxExtra) {
        Logger::Warning("MuxerPacketPool", "Cannot get high prio, creating a new packet!");
        p = new muxerPacket();
        ++total_;
    }
    cond_.unlock();
    return p;
}

void muxerPacketPool::put(muxerPacket* packet) {
    if (packet == nullptr) return;
    packet->tag = muxerPacket::kOrdinary;
    cond_.lock();
    const int before = static_cast<int>(free_.size());
    free_.push_back(packet);
    if (before >= kWakeLevel && waiting_ > 0) cond_.broadcast();
    cond_.unlock();
}

void muxerPacketPool::release() {
    cond_.lock();
    released_ = true;
    cond_.broadcast();
    cond_.unlock();
}

int muxerPacketPool::available() {
    cond_.lock();
    const int n = static_cast<int>(free_.size());
    cond_.unlock();
    return n;
}

int muxerPacketPool::waiting() {
    cond_.lock();
    const int n = waiting_;
    cond_.unlock();
    return n;
}

int muxerPacketPool::total() {
    cond_.lock();
    const int n = total_;
    cond_.unlock();
    return n;
}

}  // namespace Kesp
