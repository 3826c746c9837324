/*
 * Exercises UDP pair negotiation: the context pairs local with remote candidates, sends STUN
 * checks on a schedule, and the answers move a pair from IDLE through CONFIRMING to NOMINATED. The
 * fixture tests install a manual clock, so the schedule advances only when a test moves it, while
 * datagrams still cross real loopback sockets and need short real waits. A typical round is
 * nextSend, a receive at the peer, an answer from the peer, then turnUntil to let the context read
 * it. The two negotiation tests at the end run the blocking negotiateUdpPair in real time instead.
 */
#include "relay/connect/p2p/tqGlobalP2PContext.h"

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/CoturnStunServer.h"
#include "relay/testkit/IcePeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Kesp;

namespace {

// The remote pair of credentials belongs to the test peer. IcePeer gets the same four strings with
// the roles swapped, so its own fragment is ReMo and the far one LoCa.
const std::string kLocalUfrag = "LoCa";
const std::string kLocalPassword = "local-pass";
const std::string kRemoteUfrag = "ReMo";
const std::string kRemotePassword = "remote-pass";

// Uses the loopback address as both the bound and the advertised one, since no address translation
// lies between the two ends.
tqStunnedPair localCandidate(uint16_t port) {
    tqStunnedPair c;
    c.localAddress = HostAddress(HostAddress::LocalHost);
    c.localPort = port;
    c.publicAddress = c.localAddress;
    c.publicPort = port;
    return c;
}

// Fills in only the public half, the half the tests read back from a remote binding. The port is
// an int and may be 0, which the refusal tests use on purpose.
tqStunnedPair remoteCandidate(const std::string& address, int port) {
    tqStunnedPair c;
    c.publicAddress = HostAddress(address);
    c.publicPort = port;
    return c;
}

// Ties the installed time source to a scope. The clock must outlive this object, because the
// global pointer is cleared only in the destructor.
struct ClockInstall {
    explicit ClockInstall(ManualTimeSource* clock) { TimeSource::install(clock); }
    ~ClockInstall() { TimeSource::install(nullptr); }
};

// The library's context against the kit's STUN peer (the controlled end).
class P2PContextTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test has to check again
    // that the peer is there.
    void SetUp() override { ASSERT_TRUE(peer_.ok()) << "ice_peer.py did not start"; }

