// ".local" host names asked by multicast DNS: our back-end in a "phone"
// namespace asks, the simulated device's announcer (python3-zeroconf) in a
// "device" namespace answers, and a listener there (tests/fixtures/mdns)
// reports every question it hears and sends broken answers when told to.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include <signal.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/MulticastHostNames.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"
#include "support/Fixtures.h"
#include "support/NetworkNamespaces.h"
#include "support/Peers.h"

namespace {

using pftest::NamespacePair;

// Real network exchanges: a generous bound, which only a failure reaches.
constexpr double kHostNameBound = 30;
// The name of the device's announcer in the form the back-end is asked for: lower case with the
// final dot.
constexpr char kHostNameDevice[] = "simdevice-hn.local.";
// A question for this name tells the listener to finish, so the tests that start one ask it last.
constexpr char kHostNamePeerEnds[] = "peer-ends.local.";
// A name the listener itself answers, after whatever it sent before.
constexpr char kHostNameSync[] = "after-hn.local.";
// Differs from the device's address, so an answer from the listener cannot be taken for one from
// the device.
constexpr char kHostNameSyncAddress[] = "10.77.0.98";

// What one lookup gave. The flag is separate from the addresses because an empty list is a valid
// result: it means that the lookup failed.
struct HostLookupResult {
    bool done = false;
    std::vector<std::string> addresses;
};

// The multicast back-end, counting the host name lookups it is asked for.
class HostLookupCounter final : public pf::ServiceDiscoveryBackend {
public:
    explicit HostLookupCounter(std::shared_ptr<pf::ServiceDiscoveryBackend> inner) : inner_(std::move(inner)) {}
    Handle browse(const std::string& t, const std::string& d, std::shared_ptr<BrowseListener> l) override {
        return inner_->browse(t, d, std::move(l));
    }
    void stopBrowse(Handle h) override { inner_->stopBrowse(h); }
    Handle resolve(const std::string& n, const std::string& t, const std::string& d,
                   std::shared_ptr<ResolveListener> l) override {
        return inner_->resolve(n, t, d, std::move(l));
    }
    void stopResolve(Handle h) override { inner_->stopResolve(h); }
    Handle lookUpHostName(const std::string& name, std::shared_ptr<HostNameListener> l) override {
        // Noted before the call is passed on, so a lookup that fails or stays unanswered is
        // counted as well. The names arrive here already brought to one form.
        names.push_back(name);
        return inner_->lookUpHostName(name, std::move(l));
    }
    void stopHostNameLookup(Handle h) override { inner_->stopHostNameLookup(h); }
    std::vector<std::string> names;

private:
    std::shared_ptr<pf::ServiceDiscoveryBackend> inner_;
};

class MulticastHostNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        namespaces_ = NamespacePair::make(&whyNot);
        if (!namespaces_) GTEST_SKIP() << whyNot;
        ASSERT_TRUE(namespaces_->enterPhone());
        pf::ErrorPtr error;
        backend_ = pf::makeMulticastServiceDiscovery({{namespaces_->phoneInterface()}}, &error);
        ASSERT_TRUE(backend_) << (error ? error->description() : "");
        // The counter wraps the real back-end and is the one installed, so each lookup passes
        // through it on the way to the network.
        counter_ = std::make_shared<HostLookupCounter>(backend_);
        pf::setServiceDiscoveryBackend(counter_);
        // Started once the back-end is in place. Its host name has to match kHostNameDevice
        // without ".local.".
        announcer_ = std::make_unique<pftest::AnnouncingSimDevice>(*namespaces_, "Host Names",
                                                                   std::vector<std::string>{}, "simdevice-hn");
        ASSERT_TRUE(announcer_->running());
    }

    void TearDown() override {
        // The reader thread may be blocked waiting for a line. Ending the listener closes its
        // output, the read then returns an empty line and the thread leaves its loop. The join
        // must come before the listener object is released, as the thread uses it until then.
        if (peer_ && reader_.joinable()) ::kill(peer_->pid(), SIGTERM);
        if (reader_.joinable()) reader_.join();
        peer_.reset();
        announcer_.reset();
        pf::setServiceDiscoveryBackend(nullptr);
        counter_.reset();
        backend_.reset();
        pf::test::runUntilIdle();
        // The thread steps out of the phone's namespace before the pair is removed. The check is
        // for a skipped test, where the pair was never made.
        if (namespaces_) namespaces_->leave();
        namespaces_.reset();
    }

    // The listener in the device namespace; its lines gathered as they come.
    void startPeer(const std::vector<std::string>& garble = {}) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         pftest::fixturePath("mdns/peer.py"),
                                         NamespacePair::kDeviceAddress,
                                         "--until",
                                         kHostNamePeerEnds,
                                         "--answer",
                                         std::string(kHostNameSync) + "=" + kHostNameSyncAddress};
        // Names passed here are those the listener is to answer with broken records. Without any,
        // it reports what it hears and answers the sync name alone.
        for (const auto& name : garble) {
            argv.push_back("--garble");
            argv.push_back(name);
        }
        peer_ = std::make_unique<pftest::ChildProcess>(namespaces_->inDevice(argv), true);
        // Waits until the listener is listening, so that no question is asked too early to be
        // heard. The line is read here before the reader thread starts, so two threads never read
        // from the listener at once.
        ASSERT_EQ(peer_->readLine(), "ready");
        reader_ = std::thread([this] {
            for (;;) {
                const std::string line = peer_->readLine();
                // An empty line means that the listener's output has ended.
                if (line.empty()) return;
                {
                    std::lock_guard lock(mutex_);
                    lines_.push_back(line);
                }
                // Wakes the main loop so that a wait in runUntilWoken looks at its condition
                // again. It is done after the lock is released, because that condition takes the
                // same lock.
                pf::RunLoop::main().perform([] {});
            }
        });
    }
    std::size_t linesWith(const std::string& what) {
        std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
            // Spaces around both the line and the text make this a match of whole words:
            // "hn.local." is not found in a line that holds "simdevice-hn.local.".
            return (" " + line + " ").find(" " + what + " ") != std::string::npos;
        }));
    }
    bool waitForLineWith(const std::string& what, std::size_t count = 1) {
        const bool heard = pf::test::runUntilWoken([&] { return linesWith(what) >= count; }, kHostNameBound);
        // On a failed wait each line heard so far is added to the test's output, since the missing
        // line alone would say little about what went wrong.
        if (!heard) {
            std::lock_guard lock(mutex_);
            for (const auto& line : lines_) ADD_FAILURE() << "the listener heard: " << line;
        }
        return heard;
    }
    // Everything asked so far has reached the listener once a question asked after it has.
    bool flushQuestions(const std::string& marker) {
        // The result is not needed: the question itself is the marker. Each marker name is used
        // once, so a line from an earlier flush cannot satisfy the wait.
        lookUp(marker);
        return waitForLineWith(marker);
    }
    std::shared_ptr<HostLookupResult> lookUp(const std::string& name) {
        auto result = std::make_shared<HostLookupResult>();
        // The callback shares ownership of the result, so it can still write to it safely if it
        // comes after the test has stopped waiting.
        pf::lookUpMulticastHostName(name, [result](std::vector<std::string> addresses) {
            EXPECT_TRUE(pf::RunLoop::isMainThread());
            result->done = true;
            result->addresses = std::move(addresses);
        });
        return result;
    }
    std::shared_ptr<HostLookupResult> lookUpAndWait(const std::string& name) {
        auto result = lookUp(name);
        // Waits for real answers from the network. The tests rely on the manual clock standing
        // still meanwhile, as they compare its readings afterwards.
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return result->done; }, kHostNameBound)) << name;
        return result;
    }

    std::unique_ptr<NamespacePair> namespaces_;
    std::shared_ptr<pf::ServiceDiscoveryBackend> backend_;
    std::shared_ptr<HostLookupCounter> counter_;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer_;
    std::unique_ptr<pftest::ChildProcess> peer_;
    std::thread reader_;
    // Guards lines_, which the reader thread fills while the main thread counts in it.
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A multicast name needs at least one label in front of "local", and no label may be empty. Case
// and a final dot make no difference, and "local" has to be the last label, so
// "device.local.example" is an ordinary name.
TEST(MulticastHostNames, OnlyNamesUnderLocalAreMulticastNames) {
    const struct {
        const char* host;
        bool multicast;
    } cases[] = {{"simdevice.local", true},
                 {"SimDevice.LOCAL.", true},
                 {"a.b.local", true},
                 {"local", false},
                 {".local", false},
                 {"local.", false},
                 {"device.localhost", false},
                 {"device.local.example", false},
                 {"10.0.0.5", false},
                 {"device..local", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(pf::isMulticastHostName(c.host), c.multicast) << c.host;
}

TEST(MulticastHostNames, ABackEndThatKnowsNoHostNamesFailsTheLookupAndTheRequestAtOnce) {
    pf::test::ManualClockScope clock;
    pf::setServiceDiscoveryBackend(pf::InMemoryServiceRegistry::create());
    const double asked = pf::Clock::current().now();
    bool looked = false;
    // Filled beforehand, so that the empty list expected below must have come from the callback.
    std::vector<std::string> addresses = {"unset"};
    pf::lookUpMulticastHostName("nas.local", [&](std::vector<std::string> a) {
        looked = true;
        addresses = std::move(a);
    });
    EXPECT_FALSE(looked) << "never from inside the call";
    pf::test::runUntilIdle();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(addresses.empty());
    // The clock has not moved, so the lookup failed by itself and did not wait for its time-out.
    EXPECT_EQ(pf::Clock::current().now(), asked);

    pf::ErrorPtr error;
    bool done = false;
    // Completions are delivered on the main queue, so the block below may write to the test's
    // locals while the test runs the main loop.
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            {}, pf::OperationQueue::mainQueue());
    session
        ->dataTaskWithRequest(pf::URLRequest::requestWithURL(pf::URL::URLWithString("http://nas.local:8080/x")),
                              [&](const pf::Data&, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& e) {
                                  error = e;
                                  done = true;
                              })
        ->resume();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return done; }, kHostNameBound));
    ASSERT_TRUE(error);
    // The failed lookup reaches the caller of a request as a host that cannot be found, with the
    // same code as the time-out test at the end expects.
    EXPECT_EQ(error->code(), pf::kCFNetworkErrorCannotFindHost) << error->description();
    EXPECT_EQ(pf::Clock::current().now(), asked);
    // This test has no fixture to put the default back-end back, so it does so itself.
    pf::setServiceDiscoveryBackend(nullptr);
}

