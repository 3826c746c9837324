#include "MuxTestSupport.h"

#include "relay/support/KespTestSupport.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace muxtest;
using kesptest::MuxAdmin;
using kesptest::recordU32;

namespace {

class MuxerEngineTest : public MuxFixture {};

}  // namespace

TEST_F(MuxerEngineTest, StartsWithTheHandshakeAndStopLinkPutsClsqOnTheWireFirst) {
    std::atomic<bool> sawClsqThenEnd{false};
    std::atomic<uint32_t> firstPing{0};
    kesptest::FakePeer peer([&](Conn& conn, int) {
        MuxAdmin a = readAdmin(conn);
        if (a.command != "STRQ" || recordU32(a, "APPN") != 0x1234) return;
        conn.write(strr(0));
        MuxAdmin ping = readAdmin(conn, false);
        if (ping.command == "ECPI") firstPing = recordU32(ping, "COUN");
        MuxAdmin c = readAdmin(conn);
        if (c.command != "CLSQ") return;
        sawClsqThenEnd = conn.drainUntilClosed().empty();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    const bool started = muxer_->startLinkTx(link_);
    if (!started)
        for (auto& l : log.lines()) fprintf(stderr, "%s: %s\n", l.tag.c_str(), l.text.c_str());
    ASSERT_TRUE(started);
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted);
    EXPECT_EQ(muxer_->getAveragePing(), 9999);
    ASSERT_TRUE(kesptest::eventually([&] { return firstPing.load() != 0; }));
    EXPECT_EQ(firstPing.load(), 1u);
    EXPECT_TRUE(muxer_->stopLink());
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kIdle);
    delete link_;  // the stream's owner ends the connection
    link_ = nullptr;
    EXPECT_TRUE(kesptest::eventually([&] { return sawClsqThenEnd.load(); }));
}

TEST_F(MuxerEngineTest, ASilentPeerMakesTheStartFailAfterFiveSecondsWithNoThreadsLeft) {
    Kesp::ManualTimeSource& clock = installManualClock();
    kesptest::FakePeer peer([&](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        clock.advanceMilliseconds(Kesp::tqMuxerImp::kStartWaitMs - 1);
        clock.advanceMilliseconds(1);
        conn.waitWithoutReading();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    EXPECT_FALSE(muxer_->startLinkTx(link_));
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kIdle);
    EXPECT_EQ(log.count("No reply to start request"), 1u);
    EXPECT_EQ(muxer_->streamCount(), 0);
}

TEST_F(MuxerEngineTest, ARefusedStartReplyClosesTheLink) {
    kesptest::FakePeer peer([&](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(5));
        conn.drainUntilClosed();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    EXPECT_FALSE(muxer_->startLinkTx(link_));
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStopping);
}

TEST_F(MuxerEngineTest, AcceptorAnswersBadStartAndUnknownSlotAndTheAppSideRefusesConnections) {
    std::atomic<uint32_t> firstStatus{99}, secondStatus{99}, dcnr{99}, cntr{99};
    kesptest::FakePeer peer([&](Conn& conn, int) {
        conn.write(strq(2));
        firstStatus = recordU32(readAdmin(conn), "STTS");
        conn.write(strq(1));
        secondStatus = recordU32(readAdmin(conn), "STTS");
        conn.write(kesptest::muxAdminFrame("DCNQ", kesptest::tlvU16("SLOT", 9)));
        MuxAdmin a = readAdmin(conn);
        if (a.command == "DCNR" && recordU32(a, "SLOT") == 9) dcnr = recordU32(a, "STTS");
        conn.write(cntq(80, 3));  // peer id is empty here: dropped without a reply
        conn.write(kesptest::muxAdminFrame("ECPI", kesptest::tlvU32("COUN", 5)));
        MuxAdmin p = readAdmin(conn, false);
        if (p.command == "ECPO") cntr = recordU32(p, "COUN");
        conn.waitWithoutReading();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    EXPECT_TRUE(muxer_->startLinkRx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return cntr.load() != 99; }));
    EXPECT_EQ(firstStatus.load(), 5u);
    EXPECT_EQ(secondStatus.load(), 0u);
    EXPECT_EQ(dcnr.load(), 1u);
    EXPECT_EQ(cntr.load(), 5u);  // the pong came right after: no CNTR for the unusable peer
    muxer_->stopLink();
}

TEST_F(MuxerEngineTest, TheInitiatorRefusesIncomingConnectionRequests) {
    std::atomic<uint32_t> status{99};
    kesptest::FakePeer peer([&](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(0));
        conn.write(cntq(22, 7));
        MuxAdmin a = readAdmin(conn);
        if (a.command == "CNTR" && recordU32(a, "ID  ") == 7) status = recordU32(a, "STTS");
        conn.waitWithoutReading();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return status.load() != 99; }));
    EXPECT_EQ(status.load(), 3u);
    muxer_->stopLink();
}

