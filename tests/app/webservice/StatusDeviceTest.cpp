// The status, folder, home, search and host-name requests on the request
// engine against the simulated device: the wake-up's windows on a manual
// clock against a silent device, a refusing device, and the real exchanges.

#include <gtest/gtest.h>

#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/SimDevice.h"
#include "support/StatusTestSupport.h"

namespace {

// Sends the status, folder, home, search and host-name requests through the real request engine to
// a simulated device. The fixture gives the fake status the device's address and installs the
// engine's link factory, so the objects that made() creates talk to that device. Results arrive in
// delegate->calls, and reported() runs the main loop until one is there; failed wake-up attempts
// are counted separately through a notification. A result left over would satisfy reported() at
// once, so calls must be cleared before the next request in the same test.
struct NASBuilderServices : VLRequestBuilderServices {
    bool isConnectedToNASDevice() const override { return true; }
};

class StatusDeviceTest : public wstest::StatusTest {
protected:
    // The base class goes first because the lines below use its status object. If the device is
    // not running, the assertion fails in SetUp and the test body is not run.
    void SetUp() override {
        wstest::StatusTest::SetUp();
        ASSERT_TRUE(device.running());
        status->address = device.address();
        status->reachability = "127.0.0.1";
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        // Keeping the token in the fixture ties the observer, whose callback uses this, to the
        // fixture's lifetime.
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLNetManWakeUpResultNotification, nullptr, [this](const pf::Notification&) { ++failedAttempts; });
    }
    // Returns true as soon as a result is stored, and false if the bound in seconds passes without
    // one.
    bool reported(double bound = 20) {
        return pf::test::runUntil([&] { return !delegate->calls.empty(); }, bound);
    }

    pftest::SimDevice device;
    std::shared_ptr<pf::NotificationToken> token;
    int failedAttempts = 0;
};

TEST_F(StatusDeviceTest, AWakeUpAgainstASilentDeviceGivesUpAtTheFirstFailureAfterNinetySeconds) {
    // Must exist before the start time is read and the wake-up begins, so that both use the manual
    // clock.
    pf::test::ManualClockScope clock;
    device.setSilent(true);
    const double start = pf::Date::now().timeIntervalSinceReferenceDate();
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    // Each attempt times out after 10 s and the next follows 5 s later:
    // failures near 10, 25, ... 85 s ping again, the one near 100 s is final.
    ASSERT_TRUE(reported(300));
    const double elapsed = pf::Date::now().timeIntervalSinceReferenceDate() - start;
    // The final failure falls near 100 s. The upper limit of 105 leaves no room for another
    // attempt, which would begin about then and time out 10 s later.
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 105);
    // Failures near 10, 25, 40, 55, 70, 85 and 100 s make seven; the first six come before ninety
    // seconds have passed.
    EXPECT_EQ(failedAttempts, 7);
    // Time is manual, so an attempt may time out before the device has read it.
    EXPECT_LE(device.waitForRequests(7, 1000).size(), 7u);
    EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
    // Six alerts of one kind and one of the other add up to the seven failures.
    EXPECT_EQ(alerts->count("notEstablished"), 6);
    EXPECT_EQ(alerts->count("connectionLost"), 1);
    for (const pftest::SimDeviceRequest& r : device.requests()) EXPECT_EQ(r.endpoint, "serviceStatus.psp");
    device.setSilent(false);
}

TEST_F(StatusDeviceTest, ARefusingDeviceFailsThePingAndTheSynchronousWakeUpAtOnce) {
    device.setRefusing(true);
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    ASSERT_TRUE(reported());
    EXPECT_EQ(delegate->only().result[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED);
    // A failed ping has side effects on the stored status as well: one registration reset, and an
    // address set to the value that SetUp gave as reachability.
    EXPECT_EQ(status->registrationResets, 1);
    EXPECT_EQ(status->addressesSet, std::vector<std::string>{"127.0.0.1"});

    delegate->calls.clear();
    // Makes the request builder believe that it is connected to a NAS, the case in which it would
    // choose its longer time-out. The provider is shared, so it is set back to null straight after
    // the start.
    VLRequestBuilderServicesProvider::setCurrent(std::make_shared<NASBuilderServices>());
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUPAsync(false);
    VLRequestBuilderServicesProvider::setCurrent(nullptr);
    // The engine's default time-out, not the builder's longer one for a NAS.
    ASSERT_TRUE(wake->request());
    EXPECT_EQ(wake->request()->timeOutSeconds(), 10);
    // Synchronous: the result is there when the start returns.
    EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpFailed);
    // Comes from the wake-up alone; the ping before it posts no such notification.
    EXPECT_EQ(failedAttempts, 1);
    EXPECT_TRUE(device.requests().empty());  // nothing was read
}

