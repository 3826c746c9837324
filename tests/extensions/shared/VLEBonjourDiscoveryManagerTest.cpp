// The extensions' discovery over the in-memory service registry, on the
// manual clock: the gateway probe, the browse cycle, resolutions and their
// notices, and the devices offered.
#include "extensions/shared/VLEBonjourDiscoveryManager.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/NetworkInterfaces.h"
#include "support/TestSupport.h"

namespace {

using DiscoveryAnnouncement = pf::InMemoryServiceRegistry::Announcement;

// Whatever is not passed in keeps the registry's default. Tests that need another port, a delay or
// a different outcome change the returned value before they announce it.
DiscoveryAnnouncement discoveryDevice(const std::string& name, const pf::Dictionary& txt, std::string host) {
    DiscoveryAnnouncement a;
    a.name = name;
    a.hostName = std::move(host);
    a.withTXT(txt);
    return a;
}

// The phone's own address: the gateway guess is 10.9.8.1.
constexpr char kDiscoveryPhoneAddress[] = "10.9.8.77";
// An "ap-interface-ip" equal to this marks the probed device as the access point. The filter cases
// also use it as a device's own address.
constexpr char kDiscoveryGateway[] = "10.9.8.1";

/// Keeps every probe the manager asks for; the test answers them.
class ProbeRecorder : public VLEServiceStatusDelegate {
public:
    // Answers nothing by itself. A probe stays open until a test calls its stored completion, so a
    // test decides when, in which order and with what each run is answered. One index in the three
    // vectors belongs to one request.
    void serviceStatusRequestWithIP(const std::string& address, const Authentication& authentication,
                                    StatusCompletion completion) override {
        addresses.push_back(address);
        // Only the presence of credentials is recorded, not their content.
        withCredentials.push_back(authentication != nullptr);
        completions.push_back(std::move(completion));
    }
    std::vector<std::string> addresses;
    std::vector<bool> withCredentials;
    std::vector<StatusCompletion> completions;
};

// Nests the two values the tests vary where the manager reads them: data.info.UID and
// data.status.ap-interface-ip. The UID becomes the access-point serial only when the address
// equals the gateway.
pf::Value apReply(const std::string& uid, const std::string& apAddress) {
    return pf::Dictionary{{"data", pf::Dictionary{{"info", pf::Dictionary{{"UID", uid}}},
                                                  {"status", pf::Dictionary{{"ap-interface-ip", apAddress}}}}}};
}

// Replaces the network interfaces and the discovery backend, then records the manager's notices in
// order. Time-outs pass only when a test advances the clock, so a 10 s wait takes no real time and
// can be cut just before its end.
class VLEBonjourDiscoveryManagerTest : public pftest::HomeTest {
protected:
    // The interface source and the registry are installed before the shared manager is fetched, so
    // it meets both from its first use.
    void SetUp() override {
        pf::setInterfaceAddressSource([] {
            pf::InterfaceAddress en0;
            en0.name = "en0";
            // The interface has to look usable, up and running with an IPv4 address, because the
            // address to probe is derived from it.
            en0.flags = IFF_UP | IFF_RUNNING;
            en0.hasAddress = true;
            en0.family = pf::AddressFamily::IPv4;
            en0.address = kDiscoveryPhoneAddress;
            return std::optional<std::vector<pf::InterfaceAddress>>(std::vector<pf::InterfaceAddress>{en0});
        });
        registry = pf::InMemoryServiceRegistry::install();
        discovery = VLEBonjourDiscoveryManager::sharedInstance();
        for (const char* name :
             {VLResolvedABonjourServicesNotification, VLResolvingBonjourServicesFinishedNotification})
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const pf::Notification& n) {
                    // One block serves both names, so the order of the entries is the order of
                    // posting across the two kinds of notice.
                    notices.push_back(n.name() == VLResolvedABonjourServicesNotification ? "resolved" : "finished");
                    // Grows with "resolved" notices only, so an index here counts those and does
                    // not line up with an index into notices.
                    if (n.name() == VLResolvedABonjourServicesNotification) resolvedInfo.push_back(n.userInfo());
                }));
    }
    // The observer blocks capture this fixture, so their tokens go first. The fixture's own
    // reference goes before the shared one, or the manager would outlive the reset. Queued work
    // then runs while the in-memory backend is still installed.
    void TearDown() override {
        tokens.clear();
        discovery.reset();
        VLEBonjourDiscoveryManager::resetSharedInstance();
        pf::test::runUntilIdle();
        pf::setServiceDiscoveryBackend(nullptr);
        pf::setInterfaceAddressSource(nullptr);
    }
    // Null means the manager does not list a device of that name, so tests use the result both as
    // a presence check and as the item itself.
    std::shared_ptr<VLPelloranNetworkItem> named(const std::string& name) const {
        const auto table = discovery->pellorans();
        const auto it = table.find(name);
        return it == table.end() ? nullptr : it->second;
    }
    /// Starts a run with the probe and answers it.
    void runWithProbeAnswer(const pf::Value& reply) {
        // A start during a run is ignored, so the stop is what makes the next start ask for a new
        // probe.
        discovery->stopListening();
        discovery->startListening();
        // A failed assertion leaves this helper only, not the calling test. The helper needs a
        // delegate that is set and alive, since without one no probe is asked for.
        ASSERT_FALSE(probe->completions.empty());
        probe->completions.back()(reply);
        pf::test::runUntilIdle();
    }

    // Declared first, so it is built before the fixture's other members and destroyed after them.
    pf::test::ManualClockScope clock;
    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLEBonjourDiscoveryManager> discovery;
    // SetUp does not hand this to the manager. A test that never calls setServiceStatusDelegate
    // gets a browse with no probe before it.
    std::shared_ptr<ProbeRecorder> probe = std::make_shared<ProbeRecorder>();
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    std::vector<std::string> notices;
    std::vector<pf::Dictionary> resolvedInfo;
};