TEST_F(MulticastHostNameTest, TheDevicesNameIsAnsweredAndKeptForItsTimeToLiveWithoutAskingAgain) {
    pf::test::ManualClockScope clock;
    startPeer();
    // Any case, with or without the final dot: one name. Two lookups under way share one question.
    const auto first = lookUp("SimDevice-HN.local");
    const auto twin = lookUpAndWait(kHostNameDevice);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return first->done; }, kHostNameBound));
    EXPECT_EQ(first->addresses, std::vector<std::string>{NamespacePair::kDeviceAddress});
    EXPECT_EQ(twin->addresses, first->addresses);
    // Two spellings and two lookups gave a single call to the back-end, made with the name in
    // lower case and with its final dot.
    EXPECT_EQ(counter_->names, std::vector<std::string>{kHostNameDevice});
    // The listener's lines arrive later than the answers do. Once the marker has been heard, the
    // questions before it have been counted too, and the number below is settled.
    ASSERT_TRUE(flushQuestions("flush-1.local."));
    const std::size_t asked = linesWith(kHostNameDevice);

    // Within the answer's two minutes: the kept answer, and no question on the link.
    pf::test::advance(100);
    // The clock stands at 100 seconds, inside the 120 that the answer is valid for, so this lookup
    // must be served from what was kept.
    const auto kept = lookUpAndWait(kHostNameDevice);
    EXPECT_EQ(kept->addresses, first->addresses);
    ASSERT_TRUE(flushQuestions("flush-2.local."));
    EXPECT_EQ(linesWith(kHostNameDevice), asked) << "a kept answer sends no query";
    EXPECT_EQ(std::count(counter_->names.begin(), counter_->names.end(), kHostNameDevice), 1);

    // Past them, the name is asked again.
    pf::test::advance(30);
    // Now at 130 seconds, past the 120. The kept answer has expired, and the back-end is asked a
    // second time.
    const auto again = lookUpAndWait(kHostNameDevice);
    EXPECT_EQ(again->addresses, first->addresses);
    EXPECT_EQ(std::count(counter_->names.begin(), counter_->names.end(), kHostNameDevice), 2);
    // Ends the listener through its own end name, so the reader thread can finish by itself.
    flushQuestions(kHostNamePeerEnds);
}

