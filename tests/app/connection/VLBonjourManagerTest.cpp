// Discovery over the in-memory service registry: the browse windows, TXT
// records read into descriptors, hostile host names, the phone's network
// making a device current, and the list the device screens offer.

#include "app/connection/VLBonjourManager.h"

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "support/ConnectionTestSupport.h"

namespace {

using Announcement = pf::InMemoryServiceRegistry::Announcement;

Announcement device(const std::string& name, pf::Dictionary txt, std::string host = "",
                    std::vector<std::string> addresses = {"127.0.0.1"}) {
    Announcement a;
    a.name = name;
    a.hostName = std::move(host);
    a.addresses = std::move(addresses);
    a.withTXT(txt);
    return a;
}

class VLBonjourManagerTest : public conntest::ConnectionTest {
protected:
    // The base fixture runs first because the code below uses its manager. The link factory and
    // the registry go in before the shared manager is fetched and its services are installed, so
    // anything looked up during those calls already finds the in-memory versions.
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
        registry = pf::InMemoryServiceRegistry::install();
        // Answers at once, inside the call: 1 for a serial listed in reachable, 0 for any other.
        // An item without a serial is looked up as the empty string.
        VLPelloranNetworkItem::setReachabilityProbe([this](const auto& item, std::function<void(long)> done) {
            done(reachable.count(item->serial.value_or("")) ? 1 : 0);
        });
        bonjour = VLBonjourManager::sharedInstance();
        bonjour->installServices();
        bonjour->setHostResolver([this](const std::string& host) -> std::optional<std::vector<std::string>> {
            resolved.push_back(host);
            auto it = hosts.find(host);
            if (it == hosts.end()) return std::nullopt;
            return std::vector<std::string>{host, "fe80::1", it->second};
        });
        manager->setWifiUP(true);
    }
    // The order matters: listening stops and queued work drains while the registry and the hooks
    // still exist, and the fixture drops its own reference before the shared instance is reset.
    // The probe captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override {
        bonjour->stopListening();
        pf::test::runUntilIdle();
        bonjour.reset();
        VLBonjourManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    /// Starts a browse and runs until the batch's finished notice.
    void browse() {
        // The recorder has to exist before the start, or an early notice would be missed. A failed
        // ASSERT here returns only from this helper, so the calling test goes on with whatever the
        // table then holds.
        wstest::NotificationRecorder finished({VLResolvingBonjourServicesFinishedNotification});
        bonjour->startListening();
        ASSERT_TRUE(pf::test::runUntil([&] { return !finished.posted.empty(); }, 30));
        pf::test::runUntilIdle();
    }
    // Works on a local copy of the table, so the iterator stays valid if the manager changes its
    // own. Returns null for an unknown name, which is why most callers assert the result before
    // using it.
    std::shared_ptr<VLPelloranNetworkItem> named(const std::string& name) {
        auto table = bonjour->pellorans();
        auto it = table.find(name);
        return it == table.end() ? nullptr : it->second;
    }

    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLBonjourManager> bonjour;
    // Names the resolver can answer, mapped to their IPv4 address. An entry must be added before
    // the browse that needs it.
    std::map<std::string, std::string> hosts;
    // Hosts passed to the resolver, in call order, so a test can also prove that a lookup did not
    // take place.
    std::vector<std::string> resolved;
    std::set<std::string> reachable;
};

