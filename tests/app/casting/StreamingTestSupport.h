/*
 * Gives each test a new streaming manager whose surroundings are plain fields that the test sets
 * and reads. A test adds a simulated TV, calls the manager, then answers the pending device calls
 * by hand, and each answer runs the event loop until idle. What follows can be read from the
 * recorded neighbour calls, the notification counters and the toasts on the window. The device
 * model, discovery manager, receiver model and application are shared by the whole process, so the
 * fixture resets them both before and after a test.
 */
#pragma once

// The streaming manager over the in-memory casting network and the Cast
// model, with an object store for items, recording neighbours and counters
// of the casting notifications.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/casting/VLStreamingManager.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/media/casting/CastingDeviceModel.h"
#include "platform/media/casting/DiscoveryManager.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "tests/app/core/ItemTestSupport.h"

namespace streamingtest {

/// What the manager asks of the application, answered from facts and recorded.
class RecordingStreamingNeighbours : public VLStreamingManagerAppNeighbours {
public:
    // The fact fields are read on every call, so a test may change one midway and the next
    // question gets the new answer.
    long connectionTypeFact = 0;
    long zrvTypeFact = 0;
    long networkTypeFact = 1;
    bool networkInfoFact = true;
    bool remoteNASFact = false;
    double videoProgress = 0;
    // Calls in the order they came, with the argument after a space where one is recorded. Viewed
    // items go to their own list and leave no entry here.
    std::vector<std::string> calls;
    std::vector<pf::Value> viewed;
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("UA-CAST-1");

    long connectionType() const override { return connectionTypeFact; }
    long connectedZRVType() const override { return zrvTypeFact; }
    long currentDeviceNetworkType() const override { return networkTypeFact; }
    bool isGetNetworkInformationSupported() const override { return networkInfoFact; }
    bool isCommunicatingWithRemoteNAS() const override { return remoteNASFact; }
    void getAdvancedStatusNetworkInformation() override { calls.push_back("getAdvancedStatusNetworkInformation"); }
    void incViewCountOfItem(const pf::Value& item) override { viewed.push_back(item); }
    void streamingNotSupportedTo(const std::string& name) override {
        calls.push_back("streamingNotSupportedTo " + name);
    }
    // Records the call and also changes the real application flag, so a test can check either the
    // request or its effect.
    void disableSystemIdleTimer() override {
        calls.push_back("disableSystemIdleTimer");
        pf::Application::sharedApplication()->setIdleTimerDisabled(true);
    }
    void enableSystemIdleTimer() override {
        calls.push_back("enableSystemIdleTimer");
        pf::Application::sharedApplication()->setIdleTimerDisabled(false);
    }
    double checkForProgressForVideoItem(const VLBaseItem&) override { return videoProgress; }
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return tracker; }
    std::string googleAnalyticsDescriptionForScreen(const std::string& screen) const override {
        return "[" + screen + "]";
    }
    std::shared_ptr<pf::ViewController> currentViewController() const override { return nullptr; }