    // One local binding on a free loopback port; the peer's sockets as remote candidates.
    void make(bool controlling, int remoteSockets = 1) {
        // The order matters: both binding lists must exist before populatePairList can combine
        // them, and the negotiation clock starts last so that setup does not count against the
        // send times.
        context_ = std::make_unique<tqGlobalP2PContext>(controlling);
        localPort_ = kesptest::freeLoopbackUdpPort();
        ASSERT_NE(0, localPort_);
        ASSERT_TRUE(context_->addLocalBindings(kLocalUfrag, kLocalPassword, {localCandidate(localPort_)}));
        listOfStunnedPairs remote;
        // The peer is built with two sockets, so remoteSockets may be 1 or 2. With 1, the second
        // socket stays an address the context does not know.
        for (int i = 0; i < remoteSockets; ++i) remote.push_back(remoteCandidate("127.0.0.1", peer_.port(i)));
        ASSERT_TRUE(context_->addRemoteBindings(kRemoteUfrag, kRemotePassword, remote));
        ASSERT_TRUE(context_->populatePairList());
        context_->startClock();
    }
    // Moves the clock to `ms` on the negotiation clock, one turn per millisecond.
    void runTo(uint32_t ms) {
        while (context_->nowMs() < ms) {
            clock_.advanceMilliseconds(1);
            context_->runPairEngineTurn();
        }
    }
    // Runs turns until the pair sent another request; the time it went out.
    uint32_t nextSend(tqUdpBindingPair& pair, uint32_t boundMs = 3000) {
        // Count and state are both remembered because a change of state can go along with a
        // restarted count. Watching the count alone could miss a send.
        const int32_t sent = pair.sentCount;
        const int32_t state = pair.state;
        const uint32_t end = context_->nowMs() + boundMs;
        while (context_->nowMs() < end) {
            clock_.advanceMilliseconds(1);
            context_->runPairEngineTurn();
            if (pair.sentCount != sent || pair.state != state) return context_->nowMs();
        }
        // Time 0 stands for "nothing was sent within the bound". It cannot be mistaken for a send,
        // since the clock has moved at least 1 ms before the first turn.
        return 0;
    }
    // Delivers what the peer sent to the library (real time for the datagram to arrive).
    void turnUntil(const std::function<bool()>& done) {
        // Gives up silently after 2000 rounds of about 1 ms. The caller therefore has to assert
        // the condition itself afterwards.
        for (int i = 0; i < 2000 && !done(); ++i) {
            context_->processIncomingData();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Declaration order is significant: members are destroyed in reverse, so the context goes
    // first, then the peer and the log handler, then the clock is uninstalled, and only then does
    // the clock object die.
    ManualTimeSource clock_;
    ClockInstall install_{&clock_};
    kesptest::CapturingHandler log_;
    kesptest::IcePeer peer_{kRemoteUfrag, kRemotePassword, kLocalUfrag, kLocalPassword, 2};
    std::unique_ptr<tqGlobalP2PContext> context_;
    uint16_t localPort_ = 0;
};

}  // namespace

// Two local and three remote candidates must give 2 x 3 = 6 pairs. The TEST-NET addresses are
// never contacted, because no engine turn runs here.
TEST(P2PBindingsTest, CheckListPairsEveryLocalWithEveryRemoteStaggeredOverTheWholeList) {
    kesptest::CapturingHandler log_;
    tqGlobalP2PContext context(true);
    const uint16_t a = kesptest::freeLoopbackUdpPort(), b = kesptest::freeLoopbackUdpPort();
    ASSERT_TRUE(context.addLocalBindings(kLocalUfrag, kLocalPassword, {localCandidate(a), localCandidate(b)}));
    ASSERT_TRUE(context.addRemoteBindings(kRemoteUfrag, kRemotePassword,
                                          {remoteCandidate("198.51.100.1", 1001), remoteCandidate("198.51.100.2", 1002),
                                           remoteCandidate("198.51.100.3", 1003)}));
    ASSERT_TRUE(context.populatePairList());
    ASSERT_EQ(6u, context.pairs().size());
    // The local candidate is the outer loop: all three remotes for a, then the same three for b.
    const int expectedLocal[] = {a, a, a, b, b, b};
    const int expectedRemote[] = {1001, 1002, 1003, 1001, 1002, 1003};
    for (size_t i = 0; i < 6; ++i) {
        const tqUdpBindingPair& pair = context.pairs()[i];
        EXPECT_EQ(expectedLocal[i], pair.localBinding->candidate.localPort) << i;
        EXPECT_EQ(expectedRemote[i], pair.remoteBinding->candidate.publicPort) << i;
        // The stagger counts over the whole list and does not restart for the second local
        // candidate: pair 0 is due at 50 ms, pair 3 at 200 ms and pair 5 at 300 ms.
        EXPECT_EQ(50u * (i + 1), pair.nextSendMs) << i;
        EXPECT_EQ(tqUdpBindingPair::IDLE, pair.state);
    }
    // Every pair has a transaction of its own.
    EXPECT_NE(0, std::memcmp(context.pairs()[0].transactionId, context.pairs()[1].transactionId, 12));
}

// Unusable remote candidates are skipped one by one. The call fails only if none is left, as the
// second context shows.
TEST(P2PBindingsTest, RemoteCandidatesWithoutPortOrNotIPv4GetNoBinding) {
    kesptest::CapturingHandler log_;
    tqGlobalP2PContext context(true);
    ASSERT_TRUE(context.addRemoteBindings(kRemoteUfrag, kRemotePassword,
                                          {remoteCandidate("198.51.100.1", 0), remoteCandidate("2001:db8::1", 4000),
                                           remoteCandidate("198.51.100.2", 4001)}));
    ASSERT_EQ(1u, context.remoteBindings().size());
    EXPECT_EQ(4001, context.remoteBindings()[0]->candidate.publicPort);

    // A fresh context is used so that the binding accepted above cannot make this list look
    // usable.
    tqGlobalP2PContext unusable(true);
    EXPECT_FALSE(unusable.addRemoteBindings(kRemoteUfrag, kRemotePassword,
                                            {remoteCandidate("198.51.100.1", 0), remoteCandidate("::1", 4000)}));
    EXPECT_EQ(1u, log_.count("Found no usable remote binding in provied list!!"));
    // An empty list is reported differently from a list whose candidates were all rejected, so the
    // two log lines must stay distinct.
    EXPECT_FALSE(unusable.addRemoteBindings(kRemoteUfrag, kRemotePassword, {}));
    EXPECT_EQ(1u, log_.count("No remotes candidates"));
}

// One context takes all three refusals in turn, each with its own log line.
TEST(P2PBindingsTest, LocalBindingsRefuseEmptyInvalidAndTakenCandidates) {
    kesptest::CapturingHandler log_;
    tqGlobalP2PContext context(true);
    EXPECT_FALSE(context.addLocalBindings(kLocalUfrag, kLocalPassword, {}));
    EXPECT_EQ(1u, log_.count("No local candidates"));
    // Port 0 would let the system choose a port that the advertised candidate does not show, so it
    // counts as invalid.
    tqStunnedPair noPort = localCandidate(0);
    EXPECT_FALSE(context.addLocalBindings(kLocalUfrag, kLocalPassword, {noPort}));
    EXPECT_EQ(1u, log_.count("Invalid local Host in localCandidate"));
    // The address is not this machine's.
    tqStunnedPair foreign = localCandidate(4000);
    foreign.localAddress = HostAddress("198.51.100.9");
    EXPECT_FALSE(context.addLocalBindings(kLocalUfrag, kLocalPassword, {foreign}));
    EXPECT_EQ(1u, log_.count("Cannot bind local socket to 198.51.100.9:4000"));
}

TEST_F(P2PContextTest, UnansweredChecksGoOutOnTheRetransmitScheduleWithOneTransaction) {
    make(true);
    tqUdpBindingPair& pair = context_->pairs()[0];
    // Gaps 200, 200, 400, 400 after the 50 ms stagger (one 1 ms turn late each).
    const uint32_t expected[] = {50, 250, 450, 850, 1250};
    // If each send is one turn late and the next gap starts from there, the times are 51, 252,
    // 453, 854 and 1255. The fifth just fits the allowance of 5 ms.
    for (uint32_t at : expected) {
        const uint32_t sent = nextSend(pair);
        EXPECT_GT(sent, at) << at;
        EXPECT_LE(sent, at + 5) << at;
    }
    // What the peer read: a controlling check of ours, integrity under its password.
    std::string txid;
    for (int i = 0; i < 5; ++i) {
        kesptest::IcePeer::Answer got = peer_.receive(0, 2000);
        // Type 1 is a STUN binding request; its success response is 0x0101, which the peer reports
        // as 257.
        ASSERT_EQ("1", got["type"]) << got["line"];
        EXPECT_EQ("1", got["integrity"]);
        EXPECT_EQ("1", got["fp"]);
        // STUN connectivity checks put the receiver's fragment first, so a check from us reads
        // remote, then local.
        EXPECT_EQ("ReMo:LoCa", got["user"]);
        EXPECT_EQ("controlling", got["role"]);
        EXPECT_EQ("256", got["prio"]);
        EXPECT_EQ("256", got["tie"]);
        EXPECT_EQ(0u, got.count("usecand"));
        EXPECT_EQ("127.0.0.1:" + std::to_string(localPort_), got["src"]);
        // The first request sets the transaction id and the four resends must repeat it. A late
        // answer to any of them then still matches the pair.
        if (i == 0) txid = got["txid"];
        EXPECT_EQ(txid, got["txid"]);
    }
}

TEST_F(P2PContextTest, ThirdResponseNominatesAndTheNominatingCheckGoesOutAtOnce) {
    make(true);
    tqUdpBindingPair& pair = context_->pairs()[0];
    // The first two answers only confirm; the third one nominates.
    const int32_t states[] = {tqUdpBindingPair::CONFIRMING, tqUdpBindingPair::CONFIRMING, tqUdpBindingPair::NOMINATED};
    for (int32_t state : states) {
        ASSERT_NE(0u, nextSend(pair));
        ASSERT_EQ("1", peer_.receive(0, 2000)["type"]);
        // Both values must be taken before the peer answers, otherwise turnUntil would have
        // nothing to compare the change with.
        const int32_t replies = pair.replyCount, old = pair.state;
        ASSERT_FALSE(peer_.answer(0).empty());
        turnUntil([&] { return pair.replyCount != replies || pair.state != old; });
        EXPECT_EQ(state, pair.state);
        // Each answer puts the next check 100 ms after the moment it was read, in place of the
        // retransmit gap.
        EXPECT_EQ(context_->nowMs() + 100, pair.nextSendMs);
    }
    EXPECT_EQ(1u, log_.count("is nominated"));
    // At once, without a turn: the check that nominates.
    kesptest::IcePeer::Answer nominating = peer_.receive(0, 2000);
    EXPECT_EQ("1", nominating["type"]);
    EXPECT_EQ("1", nominating["usecand"]);
    // Three checks went out earlier, yet the count is 1: it covers the sends since the nomination,
    // not the pair's whole life.
    EXPECT_EQ(1, pair.sentCount);
    EXPECT_TRUE(context_->runPairEngineTurn());
}

TEST_F(P2PContextTest, AnotherPairNeverGetsNominatedOnceOneIs) {
    make(true, 2);
    tqUdpBindingPair& first = context_->pairs()[0];
    tqUdpBindingPair& second = context_->pairs()[1];
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(0u, nextSend(first));
        ASSERT_EQ("1", peer_.receive(0, 2000)["type"]);
        const int32_t replies = first.replyCount, state = first.state;
        peer_.answer(0);
        turnUntil([&] { return first.replyCount != replies || first.state != state; });
    }
    ASSERT_EQ(tqUdpBindingPair::NOMINATED, first.state);
    // Four answered rounds, one more than the three that nominated the first pair, so the second
    // would have been nominated if nothing held it back.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(0u, nextSend(second));
        kesptest::IcePeer::Answer got;
        // Anything other than a request is skipped. The empty test comes first so that a receive
        // that timed out ends the loop.
        do got = peer_.receive(1, 2000);
        while (!got.empty() && got["type"] != "1");
        ASSERT_FALSE(got.empty());
        const int32_t replies = second.replyCount, state = second.state;
        peer_.answer(1);
        turnUntil([&] { return second.replyCount != replies || second.state != state; });
    }
    EXPECT_EQ(tqUdpBindingPair::CONFIRMING, second.state);
    EXPECT_EQ(tqUdpBindingPair::NOMINATED, first.state);
    EXPECT_EQ(1u, log_.count("is nominated"));
}