TEST_F(VLBonjourManagerTest, TXTRecordsBecomeDescriptors) {
    hosts["drive-a.local."] = "10.0.0.5";
    registry->announce({
        device("Drive A",
               {{"pelloranSSID", "DriveNet"},
                {"pelloranSerial", "SER-A"},
                {"pelloranVersion", "2.1.7"},
                {"pelloranModel", "Skellan"},
                {"hardwired", "  +0Yes"},
                {"netInterfaces", " -2x"}},
               "drive-a.local."),
        device("Drive B", {{"pelloranSerial", ""}, {"hardwired", "no"}, {"netInterfaces", "none"}}, "10.0.0.6"),
        device("Drive C", {{"pelloranSerial", "SER-C"}, {"hardwired", "007"}, {"netInterfaces", "3"}}, "10.0.0.7"),
    });
    browse();
    auto a = named("Drive A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ipAddress, "10.0.0.5");  // the last IPv4 address of the host name
    EXPECT_EQ(a->name, "Drive A");
    EXPECT_EQ(a->ssid, "DriveNet");
    EXPECT_EQ(a->serial, "SER-A");
    EXPECT_EQ(a->version, "2.1.7");
    EXPECT_EQ(a->model, "Skellan");
    // The flag is read leniently: in "  +0Yes" the blanks, the sign and the zero are passed over
    // and the Y decides, just as the 7 decides in "007". The value "no" gives false.
    EXPECT_TRUE(a->isHardwired);
    // The number is read from the front and stops at the first character that does not fit, so "
    // -2x" gives -2, while "none" has no digits and gives 0.
    EXPECT_EQ(a->netInterfaces, -2);
    auto b = named("Drive B");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->serial);  // an empty value counts as absent
    EXPECT_FALSE(b->isHardwired);
    EXPECT_EQ(b->netInterfaces, 0);
    EXPECT_EQ(b->ipAddress, "10.0.0.6");
    EXPECT_TRUE(named("Drive C")->isHardwired);
    EXPECT_EQ(named("Drive C")->netInterfaces, 3);
    // A dotted address is not looked up.
    EXPECT_EQ(resolved, std::vector<std::string>{"drive-a.local."});

    // Announced again without a serial: the same descriptor, its serial cleared.
    registry->announce(device("Drive A", {{"pelloranSSID", "DriveNet"}}, "drive-a.local."));
    bonjour->stopListening();
    auto kept = a;
    bonjour->startListening();
    pf::test::runUntil([&] { return named("Drive A") != nullptr; }, 30);
    pf::test::runUntilIdle();
    // The table was emptied by the start, so this is a new descriptor without serial.
    ASSERT_TRUE(named("Drive A"));
    EXPECT_FALSE(named("Drive A")->serial);
}

TEST_F(VLBonjourManagerTest, ASecondAnnouncementUpdatesTheSameDescriptorInPlace) {
    registry->announce(device("Drive A", {{"pelloranSerial", "SER-A"}, {"pelloranModel", "Old"}}, "10.0.0.5"));
    browse();
    auto first = named("Drive A");
    ASSERT_TRUE(first);
    // Replaced, and resolved again with the next batch of the same browse.
    registry->announce(device("Drive A", {{"pelloranModel", "New"}}, "10.0.0.8"));
    registry->announce(device("Drive Z", {{"pelloranSerial", "Z"}}, "10.0.0.9"));
    // Waits through the pointer taken earlier. If the manager put a new descriptor in the table
    // instead of changing this one, the model would stay "Old" and the wait would run out.
    ASSERT_TRUE(pf::test::runUntil([&] { return first->model == std::optional<std::string>("New"); }, 30));
    EXPECT_EQ(named("Drive A"), first);
    // The second record has no serial, and the old one must not survive: an update replaces the
    // whole set of values and does not merge them.
    EXPECT_FALSE(first->serial);
    EXPECT_EQ(first->ipAddress, "10.0.0.8");
}

TEST_F(VLBonjourManagerTest, HostileHostNamesAreSkippedAndTheBatchStillEnds) {
    // Each name breaks a different rule: a path, a space, a user part, a label starting with a
    // hyphen, an empty label, an empty name, an octet above 255 and a port.
    for (const char* host :
         {"10.0.0.5/../admin", "evil host", "user@10.0.0.5", "-bad.local.", "a..b", "", "10.0.0.256", "x.local:80"}) {
        EXPECT_FALSE(VLBonjourManager::isAcceptableHostName(host)) << host;
    }
    for (const char* host : {"10.0.0.5", "drive-a.local.", "drive7", "a-b.c-d.example"})
        EXPECT_TRUE(VLBonjourManager::isAcceptableHostName(host)) << host;

    // The bad host comes with the phone's own SSID, which would make the device current. Were the
    // name let through, it would end up as the manager's address, as the last check would show.
    registry->announce({device("Evil", {{"pelloranSSID", "HomeNet"}}, "10.0.0.5/../admin"),
                        device("Good", {{"pelloranSerial", "G"}}, "10.0.0.9")});
    browse();
    EXPECT_FALSE(named("Evil"));
    EXPECT_TRUE(named("Good"));
    EXPECT_NE(manager->pelloranIPAddress(), "10.0.0.5/../admin");
}