TEST_F(VLEBonjourDiscoveryManagerTest, TheGatewayProbeDecidesTheAccessPointSerial) {
    discovery->setServiceStatusDelegate(probe);
    struct ProbeCase {
        const char* name;
        pf::Value reply;
        std::optional<std::string> apSerial;
    } cases[] = {
        {"the device's access point is the gateway", apReply("AP-1", kDiscoveryGateway), "AP-1"},
        {"a reply that is not JSON leaves it", pf::Value(), "AP-1"},
        {"another address clears it", apReply("AP-1", "10.9.8.2"), std::nullopt},
        {"a match again", apReply("AP-2", kDiscoveryGateway), "AP-2"},
        {"a failed request clears it", pf::Dictionary(), std::nullopt},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        runWithProbeAnswer(c.reply);
        EXPECT_EQ(discovery->apSerial(), c.apSerial);
        // Browsing follows every answer.
        EXPECT_TRUE(discovery->serviceBrowser());
        // Exactly one, although every case starts a run: the stop in the helper has ended the
        // browse of the case before.
        EXPECT_EQ(registry->activeBrowses(), 1u);
    }
    EXPECT_EQ(probe->addresses.back(), std::string("http://") + kDiscoveryGateway);
    // The expected vector is as long as the recorded one and all false, so this holds for any
    // number of probes and fails if a single one carried credentials.
    EXPECT_EQ(probe->withCredentials, std::vector<bool>(probe->withCredentials.size(), false));
}

// A serial can only come from an answered probe, so one run with the delegate comes first. Neither
// the stop nor the later start without a probe may touch it.
TEST_F(VLEBonjourDiscoveryManagerTest, WithoutADelegateTheBrowserStartsAtOnceAndTheSerialIsKept) {
    discovery->setServiceStatusDelegate(probe);
    runWithProbeAnswer(apReply("AP-1", kDiscoveryGateway));
    discovery->stopListening();
    EXPECT_FALSE(discovery->serviceBrowser());
    EXPECT_EQ(discovery->apSerial(), "AP-1");  // a stop keeps it

    probe.reset();  // held weakly: the delegate is gone
    // The main loop is not run before the checks: with no answer to wait for, the browser must
    // exist when startListening returns.
    discovery->startListening();
    EXPECT_TRUE(discovery->serviceBrowser());
    EXPECT_TRUE(discovery->isListeningForServices());
    EXPECT_EQ(discovery->apSerial(), "AP-1");
}

