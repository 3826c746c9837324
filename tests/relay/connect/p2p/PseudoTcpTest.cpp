/*
 * Tests the PseudoTcp state machine without a network: each End collects the segments its protocol
 * writes, and the fixture carries them across, drops them or injects hand-built ones. A manual
 * clock stamps each segment, and delivery takes no time, so timers run only when a test advances
 * the clock and notifies the protocol. Many tests start with open, which connects both ends; after
 * it each side has used four sequence numbers for its connect message. The outbox is consumed by
 * delivery, while the history keeps each segment for later checks of times and counts.
 */
#include "relay/connect/p2p/PseudoTcp.h"

#include "relay/connect/p2p/PseudoTcpTime.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Kesp::IPseudoTcp;
using Kesp::IPseudoTcpNotify;
using Kesp::cricket::PseudoTcp;

namespace {

using Bytes = std::vector<uint8_t>;

// Network byte order. The caller must make sure that four bytes are there, as nothing is checked.
// The casts come before the shifts so that a high first byte does not reach the sign bit of an
// int.
uint32_t be32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t be16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

// A segment as the wire table lays it out, built without the protocol's code.
Bytes segment(uint32_t conv, uint32_t seq, uint32_t ack, uint8_t flags, uint16_t wnd, const Bytes& data = {}) {
    // The header is 24 bytes: conversation at 0, sequence at 4, acknowledgement at 8, flags at 13
    // and window at 14. Byte 12 and bytes 16 to 23 stay zero.
    Bytes s(24, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // The highest byte goes first: for 0x01020304 the shifts 24, 16, 8 and 0 give 01, 02, 03,
        // 04.
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(0, conv);
    put32(4, seq);
    put32(8, ack);
    s[13] = flags;
    s[14] = static_cast<uint8_t>(wnd >> 8);
    s[15] = static_cast<uint8_t>(wnd);
    s.insert(s.end(), data.begin(), data.end());
    return s;
}

// A written segment with the clock reading at that moment. The accessors rely on a whole 24-byte
// header, and dataLength would wrap around on anything shorter.
struct Sent {
    uint32_t time;
    Bytes bytes;
    uint32_t seq() const { return be32(bytes, 4); }
    uint32_t ack() const { return be32(bytes, 8); }
    uint8_t flags() const { return bytes[13]; }
    uint16_t window() const { return be16(bytes, 14); }
    size_t dataLength() const { return bytes.size() - 24; }
};

// One end: the protocol and what it told its owner.
struct End : IPseudoTcpNotify {
    std::unique_ptr<PseudoTcp> tcp;
    // Segments not yet delivered. Clearing this queue is how tests lose everything in flight, and
    // the history is not affected by it.
    std::deque<Sent> outbox;
    std::vector<Sent> history;
    int opened = 0, readable = 0, writeable = 0, closed = 0;
    uint32_t closedError = 0;
    std::vector<std::pair<int, std::string>> logs;
    // Runs inside the protocol's own call, so a test can look at the protocol's state at the very
    // moment of the notification.
    std::function<void()> onWriteable;
    std::string received;

    End() : tcp(new PseudoTcp(this, 0)) {}

    void OnTcpOpen(IPseudoTcp*) override { ++opened; }
    void OnTcpReadable(IPseudoTcp*) override { ++readable; }
    void OnTcpWriteable(IPseudoTcp*) override {
        ++writeable;
        if (onWriteable) onWriteable();
    }
    void OnTcpClosed(IPseudoTcp*, uint32_t error) override {
        ++closed;
        closedError = error;
    }
    WriteResult TcpWritePacket(IPseudoTcp*, const char* buffer, size_t length) override {
        // The bytes are copied, because the buffer belongs to the caller. Nothing is delivered
        // from here, so one end's write never runs the other end's code.
        Sent s{Kesp::talk_base::Time(), Bytes(buffer, buffer + length)};
        outbox.push_back(s);
        history.push_back(s);
        return WR_SUCCESS;
    }
    void Log(int level, const char* format, va_list args) override {
        // Longer messages are cut at 511 characters, so logged can find only text that lies before
        // that point.
        char text[512];
        vsnprintf(text, sizeof text, format, args);
        logs.emplace_back(level, text);
    }
    // The level must match exactly, while the text may stand anywhere in the message.
    bool logged(int level, const std::string& text) const {
        for (const auto& l : logs) {
            if (l.first == level && l.second.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Returns what NotifyPacket returned, which is false for a dropped segment and also for a
    // reset that was acted on.
    bool inject(const Bytes& b) { return tcp->NotifyPacket(reinterpret_cast<const char*>(b.data()), b.size()); }
    // Reads until Recv returns 0 or an error. Besides collecting the bytes this frees receive
    // buffer, so a test that wants a shrunken window must not call it.
    void drain() {
        char buf[65536];
        int n;
        while ((n = tcp->Recv(buf, sizeof buf)) > 0) received.append(buf, n);
    }
};

class PseudoTcpTest : public ::testing::Test {
protected:
    void SetUp() override { Kesp::TimeSource::install(&clock_); }
    void TearDown() override { Kesp::TimeSource::install(nullptr); }

    // Hands every queued segment of `from` to `to`, as long as segments flow;
    // `drop` decides per segment.
    void deliver(End& from, End& to, const std::function<bool(const Sent&)>& drop = nullptr) {
        // One direction only: replies gather in the outbox of `to` until it is delivered in turn.
        // A dropped segment leaves the queue but remains in the sender's history.
        while (!from.outbox.empty()) {
            Sent s = from.outbox.front();
            from.outbox.pop_front();
            if (drop && drop(s)) continue;
            to.inject(s.bytes);
        }
    }
    void exchange(std::function<bool(const Sent&)> dropAB = nullptr,
                  std::function<bool(const Sent&)> dropBA = nullptr) {
        // Runs until both queues are empty, at one single clock time. The bound of 1000 rounds
        // stops two ends that would keep answering each other.
        for (int i = 0; i < 1000 && (!a_.outbox.empty() || !b_.outbox.empty()); ++i) {
            deliver(a_, b_, dropAB);
            deliver(b_, a_, dropBA);
        }
    }
    // Moves the clock to the nearer timer of the two ends and runs both clocks.
    void tick() {
        long ta = 4000, tb = 4000;
        const bool na = a_.tcp->GetNextClock(Kesp::talk_base::Time(), ta);
        const bool nb = b_.tcp->GetNextClock(Kesp::talk_base::Time(), tb);
        // An end without a timer counts as 4000 ms and does not shorten the step. Only ends that
        // reported a timer are notified below.
        long step = std::min(na ? ta : 4000, nb ? tb : 4000);
        // A timer already due may report 0 or less. Moving by at least 1 ms keeps loops around
        // tick from standing still.
        clock_.advanceMilliseconds(std::max<long>(step, 1));
        if (na) a_.tcp->NotifyClock(0);
        if (nb) b_.tcp->NotifyClock(0);
    }
    void open() {
        // Both ends connect before anything is delivered, which makes this a simultaneous open.
        ASSERT_EQ(0, a_.tcp->Connect());
        ASSERT_EQ(0, b_.tcp->Connect());
        exchange();
        ASSERT_EQ(IPseudoTcp::TCP_ESTABLISHED, a_.tcp->State());
        ASSERT_EQ(IPseudoTcp::TCP_ESTABLISHED, b_.tcp->State());
    }
    uint32_t now() const { return Kesp::talk_base::Time(); }

    Kesp::ManualTimeSource clock_;
    End a_, b_;
};

TEST(PseudoTcpClockTest, ClockIsTheLibrarysMonotonicTimeCutTo32Bits) {
    // The source counts microseconds, so this is 5000000000 ms. Cut to 32 bits that reads
    // 5000000000 - 4294967296 = 705032704.
    Kesp::ManualTimeSource clock(5000000000000LL);  // 5e9 ms: beyond 32 bits
    Kesp::TimeSource::install(&clock);
    EXPECT_EQ(static_cast<uint32_t>(5000000000ULL), Kesp::talk_base::Time());
    clock.advanceMilliseconds(1500);
    EXPECT_EQ(static_cast<uint32_t>(5000001500ULL), Kesp::talk_base::Time());
    Kesp::TimeSource::install(nullptr);
    // Differences survive the wrap.
    EXPECT_EQ(10, Kesp::talk_base::TimeDiff(5, 0xFFFFFFFBu));
    // 0xFFFFFFFB lies 5 before the wrap and the other value 5 after it, so they are 10 apart; the
    // order of the arguments gives the sign.
    EXPECT_EQ(-10, Kesp::talk_base::TimeDiff(0xFFFFFFFBu, 5));
}

TEST_F(PseudoTcpTest, SimultaneousOpenGoesStraightToEstablishedAndCarriesBytesBothWays) {
    ASSERT_EQ(0, a_.tcp->Connect());
    ASSERT_EQ(0, b_.tcp->Connect());
    ASSERT_EQ(1u, a_.outbox.size());
    // A reference into the outbox: it must be used before exchange, which pops the segment.
    const Sent& syn = a_.outbox.front();
    EXPECT_EQ(PseudoTcp::kFlagControl, syn.flags());
    // Connect code, then the window-scale option with the default scale 1.
    EXPECT_EQ((Bytes{0, 3, 1, 1}), Bytes(syn.bytes.begin() + 24, syn.bytes.end()));

    exchange();
    EXPECT_EQ(1, a_.opened);
    EXPECT_EQ(1, b_.opened);
    // With both sides connecting, each already sent its own connect message, so the intermediate
    // state of a passive end must not appear.
    EXPECT_FALSE(a_.logged(3, "TCP_SYN_RECEIVED"));
    EXPECT_TRUE(a_.logged(3, "pseudotcp : state TCP_SYN_SENT => TCP_ESTABLISHED"));

    EXPECT_EQ(5, a_.tcp->Send("hello", 5));
    EXPECT_EQ(3, b_.tcp->Send("hey", 3));
    exchange();
    a_.drain();
    b_.drain();
    EXPECT_EQ("hey", a_.received);
    EXPECT_EQ("hello", b_.received);
    EXPECT_EQ(1, b_.readable);
}

TEST_F(PseudoTcpTest, PassiveEndOpensOnTheFirstSegmentAfterTheConnect) {
    ASSERT_EQ(0, a_.tcp->Connect());
    // Only a's message is carried over, and b never calls Connect. It answers from its initial
    // state and has to wait for one more segment from a before it is open.
    deliver(a_, b_);
    EXPECT_EQ(IPseudoTcp::TCP_SYN_RECEIVED, b_.tcp->State());
    exchange();
    EXPECT_EQ(IPseudoTcp::TCP_ESTABLISHED, a_.tcp->State());
    EXPECT_EQ(IPseudoTcp::TCP_ESTABLISHED, b_.tcp->State());
    EXPECT_TRUE(b_.logged(2, "State: TCP_ESTABLISHED"));
    EXPECT_EQ(1, b_.opened);
}

TEST_F(PseudoTcpTest, CallsOutOfStateFailWithTheirErrorNumbers) {
    char buf[8];
    // GetError is read straight after each failing call, so every pair of lines checks the error
    // of that call.
    EXPECT_EQ(-1, a_.tcp->Send("x", 1));
    EXPECT_EQ(ENOTCONN, a_.tcp->GetError());
    EXPECT_EQ(-1, a_.tcp->Recv(buf, sizeof buf));
    EXPECT_EQ(ENOTCONN, a_.tcp->GetError());
    ASSERT_EQ(0, a_.tcp->Connect());
    EXPECT_EQ(-1, a_.tcp->Connect());
    EXPECT_EQ(EINVAL, a_.tcp->GetError());
    ASSERT_EQ(0, b_.tcp->Connect());
    exchange();
    // The same Recv that failed with ENOTCONN above now reports only that no data is waiting.
    EXPECT_EQ(-1, a_.tcp->Recv(buf, sizeof buf));
    EXPECT_EQ(EWOULDBLOCK, a_.tcp->GetError());
}

TEST_F(PseudoTcpTest, DatagramSizesAtTheHeaderAndTheLimit) {
    open();
    struct Case {
        size_t size;
        // 23 is one byte short of a header and 24 is a header without data; 65535 is the largest
        // size accepted.
        bool processed;
    } cases[] = {{0, false}, {23, false}, {24, true}, {65535, true}, {65536, false}};
    for (const Case& c : cases) {
        Bytes d(c.size, 0);
        // From 24 bytes on, the datagram gets a valid header for conversation 0, so that its size
        // alone decides.
        if (c.size >= 24) d = segment(0, 0, 0, 0, 0, Bytes(c.size - 24, 0));
        EXPECT_EQ(c.processed, b_.inject(d)) << c.size;
    }
    EXPECT_TRUE(b_.logged(3, "packet too large"));
    EXPECT_EQ(IPseudoTcp::TCP_ESTABLISHED, b_.tcp->State());
}

TEST_F(PseudoTcpTest, SegmentOfAnotherConversationIsDropped) {
    ASSERT_EQ(0, b_.tcp->Connect());
    // Apart from the conversation number 1 this is a proper connect message, so the refusal can
    // only come from that number.
    EXPECT_FALSE(b_.inject(segment(1, 0, 0, PseudoTcp::kFlagControl, 0, {0, 3, 1, 1})));
    EXPECT_TRUE(b_.logged(4, "wrong conversation"));
    EXPECT_EQ(IPseudoTcp::TCP_SYN_SENT, b_.tcp->State());
}

TEST_F(PseudoTcpTest, ResetClosesWithConnectionReset) {
    open();
    // NotifyPacket returns false although the reset takes effect, so the state and the reported
    // error are what count.
    EXPECT_FALSE(b_.inject(segment(0, 0, 0, PseudoTcp::kFlagReset, 0)));
    EXPECT_EQ(IPseudoTcp::TCP_CLOSED, b_.tcp->State());
    EXPECT_EQ(ECONNRESET, static_cast<int>(b_.closedError));
    // A closed end refuses even a well-formed segment, and says so in the log.
    EXPECT_FALSE(b_.inject(segment(0, 0, 0, 0, 0)));
    EXPECT_TRUE(b_.logged(4, "closed"));
}

TEST_F(PseudoTcpTest, BadControlSegmentsAreDropped) {
    ASSERT_EQ(0, b_.tcp->Connect());
    // The control flag without any data: there is no byte to read a code from.
    EXPECT_FALSE(b_.inject(segment(0, 0, 0, PseudoTcp::kFlagControl, 0)));
    EXPECT_TRUE(b_.logged(4, "Missing control code"));
    // Code 7 is unknown. Neither segment may move the connection on, so the state stays at
    // TCP_SYN_SENT.
    EXPECT_FALSE(b_.inject(segment(0, 0, 0, PseudoTcp::kFlagControl, 0, {7})));
    EXPECT_TRUE(b_.logged(3, "Unknown control code: 7"));
    EXPECT_EQ(IPseudoTcp::TCP_SYN_SENT, b_.tcp->State());
}

// Connect messages with various options, sent by a hand-made peer.
struct OptionCase {
    const char* name;
    int receiveBuffer;  // 0: default
    // Each option is a kind, a length and that many bytes. Unlike in TCP, the length leaves out
    // the kind and length bytes themselves: {3, 1, 2} is a window scale of 2.
    Bytes options;      // after the connect code
    int expectReceiveBuffer;
    uint8_t expectReceiveScale;
    uint8_t expectSendScale;
    const char* expectLog;
};

class PseudoTcpOptionTest : public PseudoTcpTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(PseudoTcpOptionTest, ConnectOptions) {
    const OptionCase& c = GetParam();
    // Has to come before Connect, since the buffer size determines the scale announced there.
    if (c.receiveBuffer != 0) b_.tcp->SetOption(IPseudoTcp::OPT_RCVBUF, c.receiveBuffer);
    ASSERT_EQ(0, b_.tcp->Connect());
    // The leading 0 is the connect code; the options follow it.
    Bytes data{0};
    data.insert(data.end(), c.options.begin(), c.options.end());
    EXPECT_TRUE(b_.inject(segment(0, 0, 0, PseudoTcp::kFlagControl, 1000, data)));
    EXPECT_EQ(IPseudoTcp::TCP_ESTABLISHED, b_.tcp->State());
    int rcv = 0;
    b_.tcp->GetOption(IPseudoTcp::OPT_RCVBUF, &rcv);
    EXPECT_EQ(c.expectReceiveBuffer, rcv);
    EXPECT_EQ(c.expectReceiveScale, b_.tcp->receiveWindowScale());
    EXPECT_EQ(c.expectSendScale, b_.tcp->sendWindowScale());
    // An empty expectation means no log line is checked. Otherwise level 3 or level 4 will do, as
    // the cases log at different levels.
    if (c.expectLog[0] != 0) {
        EXPECT_TRUE(b_.logged(3, c.expectLog) || b_.logged(4, c.expectLog)) << c.expectLog;
    }
}

// The receive scale is the shift that brings the buffer into the 16-bit window field: 60000 needs
// 0, 87040 needs 1 (43520) and 200000 needs 2 (50000). The buffer is also rounded down to a
// multiple of that unit, so 200001 becomes 200000. If the peer announces no scale, a buffer that
// needs one falls back to 87040, while 60000 is kept. A peer's scale is capped at 14, the limit
// TCP sets too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PseudoTcpOptionTest,
    ::testing::Values(
        OptionCase{"scale2", 0, {3, 1, 2}, 87040, 1, 2, ""},
        OptionCase{"noScaleResetsTo87040", 200000, {}, 87040, 1, 0, "Peer doesn't support window scaling"},
        OptionCase{"noScaleUnscaledBufferKept", 60000, {}, 60000, 0, 0, "Peer doesn't support window scaling"},
        OptionCase{"scaleLength2Ignored", 200001, {3, 2, 1, 1}, 200000, 2, 0, "Invalid window scale option received."},
        OptionCase{
            "mssSkipped", 0, {2, 2, 5, 0, 3, 1, 1}, 87040, 1, 1, "Peer specified MSS option which is not supported."},
        OptionCase{"noopThenScale", 0, {1, 1, 3, 1, 3}, 87040, 1, 3, ""},
        OptionCase{"lengthPastEnd", 0, {3, 5, 1}, 87040, 1, 0, "Invalid option length received."},
        OptionCase{"endOfOptionsStops", 0, {0, 3, 1, 2}, 87040, 1, 0, "Peer doesn't support window scaling"},
        OptionCase{"hugeScaleCapped", 0, {3, 1, 200}, 87040, 1, 14, ""}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST_F(PseudoTcpTest, ReceiveBufferOf71680HasScaleOneAndAdvertisesHalfTheFreeSpace) {
    b_.tcp->SetOption(IPseudoTcp::OPT_RCVBUF, 71680);
    EXPECT_EQ(1, b_.tcp->receiveWindowScale());
    ASSERT_EQ(0, a_.tcp->Connect());
    ASSERT_EQ(0, b_.tcp->Connect());
    // b's connect message announces scale 1.
    EXPECT_EQ((Bytes{0, 3, 1, 1}), Bytes(b_.outbox.front().bytes.begin() + 24, b_.outbox.front().bytes.end()));
    exchange();
    // 71680 does not fit into 16 bits, but 35840 does.
    EXPECT_EQ(71680 / 2, b_.history.back().window());

    const std::string data(1000, 'x');
    ASSERT_EQ(1000, a_.tcp->Send(data.data(), data.size()));
    // b is not drained, so the 1000 bytes still take up its buffer and the field drops from 35840
    // to 35340.
    deliver(a_, b_);
    // Unread bytes shrink the window; the field carries it halved.
    EXPECT_EQ((71680 - 1000) / 2, b_.history.back().window());
}

TEST_F(PseudoTcpTest, ThirdDuplicateAckRetransmitsOnceThenRecoveryResendsTheNextHole) {
    open();
    a_.tcp->NotifyMTU(1492);
    b_.tcp->NotifyMTU(1492);
    // 1492 - 116 = 1376 bytes of data in each segment.
    const uint32_t mss = a_.tcp->segmentSize();
    ASSERT_EQ(1492u - 116u, mss);
    // Open the congestion window first.
    std::string warm(20 * mss, 'w');
    ASSERT_EQ(static_cast<int>(warm.size()), a_.tcp->Send(warm.data(), warm.size()));
    for (int i = 0; i < 50 && b_.received.size() < warm.size(); ++i) {
        exchange();
        b_.drain();
    }
    ASSERT_EQ(warm, b_.received);
    exchange();
    // From here on, the queue and the history hold only the segments of the payload, which the
    // sequence numbers and send counts below depend on.
    a_.outbox.clear();
    a_.history.clear();
    b_.received.clear();

    std::string payload;
    // Each segment has a letter of its own, so a lost or misplaced one shows in the comparison.
    for (int i = 0; i < 8; ++i) payload += std::string(mss, static_cast<char>('a' + i));
    ASSERT_EQ(static_cast<int>(payload.size()), a_.tcp->Send(payload.data(), payload.size()));
    // All eight must go out at once. With the first and third lost, six segments arrive behind the
    // first hole, enough for three duplicate acknowledgements.
    ASSERT_GE(a_.outbox.size(), 8u);
    const uint32_t first = a_.outbox[0].seq();
    const uint32_t third = a_.outbox[2].seq();
    // Lose the first and the third segment once.
    std::vector<uint32_t> lost{first, third};
    // A sequence number is removed from the list once it matched, so the retransmission gets
    // through. Segments without data are passed over, as they can carry the same number.
    auto drop = [&](const Sent& s) {
        for (auto it = lost.begin(); it != lost.end(); ++it) {
            if (s.dataLength() > 0 && s.seq() == *it) {
                lost.erase(it);
                return true;
            }
        }
        return false;
    };
    // The exchange never moves the clock, so the holes can be filled only by acknowledgements, not
    // by the retransmit timer.
    exchange(drop, nullptr);
    b_.drain();

    // Counts from the history, which also holds the segments that were dropped on the way.
    auto sendsOf = [&](uint32_t seq) {
        int n = 0;
        for (const Sent& s : a_.history) n += (s.dataLength() > 0 && s.seq() == seq) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(2, sendsOf(first));  // the original and one fast retransmission
    EXPECT_EQ(2, sendsOf(third));  // resent when the ack below the recovery point arrived
    EXPECT_EQ(payload, b_.received);
    for (const Sent& s : a_.history) EXPECT_EQ(s.time, a_.history.front().time);  // no time-out was needed
}

TEST_F(PseudoTcpTest, UnansweredConnectIsResentEvery3000MsAndAbortsAtThe31stAttempt) {
    ASSERT_EQ(0, a_.tcp->Connect());
    const uint32_t start = now();
    for (int i = 0; i < 200 && a_.closed == 0; ++i) {
        // Emptying the queue loses each connect message before b can see it.
        a_.outbox.clear();
        tick();
    }
    ASSERT_EQ(1, a_.closed);
    EXPECT_EQ(ECONNABORTED, static_cast<int>(a_.closedError));
    EXPECT_EQ(IPseudoTcp::TCP_CLOSED, a_.tcp->State());
    EXPECT_TRUE(a_.logged(1, "too many retransmits"));
    // The sends fall at 0, 3000 and so on up to 29 x 3000 = 87000 ms. The 31st attempt, due at
    // 90000 ms, closes the connection instead of sending.
    ASSERT_EQ(30u, a_.history.size());
    for (size_t i = 0; i < a_.history.size(); ++i) {
        EXPECT_EQ(0u, a_.history[i].seq());
        EXPECT_EQ(start + 3000 * i, a_.history[i].time) << i;
    }
    EXPECT_EQ(start + 30 * 3000, now());
}

TEST_F(PseudoTcpTest, EstablishedRetransmissionsDoubleUpTo60sAndStopAfter15Sends) {
    open();
    EXPECT_EQ(250u, a_.tcp->retransmitTimeout());  // round trips of 0 ms: the lower bound
    // Drops the segments of the opening, so that the first entry is the first send of the data.
    a_.history.clear();
    ASSERT_EQ(4, a_.tcp->Send("data", 4));
    for (int i = 0; i < 400 && a_.closed == 0; ++i) {
        // Both queues are emptied, so neither the data nor an acknowledgement ever arrives.
        a_.outbox.clear();
        b_.outbox.clear();
        tick();
    }
    ASSERT_EQ(1, a_.closed);
    EXPECT_EQ(ECONNABORTED, static_cast<int>(a_.closedError));
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < a_.history.size(); ++i) gaps.push_back(a_.history[i].time - a_.history[i - 1].time);
    EXPECT_EQ(15u, a_.history.size());
    // Fifteen sends leave fourteen gaps. The time-out doubles from 250 to 32000 ms; the next step
    // would be 64000 and is held at 60000 for the remaining six.
    const std::vector<uint32_t> expected{250,   500,   1000,  2000,  4000,  8000,  16000,
                                         32000, 60000, 60000, 60000, 60000, 60000, 60000};
    EXPECT_EQ(expected, gaps);
}

TEST_F(PseudoTcpTest, LongRoundTripKeepsTheTimeoutAtItsUpperBound) {
    open();
    ASSERT_EQ(4, a_.tcp->Send("data", 4));
    deliver(a_, b_);
    // The clock is moved directly and not through tick. NotifyClock is not called, so no
    // retransmission comes between and the whole 100 s count as one round trip.
    clock_.advanceMilliseconds(100000);  // the acknowledgement comes back 100 s later
    deliver(b_, a_);
    EXPECT_EQ(60000u, a_.tcp->retransmitTimeout());
}

TEST_F(PseudoTcpTest, FullSendBufferWouldBlockUntilBelowHalfOfBothBuffers) {
    // Set before open because the connection starts with the window this buffer allows.
    a_.tcp->SetOption(IPseudoTcp::OPT_RCVBUF, 8192);
    open();
    a_.tcp->NotifyMTU(1492);
    const size_t mss = a_.tcp->segmentSize();
    // (87040 + 8192) / 2 = 47616 bytes: the amount still queued has to fall below this before the
    // owner is told to write again.
    const size_t threshold = (87040 + 8192) / 2;
    std::string chunk(100000, 'z');
    size_t queued = 0;
    int n;
    while ((n = a_.tcp->Send(chunk.data(), chunk.size())) > 0) queued += n;
    EXPECT_EQ(-1, n);
    EXPECT_EQ(EWOULDBLOCK, a_.tcp->GetError());
    EXPECT_EQ(87040u, queued);

    size_t bufferedAtWriteable = 0;
    // Reads the fill level inside the notification, before later acknowledgements can lower it
    // further.
    a_.onWriteable = [&] { bufferedAtWriteable = a_.tcp->sendBuffered(); };
    // One segment at a time, so the buffer empties in steps of a segment.
    for (int i = 0; i < 2000 && a_.writeable == 0; ++i) {
        if (!a_.outbox.empty()) {
            Sent s = a_.outbox.front();
            a_.outbox.pop_front();
            b_.inject(s.bytes);
        }
        b_.drain();
        deliver(b_, a_);
        // With nothing left to carry, only a timer can get the sender going again.
        if (a_.outbox.empty()) tick();
    }
    ASSERT_EQ(1, a_.writeable);
    EXPECT_LT(bufferedAtWriteable, threshold);
    // Two segments are 2 x 1376 = 2752 bytes, so the notification must come between 44864 and
    // 47615 bytes, soon after the threshold was crossed.
    EXPECT_GE(bufferedAtWriteable + 2 * mss, threshold);
    EXPECT_GT(a_.tcp->Send(chunk.data(), chunk.size()), 0);
}

TEST_F(PseudoTcpTest, OutOfOrderDataIsHeldAndJoinsWhenTheHoleFills) {
    open();
    a_.tcp->NotifyMTU(1492);
    const uint32_t mss = a_.tcp->segmentSize();
    std::string payload(3 * mss, 0);
    // The pattern repeats every 256 bytes, and 1376 is not a multiple of that, so segments put
    // together in the wrong order would not compare equal.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    // Enough window for three segments right away.
    for (int i = 0; i < 5; ++i) {
        std::string w(mss, 'w');
        a_.tcp->Send(w.data(), w.size());
        exchange();
        b_.drain();
    }
    b_.received.clear();
    ASSERT_EQ(static_cast<int>(payload.size()), a_.tcp->Send(payload.data(), payload.size()));
    ASSERT_GE(a_.outbox.size(), 3u);
    // Copies, because the outbox is cleared next and the test then chooses the order of arrival
    // itself.
    Sent s0 = a_.outbox[0], s1 = a_.outbox[1], s2 = a_.outbox[2];
    a_.outbox.clear();
    // Reversed, one duplicated.
    b_.inject(s2.bytes);
    b_.inject(s2.bytes);
    b_.inject(s1.bytes);
    b_.drain();
    // Bytes behind the hole must not become readable before the first segment arrives.
    EXPECT_EQ("", b_.received);
    b_.inject(s0.bytes);
    b_.drain();
    EXPECT_EQ(payload, b_.received);
}

// A control segment taken in order after data held out of order: the held
// bytes no longer line up with the stream, so they are dropped and come
// again from the sender rather than delivered shifted.
TEST_F(PseudoTcpTest, ControlSegmentInOrderDoesNotShiftHeldData) {
    open();
    const uint32_t next = 4;  // after a's connect message
    // The three bytes sit at 14 to 16 and are held, since b expects 4 next.
    EXPECT_TRUE(b_.inject(segment(0, next + 10, 4, 0, 1000, {'R', 'L', 'D'})));
    // Two connect messages of four bytes fill 4 to 11. They use sequence numbers but give the
    // reader nothing, so the next data starts at 12.
    EXPECT_TRUE(b_.inject(segment(0, next, 4, PseudoTcp::kFlagControl, 1000, {0, 3, 1, 1, 0, 3, 1, 1})));
    EXPECT_TRUE(b_.inject(segment(0, next + 8, 4, 0, 1000, {'W', 'O'})));
    b_.drain();
    EXPECT_EQ("WO", b_.received);
    // W and O take 12 and 13. An acknowledgement of 14 tells the sender that the held bytes are
    // not counted, so it will send them again.
    EXPECT_EQ(next + 10, b_.history.back().ack());
    EXPECT_TRUE(b_.inject(segment(0, next + 10, 4, 0, 1000, {'R', 'L', 'D'})));
    b_.drain();
    EXPECT_EQ("WORLD", b_.received);
}

// Connect messages queued again during a slow opening travel one per
// segment once the connection is up, each with its code, and the data behind
// them follows even through the smallest congestion window.
TEST_F(PseudoTcpTest, ConnectMessagesQueuedWhileOpeningGoOutWholeAfterwards) {
    a_.tcp->NotifyMTU(1492);  // segments of 1376 bytes once open
    ASSERT_EQ(0, a_.tcp->Connect());
    // 400 connect attempts' worth of time without an answer: 1600 bytes of
    // connect messages, more than one segment.
    for (int i = 0; i < 400; ++i) {
        // The 400 steps cover 40.4 s, well below the 90 s after which an unanswered connect gives
        // up. At four bytes each, the queued messages make 1600 bytes, more than one segment of
        // 1376.
        clock_.advanceMilliseconds(101);
        a_.tcp->NotifyClock(0);
    }
    // All that was sent so far is lost, so b learns of the connection only from a later
    // retransmission.
    a_.outbox.clear();
    ASSERT_EQ(0, b_.tcp->Connect());
    for (int i = 0; i < 50 && b_.tcp->State() != IPseudoTcp::TCP_ESTABLISHED; ++i) {
        exchange();
        tick();
    }
    ASSERT_EQ(IPseudoTcp::TCP_ESTABLISHED, a_.tcp->State());
    ASSERT_EQ(IPseudoTcp::TCP_ESTABLISHED, b_.tcp->State());
    ASSERT_EQ(4, a_.tcp->Send("data", 4));
    for (int i = 0; i < 200 && b_.received.empty(); ++i) {
        exchange();
        b_.drain();
        // Each round also moves the clock, so that segments waiting for a timer get their turn.
        tick();
    }
    EXPECT_EQ("data", b_.received);
    EXPECT_FALSE(b_.logged(3, "Unknown control code"));
    for (const Sent& s : a_.history) {
        if (s.flags() & PseudoTcp::kFlagControl) {
            // The byte after the header is the connect code, and 24 + 4 = 28 bytes means exactly
            // one connect message in each control segment.
            EXPECT_EQ(0, s.bytes[24]);
            EXPECT_EQ(28u, s.bytes.size());
        }
    }
}

}  // namespace