TEST_F(MulticastHostNameTest, AnUnansweredNameFailsAtItsTimeOutAndBrokenAnswersGiveNoAddress) {
    pf::test::ManualClockScope clock;
    // The listener answers both names with broken or unusable records.
    startPeer({"ghost-hn.local.", kHostNameDevice});
    // Read before the first lookup, so that the time-out can be measured from it at the end.
    const double asked = pf::Clock::current().now();
    const auto ghost = lookUp("ghost-hn.local");
    ASSERT_TRUE(waitForLineWith("garbled ghost-hn.local."));
    // A name the listener answers after its broken answers: once that answer
    // is in, they have been read too (one socket, in order).
    const auto after = lookUpAndWait(kHostNameSync);
    EXPECT_EQ(after->addresses, std::vector<std::string>{kHostNameSyncAddress});
    // The broken answers have been read by now and must have been dropped without ending the
    // lookup, neither with an address nor with a failure.
    EXPECT_FALSE(ghost->done) << "no address from a broken answer";
    // The listener sends broken records for this name as well, while the device answers properly.
    // The good answer alone may come through.
    const auto real = lookUpAndWait(kHostNameDevice);
    EXPECT_EQ(real->addresses, std::vector<std::string>{NamespacePair::kDeviceAddress})
        << "whatever broken answers claimed";

    // From here the clock is moved. Until now it stood still, so the ghost lookup could not time
    // out while the real exchanges went on.
    ASSERT_TRUE(pf::test::runUntil([&] { return ghost->done; }, 60));
    EXPECT_TRUE(ghost->addresses.empty());
    // The lookup has to last its full time-out: the broken answers must neither shorten nor extend
    // it.
    EXPECT_DOUBLE_EQ(pf::Clock::current().now() - asked, pf::kMulticastHostNameTimeout);
    flushQuestions(kHostNamePeerEnds);
}