// An answer counts only for the run that asked for it. Two probes are open at once here, and
// completions[0] belongs to the run already stopped.
TEST_F(VLEBonjourDiscoveryManagerTest, ALateProbeAnswerOfAnEarlierRunStartsNoBrowser) {
    discovery->setServiceStatusDelegate(probe);
    discovery->startListening();
    discovery->startListening();  // in progress: nothing new
    ASSERT_EQ(probe->completions.size(), 1u);
    // A refresh while the first probe still runs.
    discovery->stopListening();
    // After the stop this start is a new run, so it asks for a second probe while the first is
    // still unanswered.
    discovery->startListening();
    ASSERT_EQ(probe->completions.size(), 2u);

    probe->completions[0](pf::Dictionary());  // the first one's cancellation
    pf::test::runUntilIdle();
    EXPECT_FALSE(discovery->serviceBrowser());
    EXPECT_EQ(registry->activeBrowses(), 0u);

    probe->completions[1](apReply("AP-9", kDiscoveryGateway));
    pf::test::runUntilIdle();
    EXPECT_TRUE(discovery->serviceBrowser());
    EXPECT_EQ(registry->activeBrowses(), 1u);
    EXPECT_EQ(discovery->apSerial(), "AP-9");

    // An answer after the stop is ignored too.
    discovery->stopListening();
    discovery->startListening();
    discovery->stopListening();
    // The reply would be a valid match, so accepting it would show at once as AP-3 in place of
    // AP-9.
    probe->completions.back()(apReply("AP-3", kDiscoveryGateway));
    pf::test::runUntilIdle();
    EXPECT_FALSE(discovery->serviceBrowser());
    EXPECT_EQ(discovery->apSerial(), "AP-9");
}

// With no delegate and nothing announced, browsing starts directly and the clock alone drives the
// cycle.
TEST_F(VLEBonjourDiscoveryManagerTest, WithNoDeviceEachFifteenSecondCycleEndsWithTheFinishedNotice) {
    discovery->startListening();
    pf::test::runUntilIdle();
    // Stopping at 9.9 s and adding 0.1 s pins the time-out to 10 s: no notice just before it,
    // "finished" on it.
    pf::test::advance(9.9);
    pf::test::runUntilIdle();
    EXPECT_TRUE(notices.empty());
    pf::test::advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(notices, std::vector<std::string>{"finished"});
    EXPECT_FALSE(discovery->isListeningForServices());
    EXPECT_EQ(registry->activeBrowses(), 0u);
    // The pause that completes the cycle: 10 s of browsing and 5 s of rest make 15. The next
    // browse begins at 15 s and times out at 25 s.
    pf::test::advance(5);
    pf::test::runUntilIdle();
    EXPECT_TRUE(discovery->isListeningForServices());
    EXPECT_EQ(registry->activeBrowses(), 1u);
    pf::test::advance(10);
    pf::test::runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"finished", "finished"}));
}