// The one test on the real clock: a device that answers after a refusal.
TEST_F(StatusDeviceTest, SmokeWakeUpPingAndBounceOnTheRealClock) {
    // One refusal is scripted, so the first attempt fails and the second is answered normally.
    device.refuse("serviceStatus.psp");
    auto wake = made<VLWakeUpPingUtility>();
    wake->startWakeUp();
    // The retry follows about 5 s after the refusal, well inside the bound of 20 s.
    ASSERT_TRUE(reported(20));
    EXPECT_EQ(failedAttempts, 1);
    EXPECT_EQ(delegate->only().result[kVLNetManWakeUpResultKey].stringValue(), kVLNetManWakeUpOK);
    EXPECT_EQ(delegate->only().result[kVLPingAPIUIDKey].stringValue(), "SIM-0001");
    // The refused attempt and the answered one; a success adds nothing to failedAttempts.
    EXPECT_EQ(device.requests().size(), 2u);

    delegate->calls.clear();
    auto bounce = made<VLBounceWirelessClientAPI>();
    // Passing false makes the call synchronous, so the result can be read on the next line without
    // reported().
    bounce->bounceWirelessClientAsync(false);
    EXPECT_EQ(delegate->only().result[kVLBounceWirelessClientResultKey].stringValue(), kVLBounceWirelessClientResultOK);
}

// Runs five exchanges in turn on one device. requests().back() is the latest request, so each
// check on it must come before the next exchange starts.
TEST_F(StatusDeviceTest, FoldersHomeSearchAndHostNameFromTheDevice) {
    auto partitions = made<VLGetPartitionsAPI>();
    partitions->fetchPartitionList();
    ASSERT_TRUE(reported());
    EXPECT_EQ(device.requests().back().target, "/folderbrowse.psp?url=/static/Data");
    // Bound by reference to the stored result, so it should be read before calls is cleared below.
    const pf::Value& folders = delegate->only().result[kVLPartitionListingAPIPartitionKey];
    ASSERT_EQ(folders.count(), 4u);
    EXPECT_EQ(folders[3]["title"].stringValue(), "Videos");

    delegate->calls.clear();
    // The path and ID given here return in the request as url and dirId=3.
    auto videos = std::make_shared<wstest::FakeFolder>("/static/Data/Videos", "3");
    auto listing = made<VLGetFolderContentsAPI>();
    listing->fetchContentsOfFolderItem(videos, std::string("e"), pf::Range(0, 2), 1, 1, 1, false);
    ASSERT_TRUE(reported());
    EXPECT_EQ(device.requests().back().endpoint, "folderViewSpecific.psp");
    // Compares the parameters as sent, order included. The url appears twice, encoded at first and
    // plain near the end; Range(0, 2) becomes start=0 and count=2, and the filter "e" becomes
    // name=e.
    EXPECT_EQ(device.requests().back().rawParams(),
              (std::vector<std::string>{"url=%2Fstatic%2FData%2FVideos", "format=json", "type=VIDEO", "dirId=3",
                                        "folderOnly=False", "start=0", "count=2", "ordered=ASC", "orderby=ALPHA",
                                        "url=/static/Data/Videos", "name=e"}));
    EXPECT_EQ(delegate->only().result[kVLFetchContentFileItemsKey].count(), 2u);
    // The count is the total of matching items, not the length of the page, which holds just two.
    EXPECT_GT(delegate->only().count.integerValue(), 2);

    delegate->calls.clear();
    auto summary = made<VLGetMyPelloranContentsAPI>();
    summary->mainSummaryRequest();
    ASSERT_TRUE(reported());
    EXPECT_EQ(delegate->only().result["1"].count(), 7u);
    EXPECT_EQ(delegate->only().result["4"].count(), 0u);

    delegate->calls.clear();
    statusGates->videos = false;
    auto search = made<VLSearchAPI>();
    search->searchFor("storm", 1, std::nullopt, pf::Range(0, 10), 1, 1);
    ASSERT_TRUE(reported());
    EXPECT_EQ(device.requests().back().endpoint, "search.psp");
    EXPECT_EQ(delegate->only().count.integerValue(), 1);

    delegate->calls.clear();
    auto host = made<VLGetHostnameAPI>();
    host->getHostname();
    // The host name goes to the status object and not to the delegate, so reported() would wait in
    // vain here.
    ASSERT_TRUE(pf::test::runUntil([&] { return !status->hostnames.empty(); }, 20));
    EXPECT_EQ(status->hostnames, std::vector<std::string>{"simdevice"});
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
