#include "relay/connect/p2p/tqStunnedTcp.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/UdpImpairmentRelay.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Kesp;

namespace {

// Stands in for the ICE engine's object: a kick makes it deliver again.
struct EngineObject : Object {
    tqStunnedTcp* stream = nullptr;
    int kicks = 0;
    void event(Event* event) override {
        if (event->type() == tqStunnedTcp::kKickEventType && stream != nullptr) {
            ++kicks;
            stream->OnTcpReadable(nullptr);
            stream->endInjectData();
            return;
        }
        Object::event(event);
    }
};

// Collects what a stream delivers; re-arms itself while `rearm`.
struct TcpReader : IStreamReadHandler {
    IStream* stream = nullptr;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::mutex mutex;
    std::string data;
    std::vector<int64_t> results;
    bool rearm = true;
    void arm() { stream->asyncReadData(buffer.data(), static_cast<int64_t>(buffer.size()), this); }
    void readData(void* bytes, int64_t length) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(length);
            if (length > 0) data.append(static_cast<char*>(bytes), static_cast<size_t>(length));
        }
        if (rearm && length > 0) arm();
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return data.size();
    }
};

struct TcpClockInstall {
    explicit TcpClockInstall(ManualTimeSource* clock) { TimeSource::install(clock); }
    ~TcpClockInstall() { TimeSource::install(nullptr); }
};

class StunnedTcpTest : public ::testing::Test {
protected:
    // End a is index 0, end b index 1; with a relay each sends to its side of it.
    void make(bool throughRelay, const kesptest::Impairment& impairment = {}) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(sockets_[i].bind(HostAddress(HostAddress::LocalHost), 0));
            sockets_[i].setSocketNonBlocking(true);
        }
        uint16_t peer[2] = {sockets_[1].localPort(), sockets_[0].localPort()};
        if (throughRelay) {
            relay_ = std::make_unique<kesptest::UdpImpairmentRelay>(impairment);
            ASSERT_TRUE(relay_->ok());
            relay_->setEnds(sockets_[0].localPort(), sockets_[1].localPort());
            peer[0] = relay_->portA();
            peer[1] = relay_->portB();
        }
        for (int i = 0; i < 2; ++i) {
            streams_[i] =
                std::make_unique<tqStunnedTcp>(&sockets_[i], HostAddress(HostAddress::LocalHost), peer[i], &owners_[i]);
            owners_[i].stream = streams_[i].get();
            readers_[i].stream = streams_[i].get();
        }
    }

    // The engine's part: one batch of received datagrams per end.
    bool inject(int i) {
        if (!streams_[i]) return false;
        char buffer[65536];
        bool any = false;
        streams_[i]->startInjectData();
        ssize_t n;
        while ((n = sockets_[i].recvfrom(buffer, sizeof buffer, nullptr, nullptr)) >= 0) {
            streams_[i]->injectData(reinterpret_cast<uint8_t*>(buffer), static_cast<int>(n));
            any = true;
        }
        streams_[i]->endInjectData();
        return any;
    }
    // Drops what waits on an end's socket, so that the next datagram is new.
    void discardWaiting(int i) {
        char buffer[65536];
        while (sockets_[i].recvfrom(buffer, sizeof buffer, nullptr, nullptr) >= 0) {
        }
    }
    uint32_t nowMs() const { return static_cast<uint32_t>(clock_.nowMicroseconds() / 1000); }

    // Runs the engine until the predicate holds; time moves on in 50 ms ticks
    // only when no datagram came for a moment.
    bool runUntil(const std::function<bool()>& done, int maxTicks = 20000) {
        for (int ticks = 0; ticks < maxTicks;) {
            if (done()) return true;
            bool moved = relay_ ? relay_->pump(nowMs()) > 0 : false;
            moved |= inject(0);
            moved |= inject(1);
            if (moved) continue;
            Application::ProcessEvents(false);
            std::vector<pollfd> fds{{sockets_[0].fd(), POLLIN, 0}, {sockets_[1].fd(), POLLIN, 0}};
            if (relay_) {
                fds.push_back({relay_->fdA(), POLLIN, 0});
                fds.push_back({relay_->fdB(), POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 2) > 0) continue;
            clock_.advanceMilliseconds(50);
            ++ticks;
            for (auto& s : streams_) {
                if (s) s->clockTick();
            }
        }
        return done();
    }
    bool open() {
        return runUntil([&] {
            return streams_[0]->state() == tqStunnedTcp::Connected && streams_[1]->state() == tqStunnedTcp::Connected;
        });
    }

    ManualTimeSource clock_;
    TcpClockInstall install_{&clock_};
    Application app_{0, nullptr};
    kesptest::CapturingHandler log_;
    UdpSocket sockets_[2] = {UdpSocket(Socket::IPv4), UdpSocket(Socket::IPv4)};
    std::unique_ptr<kesptest::UdpImpairmentRelay> relay_;
    EngineObject owners_[2];
    TcpReader readers_[2];
    std::unique_ptr<tqStunnedTcp> streams_[2];
};