TEST_F(P2PContextTest, ResponsesFromAnotherSourceOrWithAForeignTransactionAreIgnored) {
    make(true);
    tqUdpBindingPair& pair = context_->pairs()[0];
    ASSERT_NE(0u, nextSend(pair));
    ASSERT_EQ("1", peer_.receive(0, 2000)["type"]);
    // The count is taken as a baseline, and the expectation is a difference of 2: the wrongly
    // keyed answer is dropped before the matching step and adds no such line.
    const size_t ignoredBefore = log_.count("Reply: This is not matching any known pair");
    // From the peer's other socket, which is no remote candidate.
    peer_.answer(0, "via=1");
    // Right source, transaction the pair never used.
    peer_.answer(0, "txid=0102030405060708090a0b0c");
    // Keyed with another password: not even read.
    peer_.answer(0, "password=wrong");
    turnUntil([&] { return log_.count("Reply: This is not matching any known pair") == ignoredBefore + 2; });
    EXPECT_EQ(ignoredBefore + 2, log_.count("Reply: This is not matching any known pair"));
    // Extra reads give the third, wrongly keyed answer time to be taken in before the pair is
    // checked for being untouched.
    for (int i = 0; i < 20; ++i) context_->processIncomingData();
    EXPECT_EQ(tqUdpBindingPair::IDLE, pair.state);
    // The real answer still counts.
    peer_.answer(0);
    turnUntil([&] { return pair.state == tqUdpBindingPair::CONFIRMING; });
    EXPECT_EQ(tqUdpBindingPair::CONFIRMING, pair.state);
}