    // Counts exact matches, argument included. After one streamingNotSupportedTo("Den TV"),
    // count("streamingNotSupportedTo Den TV") is 1 but count("streamingNotSupportedTo") is 0.
    long count(const std::string& call) const {
        long n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

/// The storage device the app talks to.
class StreamingConnection final : public VLConnectionServices {
public:
    // Read at each call, so changing it on the fixture's connection moves the storage device
    // without installing a new connection.
    std::string address = "10.0.0.5";
    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    // A fixed answer, separate from zrvTypeFact on the neighbours: changing that fact does not
    // change what the connection reports.
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

inline pf::CastingDeviceModel& devices() {
    return pf::CastingDeviceModel::shared();
}

class StreamingTest : public itemtest::ItemStoreTest {
protected:
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }

    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        window = pf::UITestDriver::showRoot(std::make_shared<pf::ViewController>());
        pf::CastReceiverModel::shared().reset();
        devices().reset();
        pf::DiscoveryManager::shared()->reset();
        VLStreamingManager::resetCastRetryCounts();
        // Kept so that TearDown can put back whatever connection was current before this test.
        previousConnection = VLConnectionServicesProvider::current();
        connection = std::make_shared<StreamingConnection>();
        // Installed before the manager is created, so the manager can meet no other connection,
        // even while it is being built.
        VLConnectionServicesProvider::setCurrent(connection);
        pf::Application::sharedApplication()->setIdleTimerDisabled(false);
        neighbours = std::make_shared<RecordingStreamingNeighbours>();
        manager = VLStreamingManager::create(neighbours);
        auto center = pf::NotificationCenter::defaultCenter();
        // The observers are added after the manager is created, so the counters start at zero and
        // leave out anything posted during its construction. They match on name alone, since the
        // sender is null.
        tokens.push_back(center->addObserverForName(kVLStreamingDeviceConnectionChangedNotification, nullptr,
                                                    [this](const pf::Notification&) { ++connectionNotifications; }));
        tokens.push_back(center->addObserverForName(kVLAvailableStreamingDeviceListChangedNotification, nullptr,
                                                    [this](const pf::Notification&) { ++listNotifications; }));
        tokens.push_back(center->addObserverForName(kVLStreamingDevicePlayStateChanged, nullptr,
                                                    [this](const pf::Notification& n) { playStates.push_back(n); }));
        tokens.push_back(center->addObserverForName(kVLStreamingDeviceVolumeChangedNotification, nullptr,
                                                    [this](const pf::Notification& n) { volumes.push_back(n); }));
    }

    void TearDown() override {
        // The observer blocks capture this fixture, so their tokens go first. Stopping discovery
        // and resetting the models below may post notifications that no test wants counted.
        tokens.clear();
        // The manager is null if the test released it itself or if SetUp stopped before making it.
        if (manager) manager->stopDiscovery();
        manager.reset();
        pf::DiscoveryManager::shared()->reset();
        devices().reset();
        pf::CastReceiverModel::shared().reset();
        VLStreamingManager::resetCastRetryCounts();
        VLConnectionServicesProvider::setCurrent(previousConnection);
        pf::Application::sharedApplication()->setIdleTimerDisabled(false);
        pf::UITestDriver::reset();
        // The base fixture is taken down last, mirroring SetUp, where it comes first.
        itemtest::ItemStoreTest::TearDown();
    }

    static void settle() { pf::UITestDriver::runUntilIdle(); }

    /// A TV of the given model found through the given services.
    pf::SimulatedConnectableDevicePtr addTV(const std::string& name, const std::string& model = "webOS TV",
                                            std::vector<std::string> services = {pf::kWebOSTVService}) {
        // Adding a device only places it on the simulated network. The test still has to call
        // discover() if the manager is to look for it.
        return devices().addDevice(name, model, std::move(services), pf::CastingDeviceModel::fullCapabilities());
    }

    void discover() {
        manager->startDiscovery();
        settle();
    }

    /// Answers the oldest pending call that begins so, and lets the answer run.
    void answer(const std::string& prefix, bool success) {
        // The prefix has to match a pending call, as in "Den TV: connect". If none waits, the
        // message lists those that do. A fatal assertion leaves only this helper, so the calling
        // test carries on unless it checks for the failure.
        ASSERT_TRUE(devices().complete(prefix, success))
            << "nothing waits for \"" << prefix << "\"; pending: " << pendingText();
        settle();
    }

    // Puts each pending call in brackets, so an empty result means that nothing is waiting.
    std::string pendingText() const {
        std::string out;
        for (const auto& p : devices().pendingCalls()) out += "[" + p + "] ";
        return out;
    }

    /// Found, asked to connect and ready.
    void connectTV(const pf::SimulatedConnectableDevicePtr& tv) {
        // The connect call must be made before it can be answered. Its text is built from the
        // friendly name, so two TVs of the same name would share one prefix.
        manager->connectToDevice(tv);
        answer(tv->friendlyName() + ": connect", true);
        ASSERT_EQ(manager->LGDevice(), tv);
    }

    /// The messages of the casting toasts on screen, oldest first.
    std::vector<std::string> castToasts() const {
        // Goes through the window's direct subviews in their order and keeps the toasts, each as
        // "title: message". Toasts nested deeper are not found, and without a window the list is
        // empty.
        std::vector<std::string> out;
        if (window)
            for (const auto& view : window->subviews())
                if (auto toast = std::dynamic_pointer_cast<VLToastNotificationView>(view))
                    out.push_back(toast->toastTitle() + ": " + toast->toastMessage());
        return out;
    }

    // Artist and album are left out of the dictionary when not given, so a test can tell a missing
    // key from an empty text. With the url alone there are three keys; adding an artist makes
    // four. The thumbnail key is there in both cases.
    static pf::Dictionary song(const std::string& url, std::optional<std::string> artist = std::nullopt,
                               std::optional<std::string> album = std::nullopt, const std::string& thumb = "") {
        pf::Dictionary d{{kVLBaseItemUrl, url}, {kVLBaseItemTitle, "Coastline"}, {kVLBaseItemThumbUrl, thumb}};
        if (artist) d.set(kVLMusicItemArtist, *artist);
        if (album) d.set(kVLMusicItemAlbum, *album);
        return d;
    }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLConnectionServices> previousConnection;
    std::shared_ptr<StreamingConnection> connection;
    std::shared_ptr<RecordingStreamingNeighbours> neighbours;
    std::shared_ptr<VLStreamingManager> manager;
    // Holds the observation tokens for the length of the test; TearDown clears them.
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    int connectionNotifications = 0;
    int listNotifications = 0;
    // Whole notifications are kept here, not just a count, so a test can look at what each one
    // carried.
    std::vector<pf::Notification> playStates;
    std::vector<pf::Notification> volumes;
};

}  // namespace streamingtest
