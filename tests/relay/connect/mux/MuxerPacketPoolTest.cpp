#include "relay/connect/mux/muxerPacketPool.h"
#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Kesp::muxerPacket;
using Kesp::muxerPacketPool;

TEST(MuxerPacketPool, StreamTakersWaitBelowTheReserveWhileAdminTakersDoNot) {
    muxerPacketPool pool(60);
    std::vector<muxerPacket*> held;
    for (int i = 0; i < 61; ++i) held.push_back(pool.getLowPrio());
    EXPECT_EQ(pool.available(), 14);
    std::atomic<muxerPacket*> waited{nullptr};
    std::thread writer([&] { waited = pool.getLowPrio(); });
    ASSERT_TRUE(kesptest::eventually([&] { return pool.waiting() == 1; }));
    // A ping still gets a packet at once, even past the reserve.
    std::vector<muxerPacket*> admin;
    for (int i = 0; i < 14 + 4; ++i) admin.push_back(pool.getHiPrio());
    for (muxerPacket* p : admin) EXPECT_NE(p, nullptr);
    // Returns wake the writer only once more than 25 are free again.
    for (muxerPacket* p : admin) pool.put(p);
    for (int i = 0; i < 7; ++i) pool.put(held.back()), held.pop_back();
    EXPECT_EQ(waited.load(), nullptr);
    EXPECT_EQ(pool.waiting(), 1);
    pool.put(held.back());
    held.pop_back();
    ASSERT_TRUE(kesptest::eventually([&] { return waited.load() != nullptr; }));
    writer.join();
    pool.put(waited.load());
    for (muxerPacket* p : held) pool.put(p);
}

TEST(MuxerPacketPool, AdminExtrasAreBounded) {
    muxerPacketPool pool(60);
    std::vector<muxerPacket*> taken;
    for (muxerPacket* p = pool.getHiPrio(); p != nullptr; p = pool.getHiPrio()) taken.push_back(p);
    EXPECT_EQ(taken.size(), size_t(75 + muxerPacketPool::kMaxExtra));
    for (muxerPacket* p : taken) pool.put(p);
    EXPECT_EQ(pool.available(), 75 + muxerPacketPool::kMaxExtra);
}
