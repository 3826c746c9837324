#include "relay/connect/p2p/tqStunnedEngine.h"

#include "relay/connect/p2p/tqGlobalP2PContext.h"
#include "relay/connect/p2p/tqIceConnection.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyWrite.h"
#include "relay/connect/p2p/tqStunnedClientBindingWrite.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/CoturnStunServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace Kesp;

namespace {

tqStunnedPair loopbackCandidate(uint16_t port) {
    tqStunnedPair c;
    c.localAddress = HostAddress(HostAddress::LocalHost);
    c.publicAddress = c.localAddress;
    c.localPort = c.publicPort = port;
    return c;
}

// Collects what a stream delivers and reads on.
struct EngineReader : IStreamReadHandler {
    IStream* stream = nullptr;
    char buffer[4096];
    std::mutex mutex;
    std::condition_variable changed;
    std::string data;
    bool ended = false;
    void arm() { stream->asyncReadData(buffer, sizeof buffer, this); }
    void readData(void* bytes, int64_t length) override {
        // Re-armed and told under the lock: once the test has what it waited
        // for, no delivery is still running in here, so the reader may go.
        std::lock_guard<std::mutex> lock(mutex);
        if (length > 0) {
            data.append(static_cast<char*>(bytes), static_cast<size_t>(length));
            arm();
        } else {
            ended = true;
        }
        changed.notify_all();
    }
    bool waitFor(size_t size) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return data.size() >= size; });
    }
};

// Two ICE connections on loopback, the controlling one (a) here, the
// controlled one (b) negotiated on a thread of its own.
class StunnedEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        portA_ = kesptest::freeLoopbackUdpPort();
        portB_ = kesptest::freeLoopbackUdpPort();
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
    }
    bool negotiateBoth() {
        a_ = std::make_unique<tqIceConnection>(true);
        if (!a_->addLocalBindings("aaaa", "pass-a", {loopbackCandidate(portA_)}) ||
            !a_->addRemoteBindings("bbbb", "pass-b", {loopbackCandidate(portB_)}))
            return false;
        bool okB = false;
        std::thread other([&] {
            Application::RegisterExternalThread();
            b_ = std::make_unique<tqIceConnection>(false);
            okB = b_->addLocalBindings("bbbb", "pass-b", {loopbackCandidate(portB_)}) &&
                  b_->addRemoteBindings("aaaa", "pass-a", {loopbackCandidate(portA_)}) && b_->negotiate();
            Application::UnregisterExternalThread();
        });
        const bool okA = a_->negotiate();
        other.join();
        return okA && okB;
    }
    // A datagram from b's socket to a's (the nominated remote of a).
    void sendFromB(const tqDynaByteBuffer& message) {
        UdpSocket* socket = b_->engine()->context()->localBindings()[0]->socket;
        ASSERT_EQ(message.size(), socket->sendto(message.getPointer(), static_cast<size_t>(message.size()),
                                                 HostAddress(HostAddress::LocalHost), portA_));
    }
    bool waitUntil(const std::function<bool()>& done) {
        return kesptest::eventually(done, std::chrono::milliseconds(10000));
    }

    Application app_{0, nullptr};
    kesptest::CapturingHandler log_;
    uint16_t portA_ = 0, portB_ = 0;
    std::unique_ptr<tqIceConnection> a_, b_;
};

}  // namespace

TEST_F(StunnedEngineTest, StreamsAreHandedOutOnlyOnceConnectedEachWithItsOwnReference) {
    tqIceConnection idle(true);
    EXPECT_EQ(nullptr, idle.getIStream());
    EXPECT_EQ(1u, log_.count("getIStream called while not connected"));

    ASSERT_TRUE(negotiateBoth());
    EXPECT_EQ(tqStunnedEngine::CONNECTED, a_->engine()->state());
    EXPECT_EQ(1, a_->engine()->refCount());
    std::unique_ptr<IStream> first(a_->getIStream()), second(a_->getIStream());
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(3, a_->engine()->refCount());
    first.reset();
    EXPECT_EQ(2, a_->engine()->refCount());

    // Bytes both ways over the nominated pair.
    std::unique_ptr<IStream> other(b_->getIStream());
    EngineReader atB, atA;
    atB.stream = other.get();
    atA.stream = second.get();
    atB.arm();
    atA.arm();
    EXPECT_EQ(5, second->writeData("hello", 5));
    EXPECT_EQ(3, other->writeData("hey", 3));
    ASSERT_TRUE(atB.waitFor(5));
    ASSERT_TRUE(atA.waitFor(3));
    EXPECT_EQ("hello", atB.data);
    EXPECT_EQ("hey", atA.data);
    second->asyncReadData(nullptr, 0, nullptr);
    other->asyncReadData(nullptr, 0, nullptr);
}