TEST_F(MuxerEngineTest, FrameFaultsTakeTheLinkDown) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes badSum = kesptest::muxFrame(1, kesptest::Bytes{1, 2, 3});
    badSum[5] ^= 0x01;
    Bytes oversize{'G', 1, 0xFF, 0x0F, 0, 0};
    oversize.resize(16, 0);
    const Case cases[] = {{"checksum", badSum}, {"oversize", oversize}, {"marker", Bytes(16, 'X')}};
    for (const Case& c : cases) {
        kesptest::FakePeer peer([&](Conn& conn, int) {
            if (readAdmin(conn).command != "STRQ") return;
            conn.write(strr(0));
            if (readAdmin(conn, false).command != "ECPI") return;  // started
            conn.write(c.bytes);
            conn.waitWithoutReading();
        });
        link_ = connectTo(peer.port());
        makeMuxer();
        ASSERT_TRUE(muxer_->startLinkTx(link_)) << c.what;
        EXPECT_TRUE(kesptest::eventually([&] { return muxer_->state() == Kesp::tqMuxer::kStopping; })) << c.what;
        muxer_->stopLink();
        delete muxer_;
        muxer_ = nullptr;
        delete link_;
        link_ = nullptr;
    }
}

TEST_F(MuxerEngineTest, ShortAdminMessagesAreSkippedAndTheLinkStays) {
    std::atomic<uint32_t> pongSeen{0};
    kesptest::FakePeer peer([&](Conn& conn, int) {
        conn.write(kesptest::muxFrame(0, Bytes{'F', 0, 0, 'E', 'C', 'P'}));  // 6 bytes
        conn.write(strq());
        if (readAdmin(conn).command != "STRR") return;
        conn.write(kesptest::muxAdminFrame("ECPI", kesptest::tlvU32("COUN", 1)));
        MuxAdmin p = readAdmin(conn, false);
        pongSeen = recordU32(p, "COUN");
        conn.waitWithoutReading();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    ASSERT_TRUE(muxer_->startLinkRx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return pongSeen.load() != 0; }));
    EXPECT_EQ(log.count("Admin message too short (6)"), 1u);
    muxer_->stopLink();
}

namespace {

/// An acceptor that answers pongs while `answer` says so and counts pings.
struct PingPeer {
    std::mutex mutex;
    std::vector<uint32_t> pings;
    std::function<bool(uint32_t)> answer;
    std::atomic<bool> clsq{false};
    kesptest::FakePeer peer{[this](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(0));
        for (;;) {
            MuxAdmin a = readAdmin(conn, false);
            if (a.command == "ECPI") {
                const uint32_t n = recordU32(a, "COUN");
                {
                    std::lock_guard<std::mutex> l(mutex);
                    pings.push_back(n);
                }
                if (answer(n)) conn.write(pong(n));
            } else {
                if (a.command == "CLSQ") clsq = true;
                if (a.command.empty() || a.command == "CLSQ") return;
            }
        }
    }};
    size_t count() {
        std::lock_guard<std::mutex> l(mutex);
        return pings.size();
    }
};

}  // namespace

TEST_F(MuxerEngineTest, PingsStopForGoodWhenNoneIsEverAnswered) {
    Kesp::ManualTimeSource& clock = installManualClock();
    PingPeer p;
    p.answer = [](uint32_t) { return false; };
    link_ = connectTo(p.peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return p.count() == 1; }));
    for (int tick = 1; tick <= 3; ++tick) {
        clock.advanceMilliseconds(Kesp::tqMuxerImp::kLingerPeriodMs);
        muxer_->kickReceiveThread();
        ASSERT_TRUE(kesptest::eventually([&] { return muxer_->lingerCounter() == tick; }));
    }
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted);
    EXPECT_EQ(muxer_->getAveragePing(), 9999);
    muxer_->stopLink();
    ASSERT_TRUE(kesptest::eventually([&] { return p.clsq.load(); }));  // every ping is in before it
    EXPECT_EQ(p.count(), 2u);
}

TEST_F(MuxerEngineTest, PongsThatStopComingCloseTheLinkSevenPingsLater) {
    Kesp::ManualTimeSource& clock = installManualClock();
    PingPeer p;
    p.answer = [](uint32_t n) { return n == 1; };
    link_ = connectTo(p.peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->getAveragePing() != 9999; }));
    EXPECT_EQ(muxer_->getAveragePing(), 0);  // the clock did not move: every entry is 0
    for (int tick = 1; tick <= 7 && muxer_->state() == Kesp::tqMuxer::kStarted; ++tick) {
        clock.advanceMilliseconds(Kesp::tqMuxerImp::kLingerPeriodMs);
        muxer_->kickReceiveThread();
        ASSERT_TRUE(kesptest::eventually([&] { return muxer_->lingerCounter() == tick; }));
    }
    EXPECT_TRUE(kesptest::eventually([&] { return p.clsq.load(); }));
    std::lock_guard<std::mutex> l(p.mutex);
    EXPECT_EQ(p.pings.back(), 8u);
    // CLSQ goes on the wire before the state changes.
    EXPECT_TRUE(kesptest::eventually([&] { return muxer_->state() == Kesp::tqMuxer::kStopping; }));
}

