#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IOChannelSource.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/support/KespTestSupport.h"
#include "relay/support/NetTestSupport.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using Kesp::Application;
using Kesp::HostAddress;
using Kesp::TcpStream;

namespace {

// Records every completion; re-arms itself when asked to.
struct Reader : Kesp::IStreamReadHandler {
    struct Completion {
        bool nullData;
        int64_t length;
        std::string bytes;
    };
    Kesp::IStream* stream = nullptr;
    char buffer[64];
    bool rearm = false;
    std::vector<Completion> completions;
    std::function<void()> after;

    void arm() { stream->asyncReadData(buffer, sizeof buffer, this); }
    void readData(void* data, int64_t length) override {
        completions.push_back({data == nullptr, length, length > 0 ? std::string(buffer, length) : ""});
        if (rearm && length > 0) arm();
        if (after) after();
    }
    std::string all() const {
        std::string s;
        for (const Completion& c : completions) s += c.bytes;
        return s;
    }
};

class TcpStreamTest : public ::testing::Test {
protected:
    // Runs the main thread's loop until the predicate holds (bounded).
    bool pump(const std::function<bool()>& done, int maxIterations = 2000) {
        for (int i = 0; i < maxIterations; ++i) {
            if (done()) return true;
            Application::ProcessEvents(false);
        }
        return done();
    }
    void iterate(int n) {
        for (int i = 0; i < n; ++i) Application::ProcessEvents(false);
    }
    // A connected stream and the peer's descriptor, over loopback TCP.
    TcpStream* connectPair(int* peerFd) {
        auto* stream = new TcpStream(Kesp::Socket::IPv4);
        EXPECT_TRUE(stream->connect(HostAddress(HostAddress::LocalHost), listener_.port(), 1000));
        *peerFd = listener_.accept();
        EXPECT_GE(*peerFd, 0);
        return stream;
    }

    Application app_{0, nullptr};
    kesptest::Listener listener_;
    kesptest::CapturingHandler log_;
};

}  // namespace

TEST_F(TcpStreamTest, ReadsAndWritesThroughTheLoop) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    EXPECT_TRUE(stream->isAttached());
    EXPECT_EQ(stream->writeData("hello", 5), 5);
    char buf[8];
    ASSERT_EQ(recv(peer, buf, sizeof buf, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    Reader reader;
    reader.stream = stream;
    reader.arm();
    ASSERT_EQ(send(peer, "world", 5, 0), 5);
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    EXPECT_EQ(reader.all(), "world");
    EXPECT_FALSE(reader.completions[0].nullData);
    delete stream;
    close(peer);
}

TEST_F(TcpStreamTest, PeerCloseGivesExactlyOneEndOfStream) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    Reader reader;
    reader.stream = stream;
    reader.arm();
    close(peer);
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    iterate(20);
    ASSERT_EQ(reader.completions.size(), 1u);
    EXPECT_TRUE(reader.completions[0].nullData);
    EXPECT_EQ(reader.completions[0].length, 0);
    delete stream;
}

TEST_F(TcpStreamTest, DataBeforeThePeerCloseArrivesThenOneEnd) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    TcpStream* stream = TcpStream::fromConnectedDescriptor(sv[0]);
    const std::string sent(200, 'd');
    ASSERT_EQ(write(sv[1], sent.data(), sent.size()), 200);
    close(sv[1]);  // a hang-up with data still queued behind it
    Reader reader;
    reader.stream = stream;
    reader.rearm = true;
    reader.arm();
    ASSERT_TRUE(pump([&] { return !reader.completions.empty() && reader.completions.back().length == 0; }));
    iterate(10);
    EXPECT_EQ(reader.all(), sent);
    int ends = 0;
    for (const auto& c : reader.completions) ends += c.length == 0 ? 1 : 0;
    EXPECT_EQ(ends, 1);
    delete stream;
}

TEST_F(TcpStreamTest, ResetIsReportedAsTheNegatedErrorNumber) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    Reader reader;
    reader.stream = stream;
    reader.arm();
    linger hard{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(peer);  // sends a reset
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    EXPECT_EQ(reader.completions[0].length, -ECONNRESET);
    EXPECT_TRUE(reader.completions[0].nullData);
    delete stream;
}

TEST_F(TcpStreamTest, SecondReadRequestReplacesTheFirst) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    Reader first, second;
    first.stream = second.stream = stream;
    first.arm();
    second.arm();
    EXPECT_EQ(log_.count("overwriting existing read handler"), 1u);
    ASSERT_EQ(send(peer, "x", 1, 0), 1);
    ASSERT_TRUE(pump([&] { return !second.completions.empty(); }));
    iterate(5);
    EXPECT_TRUE(first.completions.empty());
    EXPECT_EQ(second.all(), "x");
    delete stream;
    close(peer);
}

TEST_F(TcpStreamTest, WriteAfterCloseFails) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    EXPECT_EQ(stream->close(), 0);
    EXPECT_EQ(stream->writeData("x", 1), -1);
    EXPECT_EQ(log_.count("unable to write data to recently detached stream"), 1u);
    EXPECT_EQ(stream->close(), -1);
    Reader reader;
    reader.stream = stream;
    reader.arm();  // a closed stream takes no reads
    ASSERT_EQ(send(peer, "y", 1, 0), 1);
    iterate(10);
    EXPECT_TRUE(reader.completions.empty());
    delete stream;
    close(peer);
}