TEST_F(StunnedEngineTest, AStreamOutlivesItsConnectionAndItsEndStopsTheEngineThread) {
    ASSERT_TRUE(negotiateBoth());
    IStream* stream = a_->getIStream();
    ASSERT_NE(nullptr, stream);
    tqStunnedEngine* engine = a_->engine();
    a_.reset();  // the ICE connection goes; the stream holds the engine
    EXPECT_EQ(1, engine->refCount());
    EXPECT_EQ(0u, log_.count("Engine stop request"));

    std::unique_ptr<IStream> other(b_->getIStream());
    EngineReader atB;
    atB.stream = other.get();
    atB.arm();
    // Far more than one segment's worth: every datagram must fit the engine's read.
    const std::string text(2000000, 'x');
    EXPECT_EQ(static_cast<int64_t>(text.size()), stream->writeData(text.data(), static_cast<int64_t>(text.size())));
    ASSERT_TRUE(atB.waitFor(text.size()));
    EXPECT_EQ(text, atB.data);
    other->asyncReadData(nullptr, 0, nullptr);

    // The last holder: the thread leaves its loop within one tick.
    const auto start = std::chrono::steady_clock::now();
    delete stream;
    const auto took = std::chrono::steady_clock::now() - start;
    // Generous for a busy machine; a loop that waited out its poll would take far longer.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_EQ(1u, log_.count("Engine stop request"));
    EXPECT_EQ(1u, log_.count("Exiting dedicated Stun engine"));
    // Deleted by the thread collector at its next collection (b's stop).
    EXPECT_EQ(0u, log_.count("Deleting tqStunned Engine"));
    other.reset();
    b_.reset();
    EXPECT_EQ(1u, log_.count("tqStunned Engine deleted"));
}

TEST_F(StunnedEngineTest, AFailedNegotiationDeletesTheEngineAtOnceWithoutAThread) {
    auto ice = std::make_unique<tqIceConnection>(true);
    ASSERT_TRUE(ice->addLocalBindings("aaaa", "pass-a", {loopbackCandidate(portA_)}));
    ASSERT_TRUE(ice->addRemoteBindings("bbbb", "pass-b", {loopbackCandidate(portB_)}));  // nobody there
    EXPECT_FALSE(ice->negotiate());
    EXPECT_EQ(1u, log_.count("Failed to find a working UDP pair"));
    EXPECT_EQ(tqStunnedEngine::IDLE, ice->engine()->state());
    ice.reset();
    EXPECT_EQ(1u, log_.count("tqStunned Engine deleted"));
    EXPECT_EQ(0u, log_.count("Engine stop request"));
}