TEST_F(P2PContextTest, ChecksOfTheOtherRoleAreAnsweredAndNoOthers) {
    make(true, 2);
    const std::string host = "127.0.0.1";
    // The clock stays at 0: none of our own checks is due meanwhile.
    struct Case {
        const char* what;
        int socket;
        const char* options;
        bool answered;
    } cases[] = {
        {"same role as ours", 0, "controlling=1", false},
        {"user fragments swapped", 0, "controlling=0 swap=1", false},
        {"keyed with another password", 0, "controlling=0 password=nope", false},
        {"proper check", 0, "controlling=0", true},
        {"proper check from the other candidate", 1, "controlling=0 usecand=0", true},
    };
    // We control, so a valid check has to come from a controlled peer. The refused cases each
    // break one condition: role, fragment order or key.
    for (const Case& c : cases) {
        kesptest::IcePeer::Answer sent = peer_.request(c.socket, host, localPort_, c.options);
        ASSERT_FALSE(sent.empty()) << c.what;
        // A refused check leaves nothing to wait for, so every case gets the same fixed 50 rounds
        // instead of turnUntil.
        for (int i = 0; i < 50; ++i) {
            context_->processIncomingData();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Silence is only waited for briefly, while an expected answer may take up to two seconds.
        kesptest::IcePeer::Answer got = peer_.receive(c.socket, c.answered ? 2000 : 100);
        if (!c.answered) {
            EXPECT_TRUE(got.empty()) << c.what << ": " << got["line"];
            continue;
        }
        ASSERT_EQ("257", got["type"]) << c.what;
        EXPECT_EQ(sent["txid"], got["txid"]) << c.what;
        EXPECT_EQ("1", got["integrity"]) << c.what;
        EXPECT_EQ("1", got["fp"]) << c.what;
        // The mapped address must be the source the check came from, which is how the peer learns
        // how it is seen.
        EXPECT_EQ("127.0.0.1:" + std::to_string(peer_.port(c.socket)), got["mapped"]) << c.what;
        EXPECT_EQ("ReMo:LoCa", got["user"]);
    }
    // Answering changes nothing of our own pairs.
    for (const tqUdpBindingPair& pair : context_->pairs()) {
        EXPECT_EQ(tqUdpBindingPair::IDLE, pair.state);
        EXPECT_EQ(0, pair.sentCount);
    }
}

TEST_F(P2PContextTest, ChecksFromAnUnknownSourceAreLoggedAndDropped) {
    make(true, 1);  // the peer's second socket is no candidate
    ASSERT_FALSE(peer_.request(1, "127.0.0.1", localPort_, "controlling=0").empty());
    const std::string line = "This is not matching any known pair";
    turnUntil([&] { return log_.count(line) > 0; });
    EXPECT_EQ(1u, log_.count(line));
    EXPECT_TRUE(peer_.receive(1, 100).empty());
}

// Real time from here: the loop's limit and a whole negotiation.
TEST(P2PNegotiationTest, NoNominationFailsAtTheLimit) {
    kesptest::IcePeer silent{kRemoteUfrag, kRemotePassword, kLocalUfrag, kLocalPassword, 1};
    ASSERT_TRUE(silent.ok());
    tqGlobalP2PContext context(true);
    ASSERT_TRUE(
        context.addLocalBindings(kLocalUfrag, kLocalPassword, {localCandidate(kesptest::freeLoopbackUdpPort())}));
    ASSERT_TRUE(
        context.addRemoteBindings(kRemoteUfrag, kRemotePassword, {remoteCandidate("127.0.0.1", silent.port(0))}));
    // A non-null start value shows that a failed negotiation clears the pointer. It is never
    // dereferenced.
    tqUdpBindingPair* selected = reinterpret_cast<tqUdpBindingPair*>(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(context.negotiateUdpPair(selected));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(nullptr, selected);
    EXPECT_GE(took, std::chrono::milliseconds(3000));
    // Lateness beyond the limit is the machine's; the bound only tells the limit from a longer one.
    EXPECT_LT(took, std::chrono::milliseconds(10000));
}

TEST(P2PNegotiationTest, TwoContextsOfOppositeRolesNominateTheirPair) {
    const uint16_t a = kesptest::freeLoopbackUdpPort(), b = kesptest::freeLoopbackUdpPort();
    tqGlobalP2PContext controlling(true), controlled(false);
    // The credentials mirror each other: what one side holds as local, the other holds as remote.
    ASSERT_TRUE(controlling.addLocalBindings("aaaa", "pass-a", {localCandidate(a)}));
    ASSERT_TRUE(controlling.addRemoteBindings("bbbb", "pass-b", {remoteCandidate("127.0.0.1", b)}));
    ASSERT_TRUE(controlled.addLocalBindings("bbbb", "pass-b", {localCandidate(b)}));
    ASSERT_TRUE(controlled.addRemoteBindings("aaaa", "pass-a", {remoteCandidate("127.0.0.1", a)}));
    tqUdpBindingPair* other = nullptr;
    bool otherOk = false;
    std::atomic<int> done{0};
    // Whichever side is through first goes on answering, as the engine does.
    auto answerUntilBothAreDone = [&](tqGlobalP2PContext& context) {
        // The side that finishes first must keep reading, or the other would get no more answers
        // to its checks and could run into its limit.
        ++done;
        while (done < 2) {
            context.processIncomingData();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread peer([&] {
        // Plain variables are enough for otherOk and other, since the main thread reads them only
        // after join.
        otherOk = controlled.negotiateUdpPair(other);
        answerUntilBothAreDone(controlled);
    });
    tqUdpBindingPair* selected = nullptr;
    // EXPECT and not ASSERT: leaving the test here with the thread unjoined would terminate the
    // whole program.
    EXPECT_TRUE(controlling.negotiateUdpPair(selected));
    answerUntilBothAreDone(controlling);
    peer.join();
    EXPECT_TRUE(otherOk);
    ASSERT_NE(nullptr, selected);
    EXPECT_EQ(tqUdpBindingPair::NOMINATED, selected->state);
    EXPECT_EQ(b, selected->remoteBinding->candidate.publicPort);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(a, other->remoteBinding->candidate.publicPort);
}