TEST_F(MulticastHostNameTest, ARequestToAnUnansweredNameFailsWithCannotFindHostAtTheTimeOut) {
    pf::test::ManualClockScope clock;
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            {}, pf::OperationQueue::mainQueue());
    pf::ErrorPtr error;
    bool done = false;
    const double asked = pf::Clock::current().now();
    session
        ->dataTaskWithRequest(pf::URLRequest::requestWithURL(pf::URL::URLWithString("http://nobody-hn.local:8080/x")),
                              [&](const pf::Data&, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& e) {
                                  error = e;
                                  done = true;
                              })
        ->resume();
    // Waits until the request has led to a lookup before the clock is moved. Otherwise the clock
    // could run ahead before the time-out had begun to count.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return !counter_->names.empty(); }, kHostNameBound));
    // The clock moves no further than a second past the time-out; the failure may come back after that.
    pf::test::runUntil([&] { return done; }, pf::kMulticastHostNameTimeout + 1);
    // The result of the wait above is not checked, because the failure may still be on its way
    // back then. This wait picks it up without moving the clock further.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return done; }, kHostNameBound));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kCFNetworkErrorCannotFindHost) << error->description();
    EXPECT_LE(pf::Clock::current().now() - asked, pf::kMulticastHostNameTimeout + 1);
    // One lookup for the whole request: a name that times out is not asked for a second time
    // before the error is given.
    EXPECT_EQ(counter_->names, std::vector<std::string>{"nobody-hn.local."});
}

}  // namespace