TEST_F(StunnedTcpTest, BothEndsOpenActivelyAndCarryBytes) {
    make(false);
    EXPECT_EQ(tqStunnedTcp::Connecting, streams_[0]->state());
    ASSERT_TRUE(open());
    EXPECT_TRUE(streams_[0]->connect(2000));
    EXPECT_EQ(2u, log_.count("PseudoTCP open"));  // one per end
    readers_[1].arm();
    EXPECT_EQ(5, streams_[0]->writeData("hello", 5));
    ASSERT_TRUE(runUntil([&] { return readers_[1].size() == 5; }));
    EXPECT_EQ("hello", readers_[1].data);
}

TEST_F(StunnedTcpTest, ConnectWaitsForTheOpenAndGivesUpAtItsTimeLimit) {
    make(false);
    // Nobody injects: the wait ends at its limit on the library's clock.
    std::atomic<int> result{-1};
    kesptest::Latch done;
    std::thread waiter([&] {
        result = streams_[0]->connect(2000) ? 1 : 0;
        done.open();
    });
    for (int i = 0; i < 10000 && !done.wait(std::chrono::milliseconds(1)); ++i) clock_.advanceMilliseconds(20);
    waiter.join();
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(1u, log_.count("PseudoTCP Connect failed"));

    // Opened while a caller waits: it returns true.
    result = -1;
    std::thread second([&] { result = streams_[0]->connect(60000) ? 1 : 0; });
    ASSERT_TRUE(open());
    second.join();
    EXPECT_EQ(1, result.load());
}

TEST_F(StunnedTcpTest, WriteOfNothingFailsAndSendsNothing) {
    make(false);
    ASSERT_TRUE(open());
    runUntil([] { return false; }, 3);  // let the opening settle
    char c = 'x';
    EXPECT_EQ(-2, streams_[0]->writeData(&c, 0));
    pollfd p{sockets_[1].fd(), POLLIN, 0};
    EXPECT_EQ(0, ::poll(&p, 1, 0));
}

TEST_F(StunnedTcpTest, BytesBeforeTheFirstReadAreDeliveredByTheKick) {
    make(false);
    ASSERT_TRUE(open());
    ASSERT_EQ(11, streams_[0]->writeData("early bytes", 11));
    ASSERT_TRUE(runUntil([&] { return log_.count("No handler for data!! (stunned)") > 0; }));
    EXPECT_EQ(0u, readers_[1].size());
    readers_[1].arm();
    EXPECT_EQ(1u, log_.count("PseudoTCP Sending kick event"));
    ASSERT_TRUE(runUntil([&] { return readers_[1].size() == 11; }));
    EXPECT_EQ("early bytes", readers_[1].data);
    EXPECT_EQ(1, owners_[1].kicks);
}

TEST_F(StunnedTcpTest, DatagramInjectedAfterCloseIsDropped) {
    make(false);
    ASSERT_TRUE(open());
    EXPECT_EQ(0, streams_[1]->close());
    const uint8_t segment[24] = {};
    EXPECT_EQ(0, streams_[1]->injectData(segment, sizeof segment));
    EXPECT_EQ(1u, log_.count("PseudoTCP Not sending data to pseudotcp in error state"));
    EXPECT_FALSE(streams_[1]->clockTick());
    readers_[1].arm();
    EXPECT_EQ((std::vector<int64_t>{-1}), readers_[1].results);
}