TEST_F(VLEBonjourDiscoveryManagerTest, ASearchFailureRestartsAfterTwoSeconds) {
    registry->failNextBrowses();
    discovery->startListening();
    pf::test::runUntilIdle();
    EXPECT_EQ(registry->activeBrowses(), 0u);
    pf::test::advance(1.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(registry->activeBrowses(), 0u);
    // Announced while no browse is active, so the device can only be found by the restarted one,
    // 1.9 + 0.1 = 2 s after the failure.
    registry->announce(discoveryDevice("Drive A", {{"pelloranSerial", "A1"}}, "10.0.0.5"));
    pf::test::advance(0.1);
    pf::test::runUntilIdle();
    EXPECT_EQ(registry->activeBrowses(), 1u);
    ASSERT_TRUE(named("Drive A"));
    // The failed browse posts no "finished" of its own. The one here ends the batch that resolved
    // Drive A.
    EXPECT_EQ(notices, (std::vector<std::string>{"resolved", "finished"}));
}

TEST_F(VLEBonjourDiscoveryManagerTest, ABatchResolvesOnceThenAnnouncesEachAndFinishesOnce) {
    // Both devices go into one call to form one batch. A later batch resolves every found service
    // again, which would raise the count above 2.
    registry->announce({discoveryDevice("Drive A", {{"pelloranSerial", "A1"}}, "10.0.0.5"),
                        discoveryDevice("Drive B", {{"pelloranSerial", "B1"}}, "10.0.0.6")});
    discovery->startListening();
    pf::test::runUntilIdle();
    // More coming on the first: one resolution per service, none twice.
    EXPECT_EQ(registry->resolveCount(), 2u);
    // "finished" waits until the last resolution of the batch has ended, so it follows both
    // "resolved" notices.
    EXPECT_EQ(notices, (std::vector<std::string>{"resolved", "resolved", "finished"}));
    ASSERT_EQ(resolvedInfo.size(), 2u);
    const pf::Value expected = pf::Array{pf::Dictionary{{kVLPelloranIPAddress, "10.0.0.5"}, {kVLPelloranSerial, "A1"}}};
    // Each notice carries an array with just the device it is about, not the list gathered so far.
    EXPECT_EQ(resolvedInfo[0][kVLPellorans], expected);
    // Found services cancel the time-out for good.
    pf::test::advance(30);
    pf::test::runUntilIdle();
    // Three time-outs' worth of time has passed. One still armed would have added a fourth entry
    // and stopped the listening.
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_TRUE(discovery->isListeningForServices());
}

// TXT values arrive as text and are converted. For "hardwired", "yes" and "1" give true while "0"
// and an empty text give false. For "netInterfaces", "12" gives 12, and an empty text or "x" gives
// 0 rather than an error.
TEST_F(VLEBonjourDiscoveryManagerTest, TXTRecordsBecomeTheDevicesFields) {
    struct TXTCase {
        const char* name;
        const char* hardwired;
        const char* interfaces;
        bool isHardwired;
        long long netInterfaces;
    } cases[] = {
        {"Yes", "yes", "3", true, 3},
        {"One", "1", "", true, 0},
        {"Zero", "0", "12", false, 12},
        {"Empty", "", "x", false, 0},
    };
    std::vector<DiscoveryAnnouncement> batch;
    for (const TXTCase& c : cases)
        batch.push_back(discoveryDevice(c.name,
                                        {{kVLPelloranSSID, std::string("Net ") + c.name},
                                         {"pelloranSerial", std::string("S-") + c.name},
                                         {"pelloranVersion", "2.0"},
                                         {"pelloranModel", "M"},
                                         {"hardwired", c.hardwired},
                                         {"netInterfaces", c.interfaces}},
                                        std::string(c.name) + ".local."));
    registry->announce(batch);
    discovery->startListening();
    pf::test::runUntilIdle();
    for (const TXTCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = named(c.name);
        ASSERT_TRUE(device);
        // The host name is kept as announced, with its final dot and no port added, as in
        // "Yes.local.".
        EXPECT_EQ(device->ipAddress, std::string(c.name) + ".local.");
        EXPECT_EQ(device->name, c.name);
        EXPECT_EQ(device->ssid, std::string("Net ") + c.name);
        EXPECT_EQ(device->serial, std::string("S-") + c.name);
        EXPECT_EQ(device->version, "2.0");
        EXPECT_EQ(device->model, "M");
        EXPECT_EQ(device->isHardwired, c.isHardwired);
        EXPECT_EQ(device->netInterfaces, c.netInterfaces);
        // No TXT field supplies this value: a device that has just been resolved has it in every
        // case.
        EXPECT_EQ(device->reachabilityStatus, 1);
    }
}

TEST_F(VLEBonjourDiscoveryManagerTest, ADeviceOnAnotherPortThanTheUsualIsReachedOnIt) {
    struct PortCase {
        const char* name;
        const char* host;
        long port;
        const char* address;
    };
    const std::vector<PortCase> cases = {
        {"Usual", "10.0.0.20", 80, "10.0.0.20"},
        {"Own", "10.0.0.21", 43821, "10.0.0.21:43821"},
    };
    std::vector<DiscoveryAnnouncement> batch;
    for (const PortCase& c : cases) {
        DiscoveryAnnouncement a = discoveryDevice(c.name, {{"pelloranSerial", std::string("S-") + c.name}}, c.host);
        a.port = c.port;
        batch.push_back(a);
    }
    registry->announce(batch);
    discovery->startListening();
    pf::test::runUntilIdle();
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = named(c.name);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->ipAddress, c.address);
        // The address the resolution tells (which the picker keeps in the device history) is the same.
        bool told = false;
        // Finds the device's entry by serial, so the order of the notices does not matter. The
        // result stays false when no entry has the serial, and the keys are spelled out, which
        // also holds their texts.
        for (const pf::Dictionary& info : resolvedInfo)
            for (const pf::Value& entry : *info["pellorans"].array())
                if (entry["pelloranSerial"].stringValue() == std::string("S-") + c.name)
                    told = entry["pelloranIPAddress"].stringValue() == c.address;
        EXPECT_TRUE(told);
    }
}