TEST_F(VLBonjourManagerTest, ADeviceOnThePhonesNetworkBecomesCurrent) {
    registry->announce({device("Home", {{"pelloranSSID", "HomeNet"}, {"pelloranSerial", "H"}}, "10.0.0.5"),
                        device("Other", {{"pelloranSSID", "OtherNet"}, {"pelloranSerial", "O"}}, "10.0.0.6"),
                        device("NoSSID", {{"pelloranSerial", "N"}}, "10.0.0.7")});
    browse();
    ASSERT_TRUE(manager->storedCurrentDevice());
    EXPECT_EQ(manager->storedCurrentDevice()->serial, "H");
    EXPECT_EQ(manager->pelloranIPAddress(), "10.0.0.5");
    EXPECT_EQ(bonjour->pellorans().size(), 3u);

    // Without Wi-Fi the phone has no SSID, and a device without one is not taken for it.
    manager->setCurrentDevice(nullptr);
    pf::CaptiveNetwork::setInterfaces({});
    bonjour->stopListening();
    browse();
    // Passes when nothing is stored as well as when another device is. Only "N" is ruled out,
    // since a missing SSID on both sides must not count as a match.
    EXPECT_FALSE(manager->storedCurrentDevice() && manager->storedCurrentDevice()->serial == std::string("N"));
}

TEST_F(VLBonjourManagerTest, FailedAndEmptyResolutionsAddNothing) {
    Announcement empty = device("Empty", {{"pelloranSerial", "E"}}, "10.0.0.5");
    empty.outcome = pf::InMemoryServiceRegistry::ResolveOutcome::NoAddresses;
    Announcement failing = device("Failing", {{"pelloranSerial", "F"}}, "10.0.0.6");
    failing.outcome = pf::InMemoryServiceRegistry::ResolveOutcome::Fail;
    Announcement silent = device("Silent", {{"pelloranSerial", "S"}}, "10.0.0.7");
    silent.outcome = pf::InMemoryServiceRegistry::ResolveOutcome::Never;
    Announcement slow = device("Slow", {{"pelloranSerial", "L"}}, "10.0.0.8");
    // Longer than the other resolutions but under the 10 s time-out, so this one still succeeds
    // and holds the batch open meanwhile.
    slow.resolveDelay = 4;
    registry->announce({empty, failing, silent, slow});
    wstest::NotificationRecorder finished({VLResolvingBonjourServicesFinishedNotification});
    bonjour->startListening();
    ASSERT_TRUE(pf::test::runUntil([&] { return !finished.posted.empty(); }, 60));
    // The silent one counts as finished at its 10 s time-out; only the slow one adds a device.
    EXPECT_EQ(finished.posted.size(), 1u);
    EXPECT_EQ(bonjour->pellorans().size(), 1u);
    EXPECT_TRUE(named("Slow"));
    // The silent resolution never ends by itself, so a count of zero shows that it was really
    // stopped at its time-out and not merely ignored.
    EXPECT_EQ(registry->activeResolves(), 0u);
}

// Timeline in seconds from the start: the first window closes at 10, the next opens at 15 and
// closes at 25, and the third opens at 30. The steps 9.9, 0.2 and 4.9 add up to 15, so the checks
// fall just before and after the first close and then on the restart.
TEST_F(VLBonjourManagerTest, AnEmptyWindowEndsAndTheBrowseRepeatsEveryFifteenSecondsOnWiFi) {
    wstest::NotificationRecorder finished({VLResolvingBonjourServicesFinishedNotification});
    bonjour->startListening();
    EXPECT_TRUE(bonjour->isListeningForServices());
    pf::test::advance(9.9);
    EXPECT_TRUE(finished.posted.empty());
    pf::test::advance(0.2);
    EXPECT_EQ(finished.posted.size(), 1u);
    EXPECT_FALSE(bonjour->isListeningForServices());
    pf::test::advance(4.9);
    EXPECT_TRUE(bonjour->isListeningForServices());
    pf::test::advance(15);
    EXPECT_EQ(finished.posted.size(), 2u);

    // Off Wi-Fi the window ends without a new start (the browse itself goes on).
    manager->setWifiUP(false);
    pf::test::advance(30);
    EXPECT_EQ(finished.posted.size(), 3u);
    pf::test::advance(60);
    EXPECT_EQ(finished.posted.size(), 3u);
    // One browse after several windows shows that the repeats do not pile up browses in the
    // registry.
    EXPECT_EQ(registry->activeBrowses(), 1u);
    bonjour->stopListening();
    EXPECT_EQ(registry->activeBrowses(), 0u);
}