TEST_F(StunnedTcpTest, WriteAboveTheSendBufferBlocksUntilAcknowledgedThenCompletes) {
    make(false);
    ASSERT_TRUE(open());
    readers_[1].arm();
    std::string payload(100000, 0);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 31 + 7);
    discardWaiting(1);
    std::atomic<int64_t> written{0};
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        written = streams_[0]->writeData(payload.data(), static_cast<int64_t>(payload.size()));
        finished = true;
    });
    // The first 40960 bytes go out at once; nothing is acknowledged while the
    // engine does not inject, so the writer stays blocked.
    pollfd p{sockets_[1].fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    EXPECT_FALSE(finished.load());
    ASSERT_TRUE(runUntil([&] { return finished.load() && readers_[1].size() == payload.size(); }));
    writer.join();
    EXPECT_EQ(static_cast<int64_t>(payload.size()), written.load());
    EXPECT_EQ(payload, readers_[1].data);
}

struct CloseCase {
    const char* name;
    bool byPeerReset;  // else close() on the stream
};

class StunnedTcpCloseTest : public StunnedTcpTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(StunnedTcpCloseTest, ClosingWakesBlockedWritersAndFailsReads) {
    make(false);
    ASSERT_TRUE(open());
    readers_[0].rearm = false;
    readers_[0].arm();
    std::string payload(200000, 'p');
    discardWaiting(1);
    std::atomic<int64_t> written{0};
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        written = streams_[0]->writeData(payload.data(), static_cast<int64_t>(payload.size()));
        finished = true;
    });
    pollfd p{sockets_[1].fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 5000));
    ASSERT_FALSE(finished.load());
    if (GetParam().byPeerReset) {
        const uint8_t reset[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04};
        streams_[0]->startInjectData();
        streams_[0]->injectData(reset, sizeof reset);
        streams_[0]->endInjectData();
        EXPECT_EQ(1u, log_.count("PseudoTCP close (er=" + std::to_string(ECONNRESET) + ")"));
        EXPECT_EQ((std::vector<int64_t>{-1}), readers_[0].results);  // the pending read fails
    } else {
        streams_[0]->close();
    }
    writer.join();  // woken: a hang here is the fault
    EXPECT_TRUE(finished.load());
    // What went in before the close (the send buffer, less a connect message still held).
    EXPECT_GT(written.load(), 0);
    EXPECT_LE(written.load(), tqStunnedTcp::kSendBuffer);
    EXPECT_EQ(-2, streams_[0]->writeData("x", 1));
    TcpReader late;
    late.stream = streams_[0].get();
    late.arm();
    EXPECT_EQ((std::vector<int64_t>{-1}), late.results);
}

INSTANTIATE_TEST_SUITE_P(Closers, StunnedTcpCloseTest,
                         ::testing::Values(CloseCase{"peerReset", true}, CloseCase{"close", false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(StunnedTcpTest, TwentyMegabytesThroughTheStreamOverLossAndReordering) {
    kesptest::Impairment impairment;
    impairment.loss = 0.02;
    impairment.reorder = 0.03;
    impairment.seed = 99;
    make(true, impairment);
    ASSERT_TRUE(open());
    readers_[1].arm();
    const size_t total = 20u << 20;
    std::string payload(total, 0);
    std::mt19937 random(3);
    for (char& c : payload) c = static_cast<char>(random());
    std::atomic<int64_t> written{0};
    std::thread writer([&] { written = streams_[0]->writeData(payload.data(), static_cast<int64_t>(total)); });
    const bool done = runUntil([&] { return readers_[1].size() == total; }, 200000);
    if (!done) streams_[0]->close();  // lets the writer go
    writer.join();
    ASSERT_TRUE(done) << readers_[1].size();
    EXPECT_EQ(static_cast<int64_t>(total), written.load());
    EXPECT_TRUE(readers_[1].data == payload);
    EXPECT_GT(relay_->stats().dropped, 0u);
}

}  // namespace