TEST_F(VLEBonjourDiscoveryManagerTest, ADeviceWithoutSerialIsListedUnannouncedAndAResolutionAgainKeepsTheObject) {
    registry->announce(discoveryDevice("Plain", {{"pelloranModel", "M"}}, "10.0.0.8"));
    discovery->startListening();
    pf::test::runUntilIdle();
    const auto plain = named("Plain");
    ASSERT_TRUE(plain);
    // A missing key leaves the optional unset, which differs from an empty serial.
    EXPECT_FALSE(plain->serial);
    EXPECT_EQ(notices, std::vector<std::string>{"finished"});

    // A later batch resolves every found service again: the same object, updated.
    registry->announce(discoveryDevice("Plain", {{"pelloranSerial", "P1"}}, "10.0.0.9"));
    registry->announce(discoveryDevice("Other", {{"pelloranSerial", "O1"}}, "10.0.0.10"));
    pf::test::runUntilIdle();
    // Compares pointers, not contents: whoever kept the item from the first resolution sees the
    // new serial and address through it.
    EXPECT_EQ(named("Plain"), plain);
    EXPECT_EQ(plain->serial, "P1");
    EXPECT_EQ(plain->ipAddress, "10.0.0.9");
    ASSERT_TRUE(named("Other"));
}