TEST_F(MuxerEngineTest, ALinkWithoutStreamTrafficClosesAtTheNinetyFirstTick) {
    Kesp::ManualTimeSource& clock = installManualClock();
    PingPeer p;
    p.answer = [](uint32_t) { return true; };
    link_ = connectTo(p.peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    // The first pong must be in before the first tick, or pings stop for good.
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->getAveragePing() != 9999; }));
    for (int tick = 1; tick <= 91; ++tick) {
        ASSERT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted) << tick;
        clock.advanceMilliseconds(Kesp::tqMuxerImp::kLingerPeriodMs);
        muxer_->kickReceiveThread();
        ASSERT_TRUE(kesptest::eventually([&] { return muxer_->lingerCounter() == tick; })) << tick;
        ASSERT_TRUE(kesptest::eventually([&] { return p.count() == size_t(tick) + 1; })) << tick;
    }
    EXPECT_TRUE(kesptest::eventually([&] { return p.clsq.load(); }));
    EXPECT_EQ(log.count("INACTIVITY COUNTER => CLOSING LINK"), 1u);
    muxer_->stopLink();  // its threads end before the log capture does
}

namespace {

/// A device that answers the start, pings and stream opens, and records what
/// reached it after the start: "data#SIZE" for stream frames, the admin
/// command (with the count for pings) otherwise.
struct RecordingPeer {
    std::mutex mutex;
    std::vector<std::string> seen;
    kesptest::FakePeer peer{[this](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(0));
        for (;;) {
            kesptest::MuxFrame f;
            if (!readFrame(conn, f)) return;
            std::string what;
            if (f.slot != 0) {
                what = "data#" + std::to_string(f.payload.size());
            } else {
                MuxAdmin a = kesptest::muxAdmin(f);
                what = a.command;
                if (a.command == "ECPI") {
                    what += ":" + std::to_string(recordU32(a, "COUN"));
                    conn.write(pong(recordU32(a, "COUN")));
                } else if (a.command == "CNTQ") {
                    using namespace kesptest;
                    conn.write(muxAdminFrame(
                        "CNTR", cat({tlvU32("STTS", 0), tlvU16("SLOT", 5), tlvU32("ID  ", recordU32(a, "ID  "))})));
                }
            }
            std::lock_guard<std::mutex> l(mutex);
            seen.push_back(what);
            if (what == "CLSQ") return;
        }
    }};
    bool saw(const std::string& what) {
        std::lock_guard<std::mutex> l(mutex);
        return std::find(seen.begin(), seen.end(), what) != seen.end();
    }
    size_t count() {
        std::lock_guard<std::mutex> l(mutex);
        return seen.size();
    }
};

}  // namespace

TEST_F(MuxerEngineTest, AStreamWriteBlockedByAnEmptyPoolLeavesPingsGoingOut) {
    Kesp::ManualTimeSource& clock = installManualClock();
    RecordingPeer device;
    auto& peer = device.peer;
    auto saw = [&](const std::string& what) { return device.saw(what); };
    link_ = connectTo(peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->getAveragePing() != 9999; }));  // pong 1 is in
    Kesp::IStream* s = nullptr;
    ASSERT_TRUE(muxer_->openStream(80, 1234, &s));
    // Whatever holds the packets (here the test), stream senders wait at the low-water mark.
    Kesp::muxerPacketPool& pool = muxer_->pool();
    // Packets still being sent come back later and would let the writer through.
    ASSERT_TRUE(kesptest::eventually([&] { return pool.available() == pool.total(); }));
    std::vector<Kesp::muxerPacket*> held;
    while (pool.available() > Kesp::muxerPacketPool::kLowWater) held.push_back(pool.getLowPrio());
    std::atomic<int64_t> written{-2};
    std::thread writer([&] { written = s->writeData("blocked", 7); });
    EXPECT_TRUE(kesptest::eventually([&] { return pool.waiting() == 1; }));
    clock.advanceMilliseconds(Kesp::tqMuxerImp::kLingerPeriodMs);
    muxer_->kickReceiveThread();
    EXPECT_TRUE(kesptest::eventually([&] { return saw("ECPI:2"); }));
    EXPECT_EQ(written.load(), -2);
    EXPECT_FALSE(saw("data#7"));
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted);
    for (Kesp::muxerPacket* p : held) pool.put(p);
    writer.join();
    EXPECT_EQ(written.load(), 7);
    EXPECT_TRUE(kesptest::eventually([&] { return saw("data#7"); }));
    s->close();
    delete s;
    muxer_->stopLink();
}

