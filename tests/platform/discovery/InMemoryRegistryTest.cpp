/*
 * Runs browsers and services against an in-memory registry that stands in for the network, with a
 * manual clock, so that delays and time-outs take no real time. A test announces devices in the
 * registry, starts a search or a resolution, then runs the main loop or moves the clock until the
 * callbacks have come. Recorders set as delegates turn those callbacks into short strings, and
 * most checks compare that list in order. The registry's own counts of running browses and
 * resolutions show whether work really ended behind the objects. Commands take effect through the
 * main loop, so a test has to run it before it reads the events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "tests/platform/discovery/Recorders.h"

namespace {

using pf::InMemoryServiceRegistry;
using Outcome = InMemoryServiceRegistry::ResolveOutcome;
using pftest::BrowserRecorder;
using pftest::ServiceRecorder;
using Events = std::vector<std::string>;

// Written with the final dot, the form in which a found service reports its type, since the first
// test compares the two directly.
constexpr const char* kType = "_pelloran_info._tcp.";

std::string code(long c) {
    return std::to_string(c);
}

class InMemoryRegistryTest : public ::testing::Test {
protected:
    // Builds an announcement whose values follow from the name: "alpha" gets the host
    // "alpha.local." and the serial "S-alpha". The type is not set here, so these tests rely on
    // its default matching kType. One IPv4 and one IPv6 address let the resolve test check both
    // kinds.
    InMemoryServiceRegistry::Announcement device(const std::string& name) {
        InMemoryServiceRegistry::Announcement a;
        a.name = name;
        a.hostName = name + ".local.";
        a.port = 8080;
        a.addresses = {"10.0.0.7", "fe80::1"};
        a.withTXT(pf::Dictionary{{"pelloranSerial", "S-" + name}, {"pelloranSSID", "Home"}});
        return a;
    }

    // A browser searching for the device type with a recorder as delegate.
    std::shared_ptr<pf::NetServiceBrowser> browse(const std::shared_ptr<BrowserRecorder>& recorder,
                                                  const std::string& type = kType) {
        auto browser = pf::NetServiceBrowser::create();
        browser->setDelegate(recorder);
        browser->searchForServicesOfType(type, "");
        // Runs the loop before returning, so "willSearch" and the finds for what is already
        // announced are recorded by then. The caller must keep the returned browser, because
        // dropping it ends the search.
        pf::test::runUntilIdle();
        return browser;
    }

    // The first service a browse finds for `name`, resolving with `timeout`.
    std::shared_ptr<pf::NetService> resolve(const std::string& name, double timeout,
                                            const std::shared_ptr<ServiceRecorder>& recorder) {
        // The service is made from its name alone, with no search before it, so a name that nobody
        // announced can be tried too. The loop is not run here: the caller decides when time
        // passes.
        auto service = pf::NetService::create("local.", kType, name);
        service->setDelegate(recorder);
        service->resolveWithTimeout(timeout);
        return service;
    }

    // Declared before the registry, so the manual clock is in place when the registry is installed
    // and is still there when the registry goes.
    pf::test::ManualClockScope clock_;
    std::shared_ptr<InMemoryServiceRegistry> registry_ = InMemoryServiceRegistry::install();
};

TEST_F(InMemoryRegistryTest, BrowseReportsWhatIsAnnouncedInOneBatchAndOnlyOfItsType) {
    registry_->announce({device("alpha"), device("beta")});
    auto other = device("printer");
    // Written without the final dot and with another type, so that a browse for kType has
    // something to leave out.
    other.type = "_ipp._tcp";
    registry_->announce(other);

    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder);

    // The trailing "+" marks a find with more to come in the same batch. With two devices the
    // first carries it and the last does not.
    EXPECT_EQ(recorder->events, (Events{"willSearch", "found alpha +", "found beta"}));
    ASSERT_EQ(recorder->found.size(), 2u);
    EXPECT_EQ(recorder->found[0]->type(), kType);
    EXPECT_EQ(recorder->found[0]->domain(), "local.");
    // Found, not yet resolved.
    EXPECT_EQ(recorder->found[0]->hostName(), std::nullopt);
    // A port of -1 means not known yet. The browse reports name, type and domain, and the rest
    // waits for a resolution.
    EXPECT_EQ(recorder->found[0]->port(), -1);
    EXPECT_TRUE(recorder->found[0]->addresses().empty());
    EXPECT_EQ(recorder->found[0]->TXTRecordData(), std::nullopt);
    EXPECT_TRUE(browser->isSearching());
}

TEST_F(InMemoryRegistryTest, ServicesComingAndGoingWhileBrowsingAreReportedWithTheObjectThatWasFound) {
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder, "_PELLORAN_info._tcp");  // any case, with or without the final dot
    registry_->announce(device("alpha"));
    pf::test::runUntilIdle();
    registry_->announce(device("alpha"));  // the same service again: nothing new
    pf::test::runUntilIdle();
    // The first call takes the service away and returns true. The second finds nothing under that
    // name, returns false and causes no second "removed" event.
    EXPECT_TRUE(registry_->remove("alpha"));
    EXPECT_FALSE(registry_->remove("alpha"));
    pf::test::runUntilIdle();

    EXPECT_EQ(recorder->events, (Events{"willSearch", "found alpha", "removed alpha"}));
    ASSERT_EQ(recorder->removed.size(), 1u);
    // Compares pointers: the removal must hand back the very object given at the find, so that a
    // delegate can look it up among those it keeps.
    EXPECT_EQ(recorder->removed[0], recorder->found[0]);
}

TEST_F(InMemoryRegistryTest, ADelayedAnnouncementIsFoundWhenItsTimeComes) {
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder);
    // The second argument is the delay in seconds. The clock then goes to 3.9, where nothing may
    // be found, and by another 0.1 to exactly 4.
    registry_->announce({device("late")}, 4);
    clock_.advance(3.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->events, (Events{"willSearch"}));
    clock_.advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->events, (Events{"willSearch", "found late"}));
}

TEST_F(InMemoryRegistryTest, StopEndsTheSearchEvenInTheMiddleOfABatch) {
    registry_->announce({device("a"), device("b"), device("c")});
    auto recorder = std::make_shared<BrowserRecorder>();
    // Stops the browser from inside its own callback, at the first find. Of the batch a, b, c,
    // just "a" gets through, although its "+" promised more.
    recorder->onFind = [](pf::NetServiceBrowser& b, const auto&) { b.stop(); };
    auto browser = browse(recorder);
    // Announced after the stop, so a "found d" in the events would mean that the registry still
    // feeds the ended search.
    registry_->announce(device("d"));
    pf::test::runUntilIdle();

    EXPECT_EQ(recorder->events, (Events{"willSearch", "found a +", "stopped"}));
    EXPECT_FALSE(browser->isSearching());
    EXPECT_EQ(registry_->activeBrowses(), 0u);

    // Stopping again does nothing; a new search starts from what is there.
    browser->stop();
    // Without this the recorder would stop the second search at its first find as well.
    recorder->onFind = nullptr;
    recorder->events.clear();
    browser->searchForServicesOfType(kType, "local.");
    pf::test::runUntilIdle();
    // The new search starts a fresh batch of four: a, b and c carry the "+", and d, the last, does
    // not. Naming the domain "local." finds the same services as the empty domain does elsewhere.
    EXPECT_EQ(recorder->events, (Events{"willSearch", "found a +", "found b +", "found c +", "found d"}));
}

TEST_F(InMemoryRegistryTest, ASearchThatCannotStartIsRefused) {
    struct Case {
        std::string type, domain;
        long code;
    };
    // In order: an empty type, a type of one label, a service label without its underscore, a
    // protocol other than TCP or UDP, a space in a label, an empty label inside the domain, a lone
    // dot, and a domain longer than DNS allows.
    const std::vector<Case> cases = {
        {"", "", pf::kNetServicesBadArgumentError},
        {"_http", "", pf::kNetServicesBadArgumentError},
        {"http._tcp.", "", pf::kNetServicesBadArgumentError},
        {"_http._sctp.", "", pf::kNetServicesBadArgumentError},
        {"_a b._tcp.", "", pf::kNetServicesBadArgumentError},
        {"_http._tcp.", "a..b", pf::kNetServicesBadArgumentError},
        {"_http._tcp.", ".", pf::kNetServicesBadArgumentError},
        {"_http._tcp.", std::string(300, 'x'), pf::kNetServicesBadArgumentError},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<BrowserRecorder>();
        auto browser = pf::NetServiceBrowser::create();
        browser->setDelegate(recorder);
        browser->searchForServicesOfType(c.type, c.domain);
        pf::test::runUntilIdle();
        // There is no "willSearch" before the refusal: the arguments are checked before the search
        // counts as started.
        EXPECT_EQ(recorder->events, (Events{"didNotSearch " + code(c.code)})) << c.type << " in " << c.domain;
        EXPECT_FALSE(browser->isSearching());
    }
    EXPECT_EQ(registry_->activeBrowses(), 0u);
}

TEST_F(InMemoryRegistryTest, ASecondSearchWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder);
    // The refusal goes to the same delegate as the running search, so "didNotSearch" in the events
    // does not mean that the first search is over. The count of one browse at the end confirms
    // that it goes on.
    browser->searchForServicesOfType("_other._tcp.", "");
    registry_->announce(device("alpha"));
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->events,
              (Events{"willSearch", "didNotSearch " + code(pf::kNetServicesActivityInProgress), "found alpha"}));
    EXPECT_EQ(registry_->activeBrowses(), 1u);
}

TEST_F(InMemoryRegistryTest, ABrowseThatFailsEndsTheSearchAndTheNextOneWorks) {
    registry_->announce(device("alpha"));
    // Makes the next browse fail inside the registry. The arguments are good, so the search is
    // announced with "willSearch" first and fails afterwards, unlike a refusal for a bad type.
    registry_->failNextBrowses(pf::kNetServicesUnknownError);
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder);
    EXPECT_EQ(recorder->events, (Events{"willSearch", "didNotSearch " + code(pf::kNetServicesUnknownError)}));
    EXPECT_FALSE(browser->isSearching());
    browser->stop();  // nothing runs: no didStopSearch

    browser->searchForServicesOfType(kType, "");
    pf::test::runUntilIdle();
    // The failure was used up by the first browse, so the same browser object can search again and
    // finds what was announced all along.
    EXPECT_EQ(recorder->events.back(), "found alpha");
}

TEST_F(InMemoryRegistryTest, AResolvedServiceHasItsHostPortAddressesAndTXTRecord) {
    registry_->announce(device("alpha"));
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = browse(recorder);
    ASSERT_EQ(recorder->found.size(), 1u);
    // Resolves the object that the browse handed out, so this covers the whole path from
    // announcement through find to resolved details.
    auto service = recorder->found[0];
    auto resolver = std::make_shared<ServiceRecorder>();
    service->setDelegate(resolver);
    service->resolveWithTimeout(10);
    // True straight after the call, before the loop has run, so a caller can rely on it at once.
    EXPECT_TRUE(service->isResolving());
    pf::test::runUntilIdle();

    EXPECT_EQ(resolver->events, (Events{"willResolve", "resolved"}));
    EXPECT_FALSE(service->isResolving());
    EXPECT_EQ(service->hostName(), "alpha.local.");
    EXPECT_EQ(service->port(), 8080);
    std::vector<std::string> texts;
    // Each address is a packed socket address that carries the port as well, so the text and the
    // port are unpacked and checked together. The order must be the one announced.
    for (const auto& a : service->addresses()) {
        auto tp = pf::socketAddressTextAndPort(a);
        ASSERT_TRUE(tp);
        EXPECT_EQ(tp->second, 8080);
        texts.push_back(tp->first);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"10.0.0.7", "fe80::1"}));
    ASSERT_TRUE(service->TXTRecordData());
    auto txt = pf::NetService::dictionaryFromTXTRecordData(*service->TXTRecordData());
    // The record was announced with strings but is read back as raw bytes, so "S-alpha" is
    // expected as seven single characters.
    EXPECT_EQ(txt, (pf::Dictionary{{"pelloranSerial", pf::Data{'S', '-', 'a', 'l', 'p', 'h', 'a'}},
                                   {"pelloranSSID", pf::Data{'H', 'o', 'm', 'e'}}}));
    EXPECT_EQ(registry_->activeResolves(), 0u);
}

// Takes one announced device through each outcome and checks the events, the addresses, the host
// name and the clock reading at the end.
TEST_F(InMemoryRegistryTest, EachResolveOutcomeEndsTheResolutionAsItSays) {
    struct Case {
        Outcome outcome;
        Events events;
        bool addresses;
        double at;  // seconds after the start
    };
    // The first three end without the clock moving. Never gives no answer, so the ten-second
    // time-out passed to resolve ends it, and the clock must then read exactly ten seconds later.
    const std::vector<Case> cases = {
        {Outcome::Answer, {"willResolve", "resolved"}, true, 0},
        {Outcome::NoAddresses, {"willResolve", "resolved"}, false, 0},
        {Outcome::Fail, {"willResolve", "notResolved " + code(pf::kNetServicesNotFoundError)}, false, 0},
        {Outcome::Never, {"willResolve", "notResolved " + code(pf::kNetServicesTimeoutError)}, false, 10},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name in each round keeps the rounds apart. The counter has already moved on when
        // the messages print it, so a failure in the first case shows 1.
        auto a = device("dev" + std::to_string(n++));
        a.outcome = c.outcome;
        registry_->announce(a);
        auto recorder = std::make_shared<ServiceRecorder>();
        const double start = pf::Clock::current().now();
        auto service = resolve(a.name, 10, recorder);
        // Moves the manual clock as far as needed, here at most 60 seconds, until the start and
        // the ending are both recorded.
        ASSERT_TRUE(pf::test::runUntil([&] { return recorder->events.size() == 2; }, 60)) << n;
        EXPECT_EQ(recorder->events, c.events) << n;
        EXPECT_DOUBLE_EQ(pf::Clock::current().now() - start, c.at) << n;
        EXPECT_EQ(!service->addresses().empty(), c.addresses) << n;
        // A host name comes with an answer, with or without addresses.
        EXPECT_EQ(service->hostName().has_value(), c.outcome == Outcome::Answer || c.outcome == Outcome::NoAddresses);
        EXPECT_FALSE(service->isResolving());
        EXPECT_EQ(registry_->activeResolves(), 0u) << n;
    }
}

TEST_F(InMemoryRegistryTest, ADelayedAnswerComesOnTimeOrNotAtAllAfterTheTimeOut) {
    // The two delays lie on either side of the ten-second time-out: 3 seconds is answered in time,
    // 12 seconds is not.
    auto slow = device("slow");
    slow.resolveDelay = 3;
    auto late = device("late");
    late.resolveDelay = 12;
    registry_->announce({slow, late});
    auto slowRecorder = std::make_shared<ServiceRecorder>();
    auto lateRecorder = std::make_shared<ServiceRecorder>();
    // Both resolutions start at the same clock reading, so the steps below can be read as seconds
    // since then: 2.9, 3, 9.9, 10 and 15.
    auto slowService = resolve("slow", 10, slowRecorder);
    auto lateService = resolve("late", 10, lateRecorder);

    pf::test::runUntilIdle();
    clock_.advance(2.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(slowRecorder->last(), "willResolve");
    clock_.advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(slowRecorder->last(), "resolved");

    clock_.advance(6.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(lateRecorder->last(), "willResolve");
    clock_.advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(lateRecorder->last(), "notResolved " + code(pf::kNetServicesTimeoutError));
    // The answer that would have come at 12 s stays away.
    clock_.advance(5);
    pf::test::runUntilIdle();
    EXPECT_EQ(lateRecorder->events.size(), 2u);
    EXPECT_EQ(lateService->hostName(), std::nullopt);
    EXPECT_EQ(registry_->activeResolves(), 0u);
}

TEST_F(InMemoryRegistryTest, AServiceNeverAnnouncedOrRemovedMeanwhileTimesOut) {
    auto gone = device("gone");
    // The delay leaves a second between the start of the resolution and its answer, and the
    // removal falls into it.
    gone.resolveDelay = 1;
    registry_->announce(gone);
    auto goneRecorder = std::make_shared<ServiceRecorder>();
    auto unknownRecorder = std::make_shared<ServiceRecorder>();
    auto goneService = resolve("gone", 5, goneRecorder);
    auto unknownService = resolve("nobody", 5, unknownRecorder);
    registry_->remove("gone");
    ASSERT_TRUE(pf::test::runUntil([&] { return goneRecorder->events.size() == 2; }, 60));
    // A removal is not reported to a running resolution as a failure. The answer just stays away,
    // and the time-out at five seconds ends it.
    EXPECT_EQ(goneRecorder->last(), "notResolved " + code(pf::kNetServicesTimeoutError));
    // Needs no wait of its own, since it began at the same clock reading with the same time-out.
    EXPECT_EQ(unknownRecorder->last(), "notResolved " + code(pf::kNetServicesTimeoutError));
}

TEST_F(InMemoryRegistryTest, WithoutATimeOutAResolutionWaitsUntilStopped) {
    // Zero, a negative number, infinity and not-a-number all mean that no time-out is set. None of
    // them may end the resolution at once.
    for (double timeout : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        auto a = device("quiet");
        a.outcome = Outcome::Never;
        registry_->announce(a);
        auto recorder = std::make_shared<ServiceRecorder>();
        auto service = resolve("quiet", timeout, recorder);
        // Gives the resolution a whole day on the manual clock. The expected false says that
        // nothing followed "willResolve" in that time.
        EXPECT_FALSE(pf::test::runUntil([&] { return recorder->events.size() > 1; }, 86400)) << timeout;
        EXPECT_TRUE(service->isResolving());
        service->stop();
        pf::test::runUntilIdle();
        EXPECT_EQ(recorder->events, (Events{"willResolve", "stopped"})) << timeout;
        EXPECT_EQ(registry_->activeResolves(), 0u);
    }
}

TEST_F(InMemoryRegistryTest, StopEndsAResolutionAndNoAnswerFollows) {
    auto a = device("alpha");
    a.resolveDelay = 2;
    registry_->announce(a);
    auto recorder = std::make_shared<ServiceRecorder>();
    auto service = resolve("alpha", 10, recorder);
    pf::test::runUntilIdle();
    service->stop();
    service->stop();  // nothing runs any more: no second didStop
    // Goes past both moments that could still cause an event: the answer due at 2 seconds and the
    // time-out due at 10.
    clock_.advance(20);
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->events, (Events{"willResolve", "stopped"}));
    EXPECT_EQ(service->hostName(), std::nullopt);
    EXPECT_EQ(registry_->activeResolves(), 0u);

    // stopMonitoring has nothing to stop and changes nothing.
    service->stopMonitoring();
    // The same service can be resolved again after a stop. The four events awaited are
    // "willResolve", "stopped", "willResolve" and "resolved".
    service->resolveWithTimeout(10);
    ASSERT_TRUE(pf::test::runUntil([&] { return recorder->events.size() == 4; }, 60));
    EXPECT_EQ(recorder->last(), "resolved");
}

TEST_F(InMemoryRegistryTest, ASecondResolveWhileOneRunsIsRefusedAndTheFirstGoesOn) {
    auto a = device("alpha");
    // Keeps the first resolution open for a second, so that the second call really meets one that
    // is running.
    a.resolveDelay = 1;
    registry_->announce(a);
    auto recorder = std::make_shared<ServiceRecorder>();
    auto service = resolve("alpha", 10, recorder);
    service->resolveWithTimeout(10);
    ASSERT_TRUE(pf::test::runUntil([&] { return recorder->events.size() == 3; }, 60));
    EXPECT_EQ(recorder->events,
              (Events{"willResolve", "notResolved " + code(pf::kNetServicesActivityInProgress), "resolved"}));
    // The refused call never reached the registry, which counts one resolution although two were
    // asked for.
    EXPECT_EQ(registry_->resolveCount(), 1u);
}

TEST_F(InMemoryRegistryTest, AServiceWithoutANameOrWithABadTypeCannotResolve) {
    // The first pair lacks the name and the second has a type of one label. Either is enough to
    // refuse the resolution before it starts, so no "willResolve" comes and the registry counts
    // nothing.
    for (auto [type, name] : std::vector<std::pair<std::string, std::string>>{{kType, ""}, {"_x", "alpha"}}) {
        auto recorder = std::make_shared<ServiceRecorder>();
        auto service = pf::NetService::create("", type, name);
        service->setDelegate(recorder);
        service->resolveWithTimeout(10);
        pf::test::runUntilIdle();
        EXPECT_EQ(recorder->events, (Events{"notResolved " + code(pf::kNetServicesBadArgumentError)}));
    }
    EXPECT_EQ(registry_->resolveCount(), 0u);
}

TEST_F(InMemoryRegistryTest, AReAnnouncedServiceResolvesWithItsNewRecord) {
    registry_->announce(device("alpha"));
    auto changed = device("alpha");
    changed.port = 9090;
    changed.withTXT(pf::Dictionary{{"pelloranSSID", "Office"}});
    // Announcing the same name again replaces the earlier record instead of adding a second
    // service.
    registry_->announce(changed);
    auto recorder = std::make_shared<ServiceRecorder>();
    auto service = resolve("alpha", 10, recorder);
    pf::test::runUntilIdle();
    EXPECT_EQ(recorder->last(), "resolved");
    EXPECT_EQ(service->port(), 9090);
    // The serial from the first announcement must be gone: the new TXT record takes the place of
    // the old one and is not merged with it.
    EXPECT_EQ(pf::NetService::dictionaryFromTXTRecordData(*service->TXTRecordData()),
              (pf::Dictionary{{"pelloranSSID", pf::Data{'O', 'f', 'f', 'i', 'c', 'e'}}}));
}

TEST_F(InMemoryRegistryTest, DroppingABrowserOrAServiceEndsWhatTheyRan) {
    auto a = device("alpha");
    // With an outcome that never answers, the resolution is certain to be still running when its
    // service is dropped.
    a.outcome = Outcome::Never;
    registry_->announce(a);
    {
        auto recorder = std::make_shared<BrowserRecorder>();
        auto browser = browse(recorder);
        auto resolver = std::make_shared<ServiceRecorder>();
        auto service = resolve("alpha", 10, resolver);
        pf::test::runUntilIdle();
        EXPECT_EQ(registry_->activeBrowses(), 1u);
        EXPECT_EQ(registry_->activeResolves(), 1u);
    }
    // The loop runs before the counts are read, so that an ending left for the main thread has
    // been carried out.
    pf::test::runUntilIdle();
    EXPECT_EQ(registry_->activeBrowses(), 0u);
    EXPECT_EQ(registry_->activeResolves(), 0u);
    clock_.advance(20);  // the dropped service's time-out fires nothing
    pf::test::runUntilIdle();
}

TEST_F(InMemoryRegistryTest, ADelegateHeldNowhereElseIsNotKeptAlive) {
    registry_->announce(device("alpha"));
    auto browser = pf::NetServiceBrowser::create();
    std::weak_ptr<BrowserRecorder> weak;
    {
        auto recorder = std::make_shared<BrowserRecorder>();
        weak = recorder;
        browser->setDelegate(recorder);
    }
    // Already expired before the search starts: setting a delegate does not make the browser an
    // owner, so whoever sets one has to keep it.
    EXPECT_TRUE(weak.expired());
    browser->searchForServicesOfType(kType, "");
    pf::test::runUntilIdle();  // nobody to tell: nothing breaks
    EXPECT_TRUE(browser->isSearching());
    EXPECT_EQ(browser->delegate(), nullptr);
}

TEST_F(InMemoryRegistryTest, CommandsFromOtherThreadsRunOnTheMainThreadAndSoDoCallbacks) {
    registry_->announce(device("alpha"));
    auto recorder = std::make_shared<BrowserRecorder>();
    auto browser = pf::NetServiceBrowser::create();
    browser->setDelegate(recorder);
    // The main thread waits in join while the command is given, so the call must return without
    // needing the main thread. A command that waited for it would hang here.
    std::thread([&] { browser->searchForServicesOfType(kType, ""); }).join();
    ASSERT_TRUE(pf::test::runUntil([&] { return recorder->found.size() == 1; }, 60));

    auto service = recorder->found[0];
    auto resolver = std::make_shared<ServiceRecorder>();
    service->setDelegate(resolver);
    std::thread([&] { service->resolveWithTimeout(10); }).join();
    ASSERT_TRUE(pf::test::runUntil([&] { return resolver->events.size() == 2; }, 60));

    // What was resolved is read on a queue, as the discovery manager does.
    auto queue = pf::DispatchQueue::create("Service discovery queue");
    std::optional<std::string> host;
    long port = 0;
    // Blocks until the queue has run the block, so the two locals captured by reference are filled
    // when they are compared.
    queue->sync([&] {
        host = service->hostName();
        port = service->port();
    });
    EXPECT_EQ(host, "alpha.local.");
    EXPECT_EQ(port, 8080);
    std::thread([&] { browser->stop(); }).join();
    ASSERT_TRUE(pf::test::runUntil([&] { return recorder->events.back() == "stopped"; }, 60));

    // The test body runs on the main thread, so its id is the one that each recorded callback must
    // show, even though the commands came from other threads.
    const auto main = std::this_thread::get_id();
    for (auto id : recorder->threads) EXPECT_EQ(id, main);
    for (auto id : resolver->threads) EXPECT_EQ(id, main);
}

}  // namespace