// Three endings in turn on one manager: a stop, a time-out and an answer without addresses. Each
// has to take the service out of the set being resolved, because a leftover entry would hold back
// the "finished" notice.
TEST_F(VLEBonjourDiscoveryManagerTest, AResolutionThatEndsWithoutAnswerLeavesTheListBothWays) {
    // Stopped while it resolves: the next run's time-out and notice still come.
    DiscoveryAnnouncement slow = discoveryDevice("Slow", {{"pelloranSerial", "S1"}}, "10.0.0.5");
    // Long enough that the resolution is still open when the loop goes idle, so the stop meets it
    // halfway.
    slow.resolveDelay = 5;
    registry->announce(slow);
    discovery->startListening();
    pf::test::runUntilIdle();
    EXPECT_EQ(discovery->servicesBeingResolvedCount(), 1u);
    discovery->stopListening();
    EXPECT_EQ(discovery->servicesBeingResolvedCount(), 0u);
    EXPECT_EQ(registry->activeResolves(), 0u);
    // The next run must find nothing, since a found service would cancel the time-out this part
    // waits for.
    registry->removeAll();
    discovery->startListening();
    pf::test::advance(10);
    pf::test::runUntilIdle();
    EXPECT_EQ(notices, std::vector<std::string>{"finished"});
    EXPECT_FALSE(named("Slow"));

    // Never answered: its 10 s time-out drops it and ends the batch; it is not listed.
    pf::test::advance(5);  // the restart
    pf::test::runUntilIdle();
    DiscoveryAnnouncement silent = discoveryDevice("Silent", {{"pelloranSerial", "S2"}}, "10.0.0.6");
    silent.outcome = pf::InMemoryServiceRegistry::ResolveOutcome::Never;
    registry->announce(silent);
    pf::test::runUntilIdle();
    EXPECT_EQ(discovery->servicesBeingResolvedCount(), 1u);
    pf::test::advance(10);
    pf::test::runUntilIdle();
    EXPECT_EQ(discovery->servicesBeingResolvedCount(), 0u);
    // The second "finished" marks the end of this batch. It is not the browse's own time-out,
    // which finding the service had cancelled.
    EXPECT_EQ(notices, (std::vector<std::string>{"finished", "finished"}));
    EXPECT_FALSE(named("Silent"));

    // An answer without addresses updates nothing and still ends the batch.
    DiscoveryAnnouncement bare = discoveryDevice("Bare", {{"pelloranSerial", "S3"}}, "10.0.0.7");
    bare.outcome = pf::InMemoryServiceRegistry::ResolveOutcome::NoAddresses;
    registry->announce(bare);
    pf::test::runUntilIdle();
    EXPECT_FALSE(named("Bare"));
    // The silent one, found before, is resolved again in this batch and holds its end back.
    EXPECT_EQ(discovery->servicesBeingResolvedCount(), 1u);
    EXPECT_EQ(notices.size(), 2u);
    // Ends the silent device's second resolution, the last one open, and so brings the third
    // notice.
    pf::test::advance(10);
    pf::test::runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"finished", "finished", "finished"}));
}

// In the first case A has the right serial at another address and B the gateway's address with
// another serial, so neither counts as the access point. With no match or with two the choice is
// unclear and the whole list is offered.
TEST_F(VLEBonjourDiscoveryManagerTest, TheAccessPointDeviceAloneIsOfferedWhenExactlyOneMatches) {
    discovery->setServiceStatusDelegate(probe);
    struct FilterCase {
        const char* name;
        std::vector<DiscoveryAnnouncement> devices;
        std::vector<std::string> offered;
    } cases[] = {
        {"no match",
         {discoveryDevice("A", {{"pelloranSerial", "AP"}}, "10.9.8.5"),
          discoveryDevice("B", {{"pelloranSerial", "X"}}, kDiscoveryGateway)},
         {"A", "B"}},
        {"one match",
         {discoveryDevice("A", {{"pelloranSerial", "AP"}}, kDiscoveryGateway),
          discoveryDevice("B", {{"pelloranSerial", "X"}}, "10.9.8.6")},
         {"A"}},
        {"two matches",
         {discoveryDevice("A", {{"pelloranSerial", "AP"}}, kDiscoveryGateway),
          discoveryDevice("B", {{"pelloranSerial", "AP"}}, kDiscoveryGateway),
          discoveryDevice("C", {{"pelloranSerial", "Y"}}, "10.9.8.7")},
         {"A", "B", "C"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied and filled before the run starts, so the browse that follows the probe's answer
        // finds this case's devices alone.
        registry->removeAll();
        registry->announce(c.devices);
        runWithProbeAnswer(apReply("AP", kDiscoveryGateway));
        std::vector<std::string> offered;
        for (const auto& device : discovery->filteredZRVDevices()) offered.push_back(device->name.value_or(""));
        // Sorted because the order of the offered devices is not part of what is checked.
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.offered);
    }
    // Without an access-point serial, everything.
    runWithProbeAnswer(pf::Dictionary());
    // The devices of the last case are still announced, so the three are A, B and C, now with the
    // serial cleared.
    EXPECT_EQ(discovery->filteredZRVDevices().size(), 3u);
}

}  // namespace