TEST_F(VLBonjourManagerTest, NoBrowseWhileInactiveOrStreamingAndAPlayingVideoKeepsTheTable) {
    application->state = VLConnectionApplication::Inactive;
    bonjour->startListening();
    EXPECT_FALSE(bonjour->isListeningForServices());
    application->state = VLConnectionApplication::Active;

    registry->announce(device("Drive A", {{"pelloranSerial", "A"}}, "10.0.0.5"));
    browse();
    ASSERT_EQ(bonjour->pellorans().size(), 1u);
    application->videoPlaying = true;
    bonjour->stopListening();
    EXPECT_EQ(bonjour->pellorans().size(), 1u);
    application->videoPlaying = false;
    // The manager was already stopped by the call above, yet this second stop empties the table.
    // Stopping is therefore not a no-op when nothing is listening.
    bonjour->stopListening();
    EXPECT_TRUE(bonjour->pellorans().empty());
}

TEST_F(VLBonjourManagerTest, TheOfferedListMergesDiscoveredStoredAndRelayDevices) {
    // Remembered devices of this network: B is also announced, C is alone, D does not answer.
    for (const char* serial : {"B", "C", "D"}) conntest::drive(serial, "10.1.0.1")->storeNetworkItemToPersistentStack();
    // "D" is left out, so the probe answers 0 for it and it must be missing from the offered list.
    reachable = {"B", "C"};
    remote->lan = {conntest::drive("R", "10.0.0.6")};
    registry->announce({device("Drive A", {{"pelloranSerial", "A"}}, "10.0.0.5"),
                        device("Drive B", {{"pelloranSerial", "B"}}, "10.0.0.7"),
                        device("Relay twin", {{"pelloranSerial", "R2"}}, "10.0.0.6")});
    browse();
    // Drops what the browse logged, so the events checked below come from building the list. One
    // event is expected, for "C", as "B" was already discovered.
    application->events.clear();
    std::vector<std::string> offered;
    for (const auto& d : bonjour->filteredZRVDevices()) offered.push_back(d->serial.value_or("?"));
    EXPECT_EQ(offered, (std::vector<std::string>{"A", "B", "C", "R"}));
    EXPECT_EQ(application->events,
              std::vector<std::string>{
                  "Activity/Operation Type: Add stored network item to the discovered devices list/BetterDiscovery"});
    EXPECT_EQ(bonjour->filteredZRVDeviceAddresses().size(), 4u);
}

}  // namespace

namespace {

// Resolutions are read on the discovery queue while the main thread stops,
// starts and reads the table: no change of the table overlaps another.
TEST_F(VLBonjourManagerTest, ResolutionsOnTheQueueAndStopsOnTheMainThreadDoNotOverlap) {
    std::vector<Announcement> batch;
    for (int i = 0; i < 24; ++i) {
        Announcement a = device("Drive " + std::to_string(i), {{"pelloranSerial", "S" + std::to_string(i)}},
                                "10.0.1." + std::to_string(i + 1));
        // Delays cycle through 0, 0.01, 0.02 and 0.03, while the rounds below advance by 0 to 0.05
        // before stopping. Stops thus land before, among and after the resolutions.
        a.resolveDelay = 0.01 * (i % 4);
        batch.push_back(a);
    }
    registry->announce(batch);
    std::size_t seen = 0;
    auto watch = bonjour->observe(kVLPellorans, 0, [&](pf::Observable*, const pf::Dictionary&) { ++seen; });
    for (int round = 0; round < 6; ++round) {
        bonjour->startListening();
        pf::test::advance(0.01 * round);
        // The table holds at most 24 names, so the comparison adds 0. Only the read itself matters
        // here.
        seen += bonjour->pellorans().size() > 100;  // a read beside the queue's writes
        bonjour->stopListening();
    }
    wstest::NotificationRecorder finished({VLResolvingBonjourServicesFinishedNotification});
    bonjour->startListening();
    // Waits for the full table instead of the finished notice: after six interrupted rounds, all
    // 24 devices must still come in.
    ASSERT_TRUE(pf::test::runUntil([&] { return bonjour->pellorans().size() == 24; }, 60));
    pf::test::runUntilIdle();
    EXPECT_GT(seen, 0u);
    // Every key must match the name inside its descriptor, so an entry filed under the wrong name
    // would show up here.
    for (const auto& [name, d] : bonjour->pellorans()) EXPECT_EQ(name, d->name.value_or(""));
}

}  // namespace
