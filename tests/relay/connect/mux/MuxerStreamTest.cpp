#include "MuxTestSupport.h"

#include "relay/connect/mux/tqMuxerSlaveThread.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/RelayTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

using namespace muxtest;
using kesptest::MuxAdmin;
using kesptest::recordU32;

namespace {

class MuxerStreamTest : public MuxFixture {};

struct Reader : Kesp::IStreamReadHandler {
    std::mutex mutex;
    Bytes got;
    int64_t last = 0;
    void readData(void* data, int64_t n) override {
        std::lock_guard<std::mutex> l(mutex);
        last = n;
        if (data != nullptr && n > 0)
            got.insert(got.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
    }
    size_t size() {
        std::lock_guard<std::mutex> l(mutex);
        return got.size();
    }
};

/// An acceptor that gives slot 5 to each request, then sends `early` bytes
/// in that slot before anything is read, and records what follows.
struct StreamPeer {
    size_t early = 0;
    bool sizes = false;  // record stream frames by payload size
    std::mutex mutex;
    std::vector<uint32_t> ids;
    std::vector<std::string> after;
    std::atomic<bool> sentEarly{false};
    kesptest::FakePeer peer{[this](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(0));
        for (;;) {
            kesptest::MuxFrame f;
            if (!readFrame(conn, f)) return;
            if (f.slot != 0) {
                std::lock_guard<std::mutex> l(mutex);
                after.push_back(sizes ? "data#" + std::to_string(f.payload.size())
                                      : "data:" + kesptest::textOf(f.payload));
                continue;
            }
            MuxAdmin a = kesptest::muxAdmin(f);
            if (a.command == "ECPI") continue;
            {
                std::lock_guard<std::mutex> l(mutex);
                after.push_back(a.command);
            }
            if (a.command == "CNTQ") {
                const uint32_t id = recordU32(a, "ID  ");
                {
                    std::lock_guard<std::mutex> l(mutex);
                    ids.push_back(id);
                }
                using namespace kesptest;
                conn.write(muxAdminFrame("CNTR", cat({tlvU32("STTS", 0), tlvU16("SLOT", 5), tlvU32("ID  ", id)})));
                for (size_t sent = 0; sent < early; sent += 4000)
                    conn.write(muxFrame(5, Bytes(std::min<size_t>(4000, early - sent), 0x61)));
                sentEarly = true;
            }
            if (a.command == "CLSQ") return;
        }
    }};
    bool saw(const std::string& what) {
        std::lock_guard<std::mutex> l(mutex);
        return std::find(after.begin(), after.end(), what) != after.end();
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> l(mutex);
        return after;
    }
};

/// A connected loopback pair: the library's stream and the far end's descriptor.
bool localPair(Kesp::TcpStream*& stream, int& far) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listener);
        return false;
    }
    stream = connectTo(ntohs(a.sin_port));
    far = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return far >= 0;
}

}  // namespace

