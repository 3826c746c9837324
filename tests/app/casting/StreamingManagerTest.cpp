/*
 * Drives one streaming manager against simulated TVs and Cast receivers and checks which devices
 * it offers, how a connection starts and ends, and which addresses and notifications it gives out.
 * A test puts devices into the simulated network, calls discover() so that the manager finds them,
 * and then connects. A simulated TV holds its answers back: the test decides with answer() whether
 * a named call succeeds or fails, and can look at the manager in between. The fixture counts
 * notifications, and settle() runs before a count is read after a device comes, changes or goes.
 * The last test installs the application-wide manager instead and has to restore the shared
 * discovery state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"
#include "app/casting/VLStreamingManagerInstall.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLCastingServices.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using streamingtest::devices;
using streamingtest::StreamingTest;

// Sorting makes the result independent of the order in which devices were found. Expected lists
// must be in std::string order, where capitals come before small letters: "Nearby Device 2"
// precedes "nearby device".
std::vector<std::string> namesOf(const std::vector<pf::ConnectableDevicePtr>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d->friendlyName());
    std::sort(out.begin(), out.end());
    return out;
}

// Adds nothing to the shared fixture. TEST_F takes the suite name from the class, so these tests
// are listed and filtered under their own name.
class StreamingManagerTest : public StreamingTest {};

// The names pin the filter to a whole, case-sensitive match. "Nearby Device 2" would be lost to a
// prefix comparison and "nearby device" to one that ignores case.
TEST_F(StreamingManagerTest, OnlyADeviceNamedExactlyNearbyDeviceIsLeftOut) {
    for (const char* name : {"Nearby Device", "Nearby Device 2", "nearby device", "Living Room TV"}) addTV(name);
    discover();
    EXPECT_EQ(namesOf(manager->availableDevices()),
              (std::vector<std::string>{"Living Room TV", "Nearby Device 2", "nearby device"}));
    // Four devices are found but three are offered, so the notification follows the finding and
    // not the filtered list. An observer may be told of a list that has not changed.
    EXPECT_EQ(listNotifications, 4) << "one list notification per device found";
}

// Each device isolates one condition. The speaker passes with audio playback alone, the second has
// a registered service but can only set the volume, and the third can do everything but belongs to
// a service the manager does not register.
TEST_F(StreamingManagerTest, OnlyDevicesWithAMediaCapabilityAndARegisteredServiceAreOffered) {
    devices().addDevice("Speaker", "Roku Express", {pf::kRokuService}, {pf::kMediaPlayerPlayAudio});
    devices().addDevice("Remote only", "webOS TV", {pf::kWebOSTVService}, {pf::kVolumeControlSet});
    devices().addDevice("Unknown service", "Box", {"Some Other Service"}, pf::CastingDeviceModel::fullCapabilities());
    discover();
    EXPECT_EQ(namesOf(manager->availableDevices()), (std::vector<std::string>{"Speaker"}));
}

TEST_F(StreamingManagerTest, RepeatedStartsRegisterTheServicesOnceAndDeviceEventsPostTheList) {
    discover();
    manager->stopDiscovery();
    discover();
    const auto& services = pf::DiscoveryManager::shared()->registeredServices();
    EXPECT_EQ(services.size(), 8u);
    // The registry maps a service to the search method used for it. The size alone would not catch
    // a service paired with the wrong method, so three different methods are checked by name.
    EXPECT_EQ(services.at(pf::kAirPlayService), pf::kZeroConfDiscovery);
    EXPECT_EQ(services.at(pf::kDLNAService), pf::kSSDPDiscovery);
    EXPECT_EQ(services.at(pf::kCastService), pf::kCastDiscovery);
    EXPECT_TRUE(manager->chromecastDeviceController()->deviceScanner()->scanning());

    auto tv = addTV("Den");
    settle();
    EXPECT_EQ(listNotifications, 1);
    // Three events are raised before a single settle, and the count goes from 1 to 4: they are not
    // merged, and even a failed discovery posts the list.
    devices().updateDevice(tv);
    devices().failDiscovery();
    devices().removeDevice(tv);
    settle();
    EXPECT_EQ(listNotifications, 4) << "found, updated, failed, lost";
    EXPECT_TRUE(manager->availableDevices().empty());

    manager->stopDiscovery();
    EXPECT_FALSE(manager->chromecastDeviceController()->deviceScanner()->scanning());
    addTV("After");
    settle();
    EXPECT_EQ(listNotifications, 4) << "nothing is found while stopped";
}

// A model name that begins with "Chromecast" or "Eureka" decides first: "Eureka Dongle" is a
// Chromecast although its only service is Netcast, while "my Chromecast" is not one. Otherwise a
// Netcast service anywhere in the list decides, as for 47LM6700, where it comes second. What
// remains is Other.
TEST_F(StreamingManagerTest, DeviceKindsFollowTheModelNameThenTheServices) {
    struct Case {
        const char* model;
        std::vector<std::string> services;
        long kind;
    };
    const Case cases[] = {
        {"Chromecast Ultra", {pf::kCastService}, VLStreamingDeviceTypeChromecast},
        {"Eureka Dongle", {pf::kNetcastTVService}, VLStreamingDeviceTypeChromecast},
        {"47LM6700", {pf::kDLNAService, pf::kNetcastTVService}, VLStreamingDeviceTypeNetcastTV},
        {"Roku Ultra", {pf::kRokuService}, VLStreamingDeviceTypeOther},
        {"webOS TV", {pf::kWebOSTVService, pf::kDLNAService}, VLStreamingDeviceTypeOther},
        {"my Chromecast", {pf::kDLNAService}, VLStreamingDeviceTypeOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // No discovery runs and the capability list is empty: the kind is worked out from the
        // device alone.
        auto device = devices().addDevice("X", c.model, c.services, {});
        EXPECT_EQ(streamingDeviceType(*device), c.kind);
    }
}

// The receiver is added to the Cast model and not to the simulated TVs, yet has to arrive in the
// same list as an ordinary connectable device, and only once.
TEST_F(StreamingManagerTest, CastReceiversAreOfferedThroughTheCastServiceAsKindZero) {
    pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Audio");
    discover();
    auto offered = manager->availableDevices();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0]->friendlyName(), "Kitchen");
    EXPECT_EQ(streamingDeviceType(*offered[0]), VLStreamingDeviceTypeChromecast);
}

// The first three rows show the button and the last three hide it. Without network information the
// two types decide: 2 with 0 and 1 with 1 pass, 1 with 2 does not. A remote NAS hides it even with
// network information and a receiver present, and so does the lack of a receiver.
TEST_F(StreamingManagerTest, TheCastButtonNeedsACastableDeviceNoRemoteNASAndAReceiver) {
    struct Case {
        bool networkInfo;
        long networkType;
        long zrvType;
        bool remoteNAS;
        bool receiver;
        bool shown;
    };
    const Case cases[] = {
        {true, 1, 0, false, true, true},   {false, 2, 0, false, true, true}, {false, 1, 1, false, true, true},
        {false, 1, 2, false, true, false}, {true, 1, 0, true, true, false},  {true, 2, 1, false, false, false},
    };
    // One TV serves all rows. The row without a receiver removes it and nothing puts it back, so
    // such a row has to stay last.
    auto tv = addTV("Den");
    discover();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.networkInfo << c.networkType << c.zrvType << c.remoteNAS << c.receiver);
        neighbours->networkInfoFact = c.networkInfo;
        neighbours->networkTypeFact = c.networkType;
        neighbours->zrvTypeFact = c.zrvType;
        neighbours->remoteNASFact = c.remoteNAS;
        if (!c.receiver) {
            devices().removeDevice(tv);
            settle();
        }
        EXPECT_EQ(manager->shoudDisplayStreamingButton(), c.shown);
    }
}

TEST_F(StreamingManagerTest, ATVIsConnectedOnlyOnceReadyThenNamedAndKeptAwake) {
    auto tv = addTV("Den TV");
    discover();
    // This only sends the request. Until the TV answers, the manager is not connected, has no
    // device name and posts nothing, but the idle timer is already disabled.
    manager->connectToDevice(tv);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_FALSE(manager->getConnectedDeviceName());
    EXPECT_TRUE(pf::Application::sharedApplication()->isIdleTimerDisabled()) << "a connection was started";
    EXPECT_EQ(connectionNotifications, 0);

    answer("Den TV: connect", true);
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(manager->getConnectedDeviceName(), "Den TV");
    EXPECT_EQ(connectionNotifications, 1);

    // The muted flag is derived from the volume: 0.35 gives false and 0 gives true. The manager
    // keeps the latest report, which is why its own value ends at 0.
    tv->reportVolume(0.35);
    tv->reportVolume(0);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_DOUBLE_EQ(volumes[0].userInfo()[kVLStreamingDeviceVolume].doubleValue(), 0.35);
    EXPECT_FALSE(volumes[0].userInfo()[kVLStreamingDeviceIsMuted].boolValue());
    EXPECT_TRUE(volumes[1].userInfo()[kVLStreamingDeviceIsMuted].boolValue());
    EXPECT_DOUBLE_EQ(manager->LGDeviceVolumeValue(), 0);
}

// A refused connection ends like a lost one, with one connection notification. The idle timer was
// disabled when the attempt began, so it has to be enabled again here or the screen would stay on
// with nothing connected.
TEST_F(StreamingManagerTest, AFailedConnectionIsADisconnection) {
    auto tv = addTV("Den TV");
    discover();
    manager->connectToDevice(tv);
    answer("Den TV: connect", false);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_EQ(connectionNotifications, 1);
    EXPECT_FALSE(pf::Application::sharedApplication()->isIdleTimerDisabled());
}

TEST_F(StreamingManagerTest, ARemoteNASWithoutNetworkInformationCannotCast) {
    neighbours->connectionTypeFact = 1;
    neighbours->networkInfoFact = false;
    auto tv = addTV("Den TV");
    discover();
    manager->connectToDevice(tv);
    settle();
    EXPECT_EQ(neighbours->count("streamingNotSupportedTo Den TV"), 1);
    EXPECT_EQ(connectionNotifications, 1) << "dropped as a disconnection";
    EXPECT_FALSE(manager->isConnected());
    // With no call pending, there is nothing to answer: the refusal comes before the TV is
    // contacted, which is why this test has no answer() step.
    EXPECT_EQ(devices().pendingCount(), 0u) << "the TV was never asked to connect";
    EXPECT_FALSE(pf::Application::sharedApplication()->isIdleTimerDisabled());
}

// Differs from the refused case only in leaving the network information fact alone. The connection
// then goes through and the information is requested exactly once.
TEST_F(StreamingManagerTest, ARemoteNASWithNetworkInformationAsksForTheExternalAddress) {
    neighbours->connectionTypeFact = 1;
    auto tv = addTV("Den TV");
    discover();
    connectTV(tv);
    EXPECT_EQ(neighbours->count("getAdvancedStatusNetworkInformation"), 1);
}

TEST_F(StreamingManagerTest, ASecondTVClosesTheFirstsMediaAndDisconnectsIt) {
    auto first = addTV("First");
    auto second = addTV("Second");
    discover();
    connectTV(first);
    // The lambda is called on the spot, so the item already has its URL when it is handed over.
    manager->streamVideo([&] {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl("/static/Data/Videos/clip.mp4");
        return v;
    }());
    answer("First: playMedia", true);
    ASSERT_TRUE(manager->launchSession());
    // Clears the calls made so far, so that entry 0 below is the first call caused by switching
    // TVs.
    devices().clearLog();

    manager->connectToDevice(second);
    settle();
    ASSERT_EQ(devices().callLog().size(), 2u);
    // rfind with start position 0 is a prefix test, so text after the call name does not matter.
    EXPECT_EQ(devices().callLog()[0].rfind("First: closeMedia", 0), 0u);
    EXPECT_EQ(devices().callLog()[1], "Second: connect");
    answer("First: closeMedia", true);
    EXPECT_EQ(devices().callLog().back(), "First: disconnect") << "disconnected once the close finished";
    // The first TV's late disconnection empties the manager's device while the second is still
    // connecting. The second must survive this: its answer, given next, makes it the connected
    // device.
    EXPECT_FALSE(manager->LGDevice()) << "the first reported its disconnection";
    answer("Second: connect", true);
    EXPECT_EQ(manager->getConnectedDeviceName(), "Second");
}

TEST_F(StreamingManagerTest, AFailedCloseStillDisconnects) {
    auto tv = addTV("Den");
    discover();
    connectTV(tv);
    manager->streamSong(song("/static/Data/Music/a.wav"), 0);
    answer("Den: playMedia", true);
    manager->disconnectFromDevice();
    // The media information and title go as soon as the disconnection is asked for, while the
    // close is still unanswered. The disconnect itself waits for that answer, and a failure has to
    // count as one or the TV would stay connected.
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_FALSE(manager->mediaStreamTitle());
    answer("Den: closeMedia", false);
    EXPECT_EQ(devices().callLog().back(), "Den: disconnect");
    EXPECT_FALSE(manager->isConnected());
}

TEST_F(StreamingManagerTest, ADisconnectionClearsTheStateAndIsPostedOnce) {
    auto tv = addTV("Den");
    discover();
    connectTV(tv);
    tv->reportVolume(0.6);
    manager->streamSong(song("/static/Data/Music/a.wav"), 42);
    answer("Den: playMedia", true);
    ASSERT_TRUE(manager->mediaControl());
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 42);
    // Connecting has already posted a notification and called the neighbours. Both records are
    // emptied so that the counts below belong to the dropped connection alone.
    connectionNotifications = 0;
    neighbours->calls.clear();

    tv->dropConnection();
    settle();
    EXPECT_EQ(connectionNotifications, 1);
    EXPECT_FALSE(manager->isConnected());
    EXPECT_FALSE(manager->launchSession());
    EXPECT_FALSE(manager->mediaControl());
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_DOUBLE_EQ(manager->LGDeviceVolumeValue(), 0);
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 0);
    EXPECT_DOUBLE_EQ(manager->LGDeviceDuration(), 0);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStateUnknown);
    // The volume subscription has to go too, or the released TV could still change the manager's
    // volume.
    EXPECT_EQ(tv->volumeSubscriberCount(), 0u);
    EXPECT_EQ(neighbours->count("enableSystemIdleTimer"), 1);

    tv->dropConnection();
    settle();
    EXPECT_EQ(connectionNotifications, 1) << "a device let go of says nothing more";
}

TEST_F(StreamingManagerTest, AChromecastIsConnectedByFriendlyNameAndOnlyAMatchKeepsTheScreenOn) {
    auto receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Audio");
    discover();
    pf::CastReceiverModel::shared().release();
    settle();
    auto offered = manager->availableDevices();
    ASSERT_EQ(offered.size(), 1u);

    // The same name no scanner found: nothing is connected, the screen may sleep.
    auto stranger = devices().addDevice("Attic", "Chromecast", {pf::kCastService}, {pf::kMediaPlayerPlayVideo});
    // The stranger claims the Cast service but was never a receiver in the Cast model, so the
    // lookup by friendly name fails. The idle timer must stay enabled, as no later disconnection
    // would turn it back on.
    manager->connectToDevice(stranger);
    EXPECT_FALSE(pf::Application::sharedApplication()->isIdleTimerDisabled());
    EXPECT_EQ(neighbours->count("disableSystemIdleTimer"), 0);
    EXPECT_TRUE(receiver->messageTypes().empty());

    manager->connectToDevice(offered[0]);
    EXPECT_TRUE(pf::Application::sharedApplication()->isIdleTimerDisabled());
    EXPECT_EQ(manager->chromecastDeviceController()->getDeviceName(), "Kitchen");
}

TEST_F(StreamingManagerTest, TheExternalAddressComesAndGoesWithTheNetworkInformation) {
    auto center = pf::NotificationCenter::defaultCenter();
    const std::string path = "/static/Data/Photos/a%20b.png";
    // Gives a missing URL a visible text, so a failed comparison prints "(none)" and nothing empty
    // is dereferenced. The path is already percent-encoded, and "%20" must come through without
    // being encoded again.
    auto castAddress = [&] {
        auto url = manager->URLForCastingMedia(path);
        return url ? url->absoluteString() : std::string("(none)");
    };
    EXPECT_EQ(castAddress(), "http://10.0.0.5/static/Data/Photos/a%20b.png");

    // Builds the nested user information in which the address is looked up: external_interface,
    // then ip_address.
    auto withAddress = [](pf::Value address) {
        return pf::Dictionary{{"external_interface", pf::Dictionary{{"ip_address", std::move(address)}}}};
    };
    center->postNotificationName(kVLAdvancedStatusScreenGetNetworkInfoNotification, nullptr, withAddress("  "));
    EXPECT_EQ(castAddress(), "http://10.0.0.5/static/Data/Photos/a%20b.png") << "a blank address counts as unknown";

    center->postNotificationName(kVLAdvancedStatusScreenGetNetworkInfoNotification, nullptr,
                                 withAddress("203.0.113.7"));
    EXPECT_EQ(manager->externalZRVIP(), "203.0.113.7");
    EXPECT_EQ(castAddress(), "http://203.0.113.7/static/Data/Photos/a%20b.png");

    // Posted without user information, which is how a failed request looks. The address known
    // until now must not outlive it, so casting goes back to the local host.
    center->postNotificationName(kVLAdvancedStatusScreenGetNetworkInfoNotification);
    EXPECT_FALSE(manager->externalZRVIP()) << "a failed request clears it";
    EXPECT_EQ(castAddress(), "http://10.0.0.5/static/Data/Photos/a%20b.png");

    // A string stands where a dictionary is expected. The lookup has to yield no address and must
    // not rely on the type.
    center->postNotificationName(kVLAdvancedStatusScreenGetNetworkInfoNotification, nullptr,
                                 pf::Dictionary{{"external_interface", "not a dictionary"}});
    EXPECT_FALSE(manager->externalZRVIP());
}

TEST_F(StreamingManagerTest, TheDisconnectionToastGoesOnTheKeyWindow) {
    manager->displayDisconnectedToastNotification();
    std::vector<std::string> messages;
    // Other views may share the window, so the cast picks out the toasts. Comparing the whole list
    // then proves that exactly one was added.
    for (const auto& view : window->subviews())
        if (auto toast = std::dynamic_pointer_cast<VLToastNotificationView>(view)) {
            messages.push_back(toast->toastMessage());
            EXPECT_EQ(toast->toastTitle(), "Cast");
        }
    EXPECT_EQ(messages, (std::vector<std::string>{"You have been disconnected."}));
}

}  // namespace

namespace {

// Everything that depends on the installation is read first and checked after the uninstall. A
// failed ASSERT leaves the test at once, and would otherwise leave the real network search
// switched on for the tests that follow.
TEST_F(StreamingManagerTest, InstalledTheManagerAnswersTheNarrowCastingInterfaces) {
    VLInstallStreamingManager();
    auto casting = VLCastingServicesProvider::current();
    auto music = VLStreamingServicesProvider::current();
    const bool networkDiscovery = pf::DiscoveryManager::networkDiscoveryEnabled();
    VLUninstallStreamingManager();
    // Tests meet only the peers they start.
    pf::DiscoveryManager::shared()->setDelegate(manager);
    ASSERT_TRUE(casting);
    ASSERT_TRUE(music);
    EXPECT_TRUE(networkDiscovery) << "the application searches the real network";
    EXPECT_FALSE(pf::DiscoveryManager::networkDiscoveryEnabled());
    EXPECT_FALSE(casting->isConnected());
    EXPECT_FALSE(music->isConnected());
    // This interface reports no device as an empty string, where the manager itself returns an
    // empty optional.
    EXPECT_EQ(casting->getConnectedDeviceName(), "");
    EXPECT_FALSE(casting->hasQueueCapabilities());
    EXPECT_FALSE(casting->isStreamingContent());
    EXPECT_FALSE(music->hasQueueCapabilities());
    int failed = 0, succeeded = 0;
    // Both lists are empty and no receiver is connected, so each call must run its failure
    // handler. The count is read straight away, which means the handlers run before the calls
    // return.
    music->enqueueItems(
        {}, [&] { ++succeeded; }, [&] { ++failed; });
    music->playItems(
        {}, 0, [&] { ++succeeded; }, [&] { ++failed; });
    EXPECT_EQ(failed, 2) << "no Cast receiver, no queue";
    EXPECT_EQ(succeeded, 0);
    EXPECT_FALSE(VLCastingServicesProvider::current());
}

}  // namespace