TEST_F(TcpStreamTest, NoReadIsLostWhenTheReadinessWasStale) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // Another watcher of the same descriptor, dispatched first, takes the
    // bytes the stream was told about: the stream's read then finds nothing.
    auto* thief = new Kesp::IOChannelSource(
        sv[0], POLLIN,
        [](Kesp::IOChannelSource* src, uint16_t, void*) {
            char sink[16];
            size_t n;
            (void)src->readChannelData(sink, sizeof sink, &n);
            return false;
        },
        nullptr);
    thief->ref();
    Application::CurrentThread()->eventLoop()->attachEventSource(thief);
    TcpStream* stream = TcpStream::fromConnectedDescriptor(sv[0]);
    Reader reader;
    reader.stream = stream;
    reader.arm();
    ASSERT_EQ(write(sv[1], "a", 1), 1);
    ASSERT_TRUE(pump([&] { return log_.count("EAGAIN: No data available :( !") == 1; }));
    EXPECT_TRUE(reader.completions.empty());
    ASSERT_EQ(write(sv[1], "b", 1), 1);
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    EXPECT_EQ(reader.all(), "b");
    thief->deref();
    delete stream;
    close(sv[1]);
}

TEST_F(TcpStreamTest, DataArrivingWhileNoReadIsPendingIsReadLater) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    ASSERT_EQ(send(peer, "early", 5, 0), 5);
    ASSERT_TRUE(pump([&] { return log_.count("but No handler for data!!!") >= 1; }));
    iterate(5);
    EXPECT_EQ(stream->writeData("still", 5), 5);  // the idle stream stays usable
    Reader reader;
    reader.stream = stream;
    reader.arm();
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    EXPECT_EQ(reader.all(), "early");
    delete stream;
    close(peer);
}

TEST_F(TcpStreamTest, CancelledReadIsNotCompletedAndAReadAfterwardsIs) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    Reader reader;
    reader.stream = stream;
    reader.arm();
    stream->asyncReadData(nullptr, 0, nullptr);
    EXPECT_FALSE(stream->isAttached());
    ASSERT_EQ(send(peer, "z", 1, 0), 1);
    iterate(10);
    EXPECT_TRUE(reader.completions.empty());
    reader.arm();
    EXPECT_TRUE(stream->isAttached());
    ASSERT_TRUE(pump([&] { return !reader.completions.empty(); }));
    EXPECT_EQ(reader.all(), "z");
    delete stream;
    close(peer);
}

TEST_F(TcpStreamTest, HandlerMayDestroyTheStreamInsideItsCompletion) {
    int peer;
    TcpStream* stream = connectPair(&peer);
    Reader reader;
    reader.stream = stream;
    reader.after = [&] {
        delete stream;
        stream = nullptr;
    };
    reader.arm();
    ASSERT_EQ(send(peer, "q", 1, 0), 1);
    ASSERT_TRUE(pump([&] { return stream == nullptr; }));
    iterate(5);
    EXPECT_EQ(log_.count("is DEAD data"), 1u);
    close(peer);
}

TEST_F(TcpStreamTest, StreamMovedToAnotherThreadCompletesThere) {
    Kesp::Thread* worker = new Kesp::Thread();
    worker->setJoinable(true);
    ASSERT_TRUE(worker->start());
    int peer;
    TcpStream* stream = connectPair(&peer);
    stream->moveToThread(worker);
    EXPECT_EQ(stream->thread(), worker);
    struct OnWorker : Kesp::IStreamReadHandler {
        char buffer[8];
        std::atomic<Kesp::Thread*> ranOn{nullptr};
        std::atomic<int64_t> length{0};
        void readData(void*, int64_t n) override {
            length = n;
            ranOn = Application::CurrentThread();
        }
    } handler;
    // Reads are asked for on the stream's thread.
    struct Arm : Kesp::Object {
        TcpStream* s;
        OnWorker* h;
        void event(Kesp::Event* e) override {
            if (e->type() == 3) s->asyncReadData(h->buffer, sizeof h->buffer, h);
            Kesp::Object::event(e);
        }
    };
    auto* arm = new Arm();
    arm->s = stream;
    arm->h = &handler;
    arm->moveToThread(worker);
    Application::PostEvent(arm, new Kesp::Event(3));
    ASSERT_EQ(send(peer, "m", 1, 0), 1);
    ASSERT_TRUE(kesptest::eventually([&] { return handler.ranOn.load() != nullptr; }));
    EXPECT_EQ(handler.ranOn.load(), worker);
    EXPECT_EQ(handler.length.load(), 1);
    arm->destroy();
    ASSERT_TRUE(kesptest::eventually([&] { return worker->objectCount() == 0; }));
    worker->stop();
    worker->join();
    delete stream;  // the worker's loop has stopped: safe here
    delete worker;
    close(peer);
}