TEST_F(MuxerStreamTest, BytesBeforeTheFirstReadWaitInThePrebufferAndReachIt) {
    StreamPeer p;
    p.early = 10000;
    link_ = connectTo(p.peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    Kesp::IStream* none = nullptr;
    EXPECT_FALSE(muxer_->openStream(0, 1234, &none));  // consumes id 0
    Kesp::IStream* s = nullptr;
    ASSERT_TRUE(muxer_->openStream(80, 1234, &s));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(kesptest::eventually([&] { return p.sentEarly.load(); }));
    {
        std::lock_guard<std::mutex> l(p.mutex);
        ASSERT_EQ(p.ids.size(), 1u);
        EXPECT_EQ(p.ids[0], 1u);
    }
    // Wait until the link delivered every early byte (the link's frame count).
    ASSERT_TRUE(kesptest::eventually([&] {
        int rx = 0, tx = 0;
        muxer_->getRxTxPacketCount(rx, tx);
        return rx >= 1 + 1 + 3;  // STRR, CNTR, three stream frames
    }));
    Reader r;
    uint8_t buffer[4096];
    while (r.size() < 10000) {
        const size_t before = r.size();
        s->asyncReadData(buffer, sizeof buffer, &r);
        ASSERT_GT(r.size(), before);
    }
    EXPECT_EQ(r.got, Bytes(10000, 0x61));
    EXPECT_EQ(s->writeData("ping", 4), 4);
    ASSERT_TRUE(kesptest::eventually([&] { return p.saw("data:ping"); }));
    s->close();
    ASSERT_TRUE(kesptest::eventually([&] { return p.saw("DCNQ"); }));
    EXPECT_EQ(s->writeData("late", 4), -1);  // the slave is gone
    delete s;
    muxer_->stopLink();
}

TEST_F(MuxerStreamTest, MoreThanThePrebufferBeforeTheFirstReadEndsTheStream) {
    StreamPeer p;
    p.early = 20000;
    link_ = connectTo(p.peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    Kesp::IStream* s = nullptr;
    // The overflow may come before the opener holds the stream: then the open fails.
    (void)muxer_->openStream(80, 1234, &s);
    ASSERT_TRUE(kesptest::eventually([&] { return p.saw("DCNQ"); }));
    EXPECT_EQ(log.count("Prebuffer overflow"), 1u);
    delete s;
    muxer_->stopLink();
}

TEST_F(MuxerStreamTest, ALocalConnectionThatClosesWithThreeFramesQueuedSendsThemThenDcnq) {
    installManualClock();  // no keep-alive ticks of its own
    StreamPeer p;
    p.sizes = true;
    link_ = connectTo(p.peer.port());
    gated_ = std::make_unique<GatedLink>(link_);
    makeMuxer();
    kesptest::CapturingHandler log;
    ASSERT_TRUE(muxer_->startLinkTx(gated_.get()));
    Kesp::TcpStream* local = nullptr;
    int far = -1;
    ASSERT_TRUE(localPair(local, far));
    ASSERT_TRUE(muxer_->mapLocalSocketToRemotePort(80, local, 1234));
    // The transmit thread is held in the write of a ping, so what follows stays queued.
    gated_->shut();
    ASSERT_TRUE(Kesp::tqMuxerMessage::sendPingOrPong(*muxer_, false, 77));
    ASSERT_TRUE(kesptest::eventually([&] { return gated_->holding(); }));
    const int payload = muxer_->layout().maxPayload();
    const Bytes bytes(3 * payload, 0x62);
    ASSERT_EQ(::write(far, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(far);
    ASSERT_TRUE(kesptest::eventually([&] { return muxer_->queuedPackets() == 4; }));  // 3 frames and "DCNQ"
    EXPECT_EQ(log.count("slave thread socket Pipe received an error"), 1u);
    EXPECT_EQ(p.seen(), std::vector<std::string>{"CNTQ"});
    gated_->open();
    ASSERT_TRUE(kesptest::eventually([&] { return p.saw("DCNQ"); }));
    const std::string frame = "data#" + std::to_string(payload);
    EXPECT_EQ(p.seen(), (std::vector<std::string>{"CNTQ", frame, frame, frame, "DCNQ"}));
    // Once its request is on the link the stream is forgotten.
    EXPECT_TRUE(kesptest::eventually([&] { return muxer_->streamCount() == 0; }));
    muxer_->stopLink();
}

namespace {

/// An acceptor that gives slots 5 and 6 to the first two requests. "flood"
/// on slot 6 is answered with `flood` bytes on slot 5; other stream bytes
/// and admin requests are recorded.
struct TwoStreamPeer {
    size_t flood = 0;
    std::atomic<bool> flooded{false};
    std::mutex mutex;
    std::vector<std::string> seen;
    kesptest::FakePeer peer{[this](Conn& conn, int) {
        if (readAdmin(conn).command != "STRQ") return;
        conn.write(strr(0));
        uint16_t nextSlot = 5;
        for (;;) {
            kesptest::MuxFrame f;
            if (!readFrame(conn, f)) return;
            if (f.slot == 6 && kesptest::textOf(f.payload) == "flood") {
                for (size_t sent = 0; sent < flood; sent += 4000) conn.write(kesptest::muxFrame(5, Bytes(4000, 0x61)));
                flooded = true;
                continue;
            }
            std::string what = f.slot != 0 ? kesptest::textOf(f.payload) : kesptest::muxAdmin(f).command;
            if (what == "ECPI") continue;
            {
                std::lock_guard<std::mutex> l(mutex);
                seen.push_back(what);
            }
            if (what == "CNTQ") {
                using namespace kesptest;
                const uint32_t id = recordU32(muxAdmin(f), "ID  ");
                conn.write(
                    muxAdminFrame("CNTR", cat({tlvU32("STTS", 0), tlvU16("SLOT", nextSlot++), tlvU32("ID  ", id)})));
            }
            if (what == "CLSQ") return;
        }
    }};
    bool saw(const std::string& what) {
        std::lock_guard<std::mutex> l(mutex);
        return std::find(seen.begin(), seen.end(), what) != seen.end();
    }
};

int unsentBytes(int fd) {
    int n = 0;
    return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : 0;
}

/// Two mapped streams over a link to `peer`: slot 5, whose local reader has
/// small buffers and reads nothing, and slot 6.
struct TwoStreams {
    Kesp::TcpStream* slow = nullptr;
    Kesp::TcpStream* other = nullptr;
    int slowFd = -1, slowFar = -1, otherFar = -1;

    bool map(Kesp::tqMuxerImp& muxer) {
        if (!localPair(slow, slowFar) || !localPair(other, otherFar)) return false;
        const int small = 4096;
        slowFd = slow->socket()->fd();
        if (::setsockopt(slowFd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) != 0 ||
            ::setsockopt(slowFar, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0)
            return false;
        return muxer.mapLocalSocketToRemotePort(80, slow, 1234) &&  // slot 5
               muxer.mapLocalSocketToRemotePort(80, other, 1234);   // slot 6
    }
    ~TwoStreams() {
        if (slowFar >= 0) ::close(slowFar);
        if (otherFar >= 0) ::close(otherFar);
    }
};

}  // namespace

TEST_F(MuxerStreamTest, ALocalConnectionThatTakesNothingLeavesTheOtherStreamsSending) {
    installManualClock();  // the slow stream's write budget does not run out
    TwoStreamPeer p;
    p.flood = 1 << 20;
    link_ = connectTo(p.peer.port());
    makeMuxer();
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    TwoStreams streams;
    ASSERT_TRUE(streams.map(*muxer_));
    // The far side floods slot 5 until its local connection is full.
    ASSERT_EQ(::write(streams.otherFar, "flood", 5), 5);
    ASSERT_TRUE(kesptest::eventually([&] { return p.flooded.load() && unsentBytes(streams.slowFd) > 0; }));

    ASSERT_EQ(::write(streams.otherFar, "after", 5), 5);
    EXPECT_TRUE(kesptest::eventually([&] { return p.saw("after"); }));
    // The slow stream's writes fail once its reader is gone, and the link can stop.
    ::close(streams.slowFar);
    streams.slowFar = -1;
    muxer_->stopLink();
}

TEST_F(MuxerStreamTest, ALocalConnectionThatTakesNothingForItsBudgetEndsAndTheLinkStays) {
    TwoStreamPeer p;
    p.flood = 1 << 20;
    link_ = connectTo(p.peer.port());
    makeMuxer();
    kesptest::CapturingHandler log;
    ASSERT_TRUE(muxer_->startLinkTx(link_));
    TwoStreams streams;
    ASSERT_TRUE(streams.map(*muxer_));
    ASSERT_EQ(::write(streams.otherFar, "flood", 5), 5);
    // About a second without room: the stream ends with its disconnect request.
    ASSERT_TRUE(kesptest::eventually([&] { return p.saw("DCNQ"); }));
    EXPECT_GE(log.count("Data are not consumed fast enough, goodbye sucker"), 1u);
    ASSERT_EQ(::write(streams.otherFar, "after", 5), 5);
    EXPECT_TRUE(kesptest::eventually([&] { return p.saw("after"); }));
    muxer_->stopLink();
}