TEST_F(StunnedEngineTest, ChecksAreAnsweredResponsesDroppedAndOtherDatagramsGoToTheStream) {
    ASSERT_TRUE(negotiateBoth());
    const tqStunnedEngine::Traffic& traffic = a_->engine()->traffic();
    const tqStunnedEngine::Traffic& peer = b_->engine()->traffic();
    // Each engine refreshes its binding every two seconds: a refresh of b's is a
    // check that a answers, one of a's brings a reply that a drops. On a loaded
    // machine one may fall inside the test, so the counts leave them out.
    const uint64_t peerRefreshes = peer.refreshes, ownRefreshes = traffic.refreshes;
    const uint64_t answered = traffic.checksAnswered, dropped = traffic.repliesDropped;
    auto checksOfTest = [&] { return traffic.checksAnswered - (peer.refreshes - peerRefreshes); };
    auto repliesOfTest = [&] { return traffic.repliesDropped - (traffic.refreshes - ownRefreshes); };
    const uint8_t txid[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};

    // A check from the peer, as b's context would send it.
    tqStunnedBindingRequest request;
    request.controlling = false;
    request.leftUser = "aaaa";
    request.rightUser = "bbbb";
    request.priority = 256;
    request.tiebreaker = 256;
    tqStunnedClientBindingWrite check(txid);
    ASSERT_TRUE(check.setBindingRequest(request, "pass-a"));
    tqDynaByteBuffer checkBytes;
    ASSERT_TRUE(check.getStunMessage(checkBytes));
    sendFromB(checkBytes);
    // Answered: it took the check's way, not the stream's.
    ASSERT_TRUE(waitUntil([&] { return checksOfTest() >= answered + 1; }));
    // b's engine got the answer and dropped it as a response.
    ASSERT_TRUE(waitUntil([&] { return b_->engine()->traffic().repliesDropped.load() >= 1; }));

    // A success response is dropped.
    tqStunnedBindingReply reply;
    reply.leftUser = "aaaa";
    reply.rightUser = "bbbb";
    reply.mappedAddress = HostAddress(HostAddress::LocalHost);
    reply.mappedPort = portA_;
    tqStunnedClientBindingReplyWrite answer(txid);
    ASSERT_TRUE(answer.setBindingReply(reply, "pass-b"));
    tqDynaByteBuffer answerBytes;
    ASSERT_TRUE(answer.getStunMessage(answerBytes));
    sendFromB(answerBytes);
    ASSERT_TRUE(waitUntil([&] { return repliesOfTest() >= dropped + 1; }));

    // Nineteen bytes are no STUN message: they go to the pseudo-TCP.
    const uint8_t junk[19] = {0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42};
    sendFromB(tqDynaByteBuffer(junk, sizeof junk));
    ASSERT_TRUE(waitUntil([&] { return traffic.lastInjectedSize == 19; }));
    EXPECT_TRUE(waitUntil([&] { return checksOfTest() == answered + 1; }));

    // From another socket: logged, not read on; the stream still works.
    UdpSocket stranger(Socket::IPv4);
    ASSERT_TRUE(stranger.bind(HostAddress(HostAddress::LocalHost), 0));
    ASSERT_EQ(checkBytes.size(), stranger.sendto(checkBytes.getPointer(), static_cast<size_t>(checkBytes.size()),
                                                 HostAddress(HostAddress::LocalHost), portA_));
    ASSERT_TRUE(waitUntil([&] { return log_.count("Data coming from wrong port") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return checksOfTest() == answered + 1; }));
    std::unique_ptr<IStream> at(a_->getIStream()), other(b_->getIStream());
    EngineReader atB;
    atB.stream = other.get();
    atB.arm();
    EXPECT_EQ(2, at->writeData("ok", 2));
    ASSERT_TRUE(atB.waitFor(2));
    other->asyncReadData(nullptr, 0, nullptr);
}

TEST_F(StunnedEngineTest, TheBindingIsRefreshedEveryTwoSeconds) {
    ASSERT_TRUE(negotiateBoth());
    const tqStunnedEngine::Traffic& traffic = a_->engine()->traffic();
    // The refresh timer runs on the main application thread, this one, and
    // posts each refresh to the engine's thread. The gap is taken where the
    // timer fires: a busy engine thread may handle two posted refreshes together.
    std::chrono::steady_clock::time_point at[2];
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (uint64_t n = 1; n <= 2; ++n) {
        while (traffic.refreshesPosted < n) {
            ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no refresh " << n;
            Application::ProcessEvents(true);
        }
        at[n - 1] = std::chrono::steady_clock::now();
    }
    // Never sooner than the period; how much later depends on how busy the machine is.
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(at[1] - at[0]).count();
    EXPECT_GE(gap, 1900);
    // Each posted refresh is handled.
    EXPECT_TRUE(waitUntil([&] { return traffic.refreshes.load() >= 2; }));
    EXPECT_GE(log_.count("Binding refresh event"), 2u);  // b refreshes too
    // Each refresh is a check the peer answers: a nominating one from the controlling side.
    EXPECT_TRUE(waitUntil([&] { return b_->engine()->traffic().checksAnswered.load() >= 2; }));
}