TEST_F(MuxerEngineTest, StreamFramesThatFillThePoolBehindASlowLinkLetAPingGoAheadOfThem) {
    Kesp::ManualTimeSource& clock = installManualClock();
    RecordingPeer device;
    auto& peer = device.peer;
    auto count = [&] { return device.count(); };
    link_ = connectTo(peer.port());
    gated_ = std::make_unique<GatedLink>(link_);
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(gated_.get()));
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->getAveragePing() != 9999; }));  // pong 1 is in
    Kesp::IStream* s = nullptr;
    ASSERT_TRUE(muxer_->openStream(80, 1234, &s));
    ASSERT_TRUE(kesptest::eventually([&] { return count() == 2; }));  // "ECPI:1", "CNTQ"
    Kesp::muxerPacketPool& pool = muxer_->pool();
    ASSERT_TRUE(kesptest::eventually([&] { return pool.available() == pool.total(); }));

    // The link takes nothing: the transmit thread holds the first frame and
    // the rest queue until stream writers wait at the pool's low-water mark.
    gated_->shut();
    const int payload = muxer_->layout().maxPayload();
    const int queuable = pool.total() - Kesp::muxerPacketPool::kLowWater - 1;  // one is in the transmit thread's hands
    const int frames = queuable + 10;
    const Bytes data(size_t(frames) * size_t(payload), 0x63);
    std::atomic<int64_t> written{-2};
    std::thread writer([&] { written = s->writeData(data.data(), int64_t(data.size())); });
    ASSERT_TRUE(kesptest::eventually([&] { return gated_->holding() && pool.waiting() == 1; }));
    EXPECT_EQ(muxer_->queuedPackets(), queuable);
    clock.advanceMilliseconds(Kesp::tqMuxerImp::kLingerPeriodMs);
    muxer_->kickReceiveThread();
    // The keep-alive tick's ping takes a packet of the reserve.
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->queuedPackets() == queuable + 1; }));
    EXPECT_EQ(written.load(), -2);
    EXPECT_EQ(count(), 2u);

    gated_->open();
    writer.join();
    EXPECT_EQ(written.load(), int64_t(data.size()));
    ASSERT_TRUE(kesptest::eventually([&] { return count() == size_t(2 + frames + 1); }));
    std::vector<std::string> expected{"ECPI:1", "CNTQ", "data#" + std::to_string(payload), "ECPI:2"};
    expected.insert(expected.end(), size_t(frames - 1), "data#" + std::to_string(payload));
    {
        std::lock_guard<std::mutex> l(device.mutex);
        EXPECT_EQ(device.seen, expected);  // the ping went ahead of every queued frame
    }
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted);
    s->close();
    delete s;
    muxer_->stopLink();
}

// A write result of -1 is the link's "try again": the frame is written again
// at once and the link stays up; only a link that keeps refusing has failed.
TEST_F(MuxerEngineTest, ALinkWriteOfMinusOneIsTriedAgainAndTheFrameArrives) {
    RecordingPeer device;
    link_ = connectTo(device.peer.port());
    gated_ = std::make_unique<GatedLink>(link_);
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(gated_.get()));
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->getAveragePing() != 9999; }));
    gated_->refuseNext(3);
    Kesp::IStream* s = nullptr;
    ASSERT_TRUE(muxer_->openStream(80, 1234, &s));  // its request is refused three times first
    EXPECT_EQ(gated_->refusalsLeft(), 0);
    EXPECT_EQ(s->writeData("after", 5), 5);
    ASSERT_TRUE(kesptest::eventually([&] { return device.saw("data#5"); }));
    EXPECT_TRUE(device.saw("CNTQ"));
    EXPECT_EQ(muxer_->state(), Kesp::tqMuxer::kStarted);

    s->close();
    delete s;

    // Refused without end: a failure, and the link goes.
    gated_->refuseNext(1 << 30);
    Kesp::IStream* never = nullptr;
    EXPECT_FALSE(muxer_->openStream(80, 1234, &never));
    // The sending thread marks the state as it leaves, after the link was closed.
    EXPECT_TRUE(kesptest::eventually([&] { return muxer_->state() != Kesp::tqMuxer::kStarted; }));
    EXPECT_GT(gated_->refusalsLeft(), (1 << 30) - 10 * Kesp::tqMuxerImp::kMaxLinkWriteRefusals);
    gated_->refuseNext(0);
    muxer_->stopLink();
}
