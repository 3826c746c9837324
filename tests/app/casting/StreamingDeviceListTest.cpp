// The cast-device list over the streaming manager, with TVs of the in-memory
// casting network and receivers of the in-memory Cast model: the device and
// connected layouts, play/pause and the play-state notifications, the
// selection of a device and of the current media, and late thumbnails.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/casting/VLStreamingDeviceListNeighbours.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/casting/VLStreamingDeviceListTableViewController.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "platform/system/HardwareModel.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "support/Peers.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using namespace streamingtest;

/// The list's neighbours: the test's manager, recorded downloads (finished
/// by the test, in any order) and the main screen's answers.
class CastListNeighbours : public VLStreamingDeviceListAppNeighbours {
public:
    // One recorded request. Nothing is fetched: an image arrives when a test calls `completion`,
    // and because the entry stays in the vector a test can call it late, out of order or a second
    // time.
    struct Download {
        std::string url;
        ThumbnailCompletion completion;
    };
    // SetUp assigns the fixture's manager here before installing the neighbours, so the list and
    // the test act on one and the same connection.
    std::shared_ptr<VLStreamingManager> manager;
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("UA-LIST-1");
    // The answer to isGetNetworkInformationSupported(). With the default false, opening the list
    // is expected to leave the request counter alone.
    bool networkInformation = false;
    int networkInformationRequests = 0;
    int showNowPlayingCalls = 0;
    // Null means that the main screen presents nothing. The selection test puts a moments
    // navigation controller here to turn the tablet's receiver video from MainNowPlaying into
    // Notification.
    std::shared_ptr<pf::ViewController> mainPresented;
    // In the order of the requests, so index 0 is the oldest; the late-thumbnail test relies on
    // this.
    std::vector<Download> downloads;

    std::shared_ptr<VLStreamingManager> streamingManager() const override { return manager; }
    bool isGetNetworkInformationSupported() const override { return networkInformation; }
    void getAdvancedStatusNetworkInformation() override { ++networkInformationRequests; }
    std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const override { return tracker; }
    // The completion is stored and not run, so the list's call returns before any image is there,
    // as it would with a real download.
    void downloadThumbnail(const std::shared_ptr<pf::URL>& url, ThumbnailCompletion completion) override {
        downloads.push_back({url->absoluteString(), std::move(completion)});
    }
    std::shared_ptr<pf::ViewController> mainScreenPresentedController() const override { return mainPresented; }
    void showNowPlaying() override { ++showNowPlayingCalls; }
};

/// The images the list names; registered for the test when the bundle has none.
constexpr const char* kCastListTestImages[] = {kVLChromecastIcon,     kVLAppleTVIcon,     kVLiPhoneIcon,
                                               kVLiPadIcon,           kVLMediaPlayButton, kVLMediaPauseButton,
                                               "_checkbox_checkOnly", "default-video-sq", "default-music-sq"};

// Turns a missing image into a plain text, so a table of cases can expect "(none)" just as it
// expects a name and no test has to check for null first.
std::string castListImageName(const std::shared_ptr<pf::Image>& image) {
    return image ? image->name() : std::string("(none)");
}

// Picks the stream call that tvCasting() makes. Receivers are not driven by this enum but by a
// content type string, which allows types outside these three.
enum class CastListMedia { Video, Song, Photo };

class StreamingDeviceListTest : public StreamingTest {
protected:
    // The base class goes first because `manager` is copied into the neighbours at this point; a
    // manager assigned afterwards would not reach the list.
    void SetUp() override {
        StreamingTest::SetUp();
        for (const char* name : kCastListTestImages)
            if (!pf::Image::imageNamed(name)) {
                // Names that are already known stay untouched, and those added are remembered, so
                // TearDown takes back just what this fixture registered. The size counts too: the
                // play button is later compared with the width of its image.
                pf::Image::registerNamed(name, pf::Size{24, 24});
                registeredImages.push_back(name);
            }
        neighbours = std::make_shared<CastListNeighbours>();
        neighbours->manager = manager;
        // Must come before openList(), so that the list finds the recording neighbours from its
        // first call on.
        VLStreamingDeviceListNeighbours::install(neighbours);
        // The idiom belongs to the shared device object and not to the fixture, so the start value
        // is set here; tablet tests change it before they open the list.
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    }

    // Takes things down in reverse: first the screens, then the work still queued, then the list,
    // and the shared state last. Settling before the list is dropped lets the dismissal finish
    // while the list and its neighbours still exist.
    void TearDown() override {
        if (auto root = window ? window->rootViewController() : nullptr)
            if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        settle();
        list.reset();
        // The neighbours, the idiom and the machine name are reached through static calls and
        // outlast the fixture. Each gets its default back, or the next test would start with this
        // one's answers.
        VLStreamingDeviceListNeighbours::install(std::make_shared<VLStreamingDeviceListAppNeighbours>());
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        pf::HardwareModel::setMachine(std::nullopt);
        for (const auto& name : registeredImages) pf::Image::unregisterNamed(name);
        StreamingTest::TearDown();
    }

    /// The list in a navigation container, presented by `presenter` (the root screen by default).
    void openList(bool canShow = true, std::shared_ptr<pf::ViewController> presenter = nullptr) {
        // A second call replaces `list` with a new controller. That is how a test gets a list with
        // the devices known by then, after dismissing the old one.
        list = VLTableViewControlleriPhone::initWithStyle<VLStreamingDeviceListTableViewController>(
            pf::TableViewStyle::Grouped);
        // Set before the container is presented, so the flag is in place when the view loads.
        list->setCanShowStreamingPlaybackScreen(canShow);
        auto container = VLNavigationViewControlleriPhone::initWithRootViewController(list);
        // The kit insets no content under a translucent bar: row 0 would sit beneath it.
        container->navigationBar()->setTranslucent(false);
        (presenter ? presenter : window->rootViewController())->presentViewController(container, false);
        settle();
        // ASSERT macros need a function that returns void. This is why openList() hands nothing
        // back and leaves the controller in the fixture's `list`.
        ASSERT_TRUE(list->isViewLoaded());
    }

    std::shared_ptr<pf::TableView> table() const { return list->tableView(); }
    // Asks the table anew on each call, so after a reload the result may be another cell. Tests
    // that check whether a cell or button was kept hold on to the earlier pointer and compare.
    std::shared_ptr<pf::TableViewCell> row(long r) const {
        return table()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(r, 0));
    }
    // Null both when there is no cell and when the accessory is missing or of another type, such
    // as a spinner or the check mark. One check of the result therefore covers "no play button".
    std::shared_ptr<pf::Button> playButton() const {
        auto cell = row(0);
        return cell ? std::dynamic_pointer_cast<pf::Button>(cell->accessoryView()) : nullptr;
    }
    std::vector<std::string> rowsText() const { return pf::UITestDriver::visibleRowsText(table()); }
    // Settles after the tap, so a caller sees the effects at once. The result tells whether the
    // tap took place and says nothing about what it led to.
    bool select(long r) {
        const bool tapped = pf::UITestDriver::selectRow(table(), pf::IndexPath::indexPathForRow(r, 0));
        settle();
        return tapped;
    }

    std::shared_ptr<VLVideoItem> castVideo() {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl("/v/a.mp4");
        v->setThumbUrl("/v/a.jpg");
        v->setTitle("Holiday");
        v->setExtensionName("mp4");
        return v;
    }
    std::shared_ptr<VLPhotoItem> castPhoto() {
        auto p = VLPhotoItem::photoItem(main());
        p->setUrl("/p/a.png");
        p->setThumbUrl("/p/a.png?thumb");
        // Differs from the video's title, so the test that casts a photo and then a video can tell
        // from the row's text which of them is shown.
        p->setTitle("Beach");
        p->setExtensionName("png");
        return p;
    }

    /// A TV, connected and showing the media; the play state as it reports it.
    pf::SimulatedConnectableDevicePtr tvCasting(
        CastListMedia media, std::set<std::string> caps = pf::CastingDeviceModel::fullCapabilities()) {
        // The capabilities are handed over when the device is added. A test that needs a TV
        // without play state, or one with metadata updates, has to pass the changed set to
        // tvCasting().
        auto tv = devices().addDevice("Den", "webOS TV", {pf::kWebOSTVService}, std::move(caps));
        discover();
        connectTV(tv);
        // A stream call leaves a command waiting at the TV, and `answer` completes it by its text.
        // A photo goes out as displayImage, a video or song as playMedia, so the text must match
        // the kind of medium.
        switch (media) {
            case CastListMedia::Video:
                manager->streamVideo(castVideo());
                answer("Den: playMedia", true);
                break;
            case CastListMedia::Song:
                manager->streamSong(song("/m/a.mp3", "A", "B", "/m/a.jpg"), 0);
                answer("Den: playMedia", true);
                break;
            case CastListMedia::Photo:
                manager->streamPhoto(castPhoto());
                answer("Den: displayImage", true);
                break;
        }
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The play
        // state itself is not reported here; tests that need Playing call reportPlayState() on the
        // returned TV.
        EXPECT_TRUE(manager->isPlayingMedia());
        return tv;
    }

    /// A Cast receiver, connected and playing a medium of that content type.
    std::shared_ptr<pf::CastSimulatedReceiver> receiverPlaying(const std::string& contentType) {
        auto receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
        receiver->setFetchesMedia(false);
        discover();
        // The Cast model holds its messages back until they are released, and settle() then lets
        // the main loop deliver them. Without this pair the receiver would not yet be among the
        // available devices.
        pf::CastReceiverModel::shared().release();
        settle();
        auto offered = manager->availableDevices();
        EXPECT_EQ(offered.size(), 1u);
        // The failure is already recorded by the EXPECT above; returning here keeps offered[0]
        // from reading an empty vector.
        if (offered.empty()) return receiver;
        manager->connectToDevice(offered[0]);
        settleReceiver();
        // The metadata carries a title and no image. The row therefore has nothing to download,
        // which leaves the content type to decide what is shown.
        auto metadata = pf::CastMediaMetadata::create();
        metadata->setString("Holiday", pf::kCastMetadataKeyTitle);
        auto medium = pf::CastMediaInformation::create("http://10.0.0.5/v/a", pf::kCastMediaStreamTypeNone, contentType,
                                                       metadata, 100);
        // Loads through the control channel and not through a stream call of the manager, so a
        // test can put any content type on the receiver, even an empty one or "text/plain". The
        // medium starts at once, at position 0.
        EXPECT_NE(manager->chromecastDeviceController()->mediaControlChannel()->loadMedia(medium, true, 0),
                  pf::kCastInvalidRequestID);
        settleReceiver();
        EXPECT_TRUE(manager->hasQueueCapabilities());
        EXPECT_TRUE(manager->isPlayingMedia());
        return receiver;
    }
    // Handling a released message can queue further ones, so release and settle alternate until
    // nothing is pending. The limit of 100 rounds keeps a test from hanging on an exchange that
    // does not end; when it is reached the function just returns.
    static void settleReceiver() {
        for (int i = 0; i < 100 && pf::CastReceiverModel::shared().pendingCount(); ++i) {
            pf::CastReceiverModel::shared().release();
            settle();
        }
    }

    std::shared_ptr<CastListNeighbours> neighbours;
    std::shared_ptr<VLStreamingDeviceListTableViewController> list;
    std::vector<std::string> registeredImages;
};

// One row for the phone plus one for each device: a Cast receiver, a webOS TV and a DLNA renderer
// give 1 + 3 = 4 rows. The devices must be known before openList(), because an open list does not
// take in new ones.
TEST_F(StreamingDeviceListTest, ThreeDevicesGiveFourRowsWithThePhoneFirst) {
    pf::HardwareModel::setMachine("iPhone6,1");
    pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
    addTV("Den", "webOS TV");
    devices().addDevice("Attic", "MediaRenderer", {pf::kDLNAService}, pf::CastingDeviceModel::fullCapabilities());
    discover();
    pf::CastReceiverModel::shared().release();
    settle();
    ASSERT_EQ(manager->availableDevices().size(), 3u);
    openList();

    EXPECT_EQ(list->title(), "Streaming");
    auto footer = std::dynamic_pointer_cast<pf::Label>(table()->tableFooterView());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), "Select a device to stream to.");
    auto done = list->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title(), "Done");

    ASSERT_EQ(table()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(row(0)->textLabel()->text(), "iPhone 5s (GSM)");
    EXPECT_EQ(castListImageName(row(0)->imageView()->image()), kVLiPhoneIcon);
    // The phone's row carries a check mark as long as nothing is connected, while the device rows
    // have a spinner in the same place. The type of the accessory view tells the two apart.
    auto check = std::dynamic_pointer_cast<pf::ImageView>(row(0)->accessoryView());
    ASSERT_TRUE(check);
    EXPECT_EQ(castListImageName(check->image()), "_checkbox_checkOnly");
    // Keyed by the row's text, because the order in which the three devices are listed is not part
    // of what is tested.
    std::map<std::string, std::string> icons;
    for (long r = 1; r <= 3; ++r) {
        auto cell = row(r);
        ASSERT_TRUE(cell);
        icons[cell->textLabel()->text()] = castListImageName(cell->imageView()->image());
        auto spinner = std::dynamic_pointer_cast<pf::ActivityIndicatorView>(cell->accessoryView());
        ASSERT_TRUE(spinner);
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_TRUE(spinner->isHidden()) << "hidden while it does not spin";
        EXPECT_FALSE(cell->detailTextLabel()->text().empty()) << "the model name";
    }
    EXPECT_EQ(icons["Kitchen"], kVLChromecastIcon);
    EXPECT_EQ(icons["Den"], kVLAppleTVIcon);
    EXPECT_EQ(icons["Attic"], kVLAppleTVIcon);
}

// Without devices the list still has the phone's own row. "iPad9,9" has no readable name, so the
// identifier itself is shown, unlike "iPhone6,1", which becomes "iPhone 5s (GSM)" in the test
// before.
TEST_F(StreamingDeviceListTest, ThePhoneRowNamesTheModelAndShowsTheTabletIconOnATablet) {
    pf::HardwareModel::setMachine("iPad9,9");
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    openList();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(0)->textLabel()->text(), "iPad9,9") << "an unknown model shows its identifier";
    EXPECT_EQ(castListImageName(row(0)->imageView()->image()), kVLiPadIcon);
    EXPECT_TRUE(select(0));
    EXPECT_EQ(devices().callLog().size(), 0u) << "this phone: nothing";
}

TEST_F(StreamingDeviceListTest, SelectingADeviceHandsTheSpinnerOnAndConnectsWithAnalytics) {
    addTV("Den", "webOS TV");
    addTV("Hall", "Roku 3");
    discover();
    openList();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 3);
    // Fetches the cell anew on each call, so the check looks at the spinner now on screen and not
    // at one kept from before the tap.
    auto spinnerOf = [&](long r) {
        return std::dynamic_pointer_cast<pf::ActivityIndicatorView>(row(r)->accessoryView());
    };
    // Row 0 is the phone, so row r belongs to streamingDevices()[r - 1]: row 1 is entry 0 and row
    // 2 is entry 1. Taking the names from here keeps the test independent of which TV was found
    // first.
    const auto first = list->streamingDevices()[0];
    const auto second = list->streamingDevices()[1];

    ASSERT_TRUE(select(1));
    EXPECT_TRUE(spinnerOf(1)->isAnimating());
    EXPECT_EQ(list->selectedDeviceCellIndexPath(), pf::IndexPath::indexPathForRow(1, 0));
    EXPECT_FALSE(table()->indexPathForSelectedRow()) << "deselected at the end";
    ASSERT_TRUE(select(2));
    EXPECT_FALSE(spinnerOf(1)->isAnimating()) << "the first spinner stops";
    EXPECT_TRUE(spinnerOf(2)->isAnimating());
    EXPECT_EQ(list->selectedDeviceCellIndexPath(), pf::IndexPath::indexPathForRow(2, 0));

    const auto hits = neighbours->tracker->sentHits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].category, "Activity");
    EXPECT_EQ(hits[0].action, "User connected to a cast device (model: " + first->modelName() + ")");
    EXPECT_EQ(hits[0].label, "ConnectToCastDevice");
    EXPECT_FALSE(hits[0].value);
    EXPECT_EQ(hits[1].action, "User connected to a cast device (model: " + second->modelName() + ")");
    // The test answers neither connect command, so both are still waiting and can be looked up by
    // name. Selecting the second TV does not remove the first one's command.
    const auto pending = devices().pendingCalls();
    EXPECT_NE(std::find(pending.begin(), pending.end(), first->friendlyName() + ": connect"), pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(), second->friendlyName() + ": connect"), pending.end());
}

// The list works on the devices it took when it was opened. The manager already knows two, yet
// after a reload the table still has two rows, the phone and Den; a new list has three.
TEST_F(StreamingDeviceListTest, DevicesFoundAfterOpeningWaitForTheNextOpening) {
    addTV("Den");
    discover();
    openList();
    addTV("Hall", "Roku 3");
    settle();
    ASSERT_EQ(manager->availableDevices().size(), 2u);
    // Reloading by hand rules out that the old row count is merely a table that was not redrawn.
    table()->reloadData();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2) << "the list is not refreshed while open";
    window->rootViewController()->dismissViewControllerAnimated(false);
    settle();
    openList();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3);
}

TEST_F(StreamingDeviceListTest, ConnectedWithNothingPlayingShowsReadyAndStopCasting) {
    auto tv = addTV("Den");
    discover();
    connectTV(tv);
    openList();
    EXPECT_EQ(list->title(), "Connected to Den");
    EXPECT_FALSE(table()->tableFooterView());
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(0)->reuseIdentifier(), "readyStatus");
    EXPECT_EQ(row(0)->textLabel()->text(), "Ready to cast videos from this app");
    auto disconnect = std::dynamic_pointer_cast<VLStreamingDeviceDisconnectTableViewCell>(row(1));
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(disconnect->reuseIdentifier(), "disconnectButton");
    // The cell holds its button weakly. The local shared pointer keeps the button alive through
    // the tap, which closes the list it belongs to.
    auto button = disconnect->disconnectButton.lock();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(pf::kControlStateNormal), "Stop casting");
    EXPECT_FALSE(disconnect->selectedBackgroundView()) << "the disconnect row keeps the nib's look";
    EXPECT_TRUE(row(0)->selectedBackgroundView());

    // Drops the traffic of connecting, so the empty log checked below speaks for the tap on the
    // ready row alone.
    devices().clearLog();
    EXPECT_TRUE(select(0));
    // The root presents the list's container, so the first step reaches the container and the
    // second asks whether the tap opened anything above it.
    EXPECT_FALSE(window->rootViewController()->presentedViewController()->presentedViewController());
    EXPECT_EQ(devices().callLog().size(), 0u) << "the ready row does nothing";

    ASSERT_TRUE(pf::UITestDriver::tap(button));
    settle();
    EXPECT_FALSE(manager->isConnected());
    EXPECT_FALSE(window->rootViewController()->presentedViewController()) << "closed without animation";
}

TEST_F(StreamingDeviceListTest, TheMediaRowShowsTheCastSongWithItsPlayPauseButton) {
    auto tv = tvCasting(CastListMedia::Song);
    // Reported before the list opens, so the button starts with the pause image. The taps below
    // then go from pause to play and back.
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    openList();
    auto media = row(0);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->reuseIdentifier(), "playerController");
    EXPECT_EQ(media->textLabel()->text(), "Coastline");
    EXPECT_EQ(media->detailTextLabel()->text(), "A - B");
    EXPECT_EQ(list->mediaInfoCellIndexPath(), pf::IndexPath::indexPathForRow(0, 0));
    auto button = playButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(castListImageName(button->imageForState(pf::kControlStateNormal)), kVLMediaPauseButton);
    EXPECT_EQ(button->frame().size.width, button->imageForState(pf::kControlStateNormal)->size().width)
        << "as large as its image";

    devices().clearLog();
    ASSERT_TRUE(pf::UITestDriver::tap(button));
    settle();
    // The image has changed although the TV has not yet answered: the pause command is still
    // pending in the next check. The button follows the tap and does not wait for the receiver.
    EXPECT_EQ(castListImageName(button->imageForState(pf::kControlStateNormal)), kVLMediaPlayButton);
    EXPECT_NE(pendingText().find("Den: pause"), std::string::npos) << pendingText();
    answer("Den: pause", true);
    ASSERT_TRUE(pf::UITestDriver::tap(button));
    settle();
    EXPECT_EQ(castListImageName(button->imageForState(pf::kControlStateNormal)), kVLMediaPauseButton);
    EXPECT_NE(pendingText().find("Den: play"), std::string::npos) << pendingText();
}

// Two reasons for a missing button, checked one after the other: the medium is a photo, or the
// receiver has no play state. In both the row itself still shows the title.
TEST_F(StreamingDeviceListTest, APhotoOrAReceiverWithoutPlayStateGetsNoButton) {
    {
        tvCasting(CastListMedia::Photo);
        openList();
        ASSERT_TRUE(row(0));
        EXPECT_EQ(row(0)->textLabel()->text(), "Beach");
        EXPECT_FALSE(row(0)->accessoryView()) << "no play button for a photo";
    }
    window->rootViewController()->dismissViewControllerAnimated(false);
    manager->disconnectFromDevice();
    settle();
    // The second half adds a TV called "Den" again, so the first one has to be gone from the
    // model. The list is closed and the manager disconnected before that.
    devices().reset();
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    // Both play-state capabilities are removed, the subscription and the query. All others stay,
    // so the video is cast as usual and the missing button can be put down to these two.
    caps.erase(pf::kMediaControlPlayStateSubscribe);
    caps.erase(pf::kMediaControlPlayState);
    tvCasting(CastListMedia::Video, caps);
    openList();
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->textLabel()->text(), "Holiday");
    EXPECT_FALSE(row(0)->accessoryView()) << "the receiver cannot report its play state";
}

TEST_F(StreamingDeviceListTest, PlaceholdersStandInForMissingThumbnails) {
    struct Case {
        const char* contentType;
        const char* image;
    };
    // The order matters. "text/plain" has no placeholder and comes after "audio/mpeg", so it also
    // checks that the music image of the case before does not stay in the row.
    const Case cases[] = {
        {"video/mp4", "default-video-sq"}, {"audio/mpeg", "default-music-sq"}, {"text/plain", "(none)"}};
    auto receiver = receiverPlaying("video/mp4");
    openList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType);
        auto medium = pf::CastMediaInformation::create("http://10.0.0.5/x", pf::kCastMediaStreamTypeNone, c.contentType,
                                                       pf::CastMediaMetadata::create(), 100);
        manager->chromecastDeviceController()->mediaControlChannel()->loadMedia(medium, true, 0);
        settleReceiver();
        // The list stays open through all cases, so the table is told to build the row again from
        // the medium just loaded.
        table()->reloadData();
        settle();
        ASSERT_TRUE(row(0));
        EXPECT_EQ(castListImageName(row(0)->imageView()->image()), c.image);
    }
    EXPECT_TRUE(neighbours->downloads.empty()) << "nothing to download";
}

TEST_F(StreamingDeviceListTest, PlayStateThreeOnlySwitchesTheButtonUnlessTheTitleChanged) {
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    // Lets the TV report new media information, which the changed title further down depends on.
    caps.insert(pf::kMediaControlMetadataSubscribe);
    auto tv = tvCasting(CastListMedia::Song, caps);
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    openList();
    // Kept to detect a reload: as long as playButton() returns this same object, the row was not
    // built again.
    auto before = playButton();
    ASSERT_TRUE(before);
    EXPECT_EQ(castListImageName(before->imageForState(pf::kControlStateNormal)), kVLMediaPauseButton);

    tv->reportPlayState(pf::MediaControlPlayState::Paused);
    settle();
    EXPECT_EQ(playButton(), before) << "no reload for the same title and subtitle";
    EXPECT_EQ(castListImageName(before->imageForState(pf::kControlStateNormal)), kVLMediaPlayButton);

    // The new title goes out before the play state, so it is already known when the state change
    // makes the list compare titles. The Paused report above had the same title and changed no
    // more than the image.
    tv->reportMediaInfo(pf::Dictionary{{"title", "Shoreline"}});
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    EXPECT_NE(playButton(), before) << "a new title reloads the table";
    EXPECT_EQ(row(0)->textLabel()->text(), "Shoreline");
    EXPECT_EQ(list->currentMediaInfo()->mediaTitle, "Shoreline");
}

TEST_F(StreamingDeviceListTest, FinishedEmptiesTheMediaRowAndOtherStatesChangeNothing) {
    auto tv = tvCasting(CastListMedia::Song);
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    openList();
    auto button = playButton();
    ASSERT_TRUE(button);
    // The notification is posted directly, without the TV. For 0 the key is left out altogether,
    // which covers a notification without a state; 1 and 6 are states that the list passes over.
    for (long state : {0L, 1L, 6L}) {
        pf::Dictionary info;
        if (state) info.set(kVLStreamingDevicePlayState, pf::Value(state));
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDevicePlayStateChanged, nullptr,
                                                                      info);
        settle();
        EXPECT_EQ(playButton(), button) << state;
        EXPECT_EQ(castListImageName(button->imageForState(pf::kControlStateNormal)), kVLMediaPauseButton) << state;
    }
    // The TV is still connected, so the list falls back to the connected layout with nothing
    // playing: the ready row and the button to stop casting, two rows in all.
    tv->reportPlayState(pf::MediaControlPlayState::Finished);
    settle();
    EXPECT_FALSE(list->mediaInfoCellIndexPath());
    EXPECT_FALSE(list->currentMediaInfo());
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->reuseIdentifier(), "readyStatus");
    EXPECT_EQ(row(0)->textLabel()->text(), "Ready to cast videos from this app");
    EXPECT_EQ(rowsText().size(), 2u);
}

TEST_F(StreamingDeviceListTest, ALateThumbnailIsAppliedOnlyToTheMediaItWasAskedFor) {
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    caps.insert(pf::kMediaControlMetadataSubscribe);
    auto tv = tvCasting(CastListMedia::Song, caps);
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    openList();
    auto cell = row(0);
    ASSERT_EQ(neighbours->downloads.size(), 1u);
    EXPECT_EQ(neighbours->downloads[0].url, "http://10.0.0.5/m/a.jpg");

    tv->reportMediaInfo(pf::Dictionary{{"title", "Shoreline"}, {"iconURL", "http://10.0.0.5/m/b.jpg"}});
    tv->reportPlayState(pf::MediaControlPlayState::Paused);
    settle();
    // This is what makes a late image a risk: the cell that asked for a.jpg now shows the medium
    // of b.jpg, so the cell alone cannot tell whether an image still belongs to it.
    ASSERT_EQ(row(0), cell) << "the row's cell was reused for the new media";
    ASSERT_EQ(neighbours->downloads.size(), 2u);
    EXPECT_EQ(neighbours->downloads[1].url, "http://10.0.0.5/m/b.jpg");

    auto late = pf::Image::registerNamed("thumb-a", pf::Size{60, 60});
    auto current = pf::Image::registerNamed("thumb-b", pf::Size{60, 60});
    registeredImages.push_back("thumb-a");
    registeredImages.push_back("thumb-b");
    // The newer download is finished first. When the older one follows, its image has to be
    // dropped, or the row would show "Shoreline" with the previous song's picture.
    neighbours->downloads[1].completion(current);
    EXPECT_EQ(cell->imageView()->image(), current);
    neighbours->downloads[0].completion(late);
    EXPECT_EQ(cell->imageView()->image(), current) << "the old media's thumbnail came too late";
    // The same completion again, now without an image. Its medium is still the current one, so the
    // image stays because the result is null and not because the request is outdated.
    neighbours->downloads[1].completion(nullptr);
    EXPECT_EQ(cell->imageView()->image(), current) << "a failed download keeps the image";
}

TEST_F(StreamingDeviceListTest, OpeningAsksForTheNetworkInformationAndSwitchesTheStatusBarOnAPhone) {
    auto app = pf::Application::sharedApplication();
    // A start value other than Default, so that both the switch on opening and the return on
    // closing can be seen.
    app->setStatusBarStyle(pf::StatusBarStyle::LightContent);
    neighbours->networkInformation = true;
    openList();
    EXPECT_EQ(neighbours->networkInformationRequests, 1);
    EXPECT_EQ(app->statusBarStyle(), pf::StatusBarStyle::Default);
    window->rootViewController()->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(app->statusBarStyle(), pf::StatusBarStyle::LightContent) << "restored";

    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // With the answer set to false the counter has to stay at 1, which shows that the list asks
    // for support before it requests the information.
    neighbours->networkInformation = false;
    openList();
    EXPECT_EQ(neighbours->networkInformationRequests, 1);
    EXPECT_EQ(app->statusBarStyle(), pf::StatusBarStyle::LightContent) << "a tablet keeps its style";
    // The application object is shared, so the style set at the start of this test is not left to
    // the next one.
    app->setStatusBarStyle(pf::StatusBarStyle::Default);
}

TEST_F(StreamingDeviceListTest, TheDefaultNowPlayingAsksTheTabletsMainScreen) {
    // Both a view controller and a root screen, as the delegate's main screen has to be. It just
    // counts the calls, so no now-playing screen is needed.
    struct MainScreen : pf::ViewController, VLRootScreen {
        int calls = 0;
        void showNowPlaying(const pf::ObjectPtr&) override { ++calls; }
    };
    auto application = pf::Application::sharedApplication();
    // The shared application keeps its delegate beyond this test, so the old one is saved here and
    // put back at the end.
    const auto before = application->delegate();
    application->setDelegate(delegate_);
    auto main = std::make_shared<MainScreen>();
    delegate_->setMainViewControllerScreen(main);
    VLStreamingDeviceListAppNeighbours defaults;
    defaults.showNowPlaying();
    EXPECT_EQ(main->calls, 1);
    delegate_->setMainViewControllerScreen(nullptr);
    defaults.showNowPlaying();
    EXPECT_EQ(main->calls, 1) << "no main screen, no call";
    application->setDelegate(before);
}

TEST_F(StreamingDeviceListTest, TheDefaultDownloadBringsTheThumbnailToTheMainThread) {
    // This test uses the real default neighbours, so it needs a server that answers over HTTP.
    // "/missing.png" is not written to its root, which gives the failing download.
    pftest::Nginx nginx;
    // Width and height differ, so the size checks below would notice if they were swapped.
    auto bitmap = pf::Bitmap::create(8, 6);
    bitmap->setOpaque(true);
    auto png = *pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(bitmap));
    pftest::writeFile(nginx.root() + "/t.png", std::string(png.begin(), png.end()));
    VLStreamingDeviceListAppNeighbours defaults;
    struct Result {
        bool done = false;
        bool onMain = false;
        std::shared_ptr<pf::Image> image;
    };
    const auto mainThread = std::this_thread::get_id();
    for (const char* path : {"/t.png", "/missing.png"}) {
        SCOPED_TRACE(path);
        // Declared inside the loop, so the second path starts with `done` false and cannot pass on
        // the result of the first.
        Result r;
        defaults.downloadThumbnail(pf::URL::URLWithString(nginx.url(path)),
                                   [&](const std::shared_ptr<pf::Image>& image) {
                                       r.done = true;
                                       r.onMain = std::this_thread::get_id() == mainThread;
                                       r.image = image;
                                   });
        // The completion is expected on the main thread, so the wait has to keep the main loop
        // running; blocking this thread would keep the completion from arriving.
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return r.done; }, 30));
        EXPECT_TRUE(r.onMain);
        if (std::string(path) == "/t.png") {
            ASSERT_TRUE(r.image);
            EXPECT_EQ(r.image->size().width, 8);
            EXPECT_EQ(r.image->size().height, 6);
        } else {
            EXPECT_FALSE(r.image) << "a failed download brings no image";
        }
    }
}

// ---- Selecting the current media

enum class CastListOutcome { Nothing, PhoneRemote, TabletRemote, CastScreen, Notification, MainNowPlaying };

// One row of the branch table: the situation in which the media row is tapped and the one outcome
// it has to lead to.
struct CastListSelectionCase {
    const char* name;
    const char* contentType;
    bool queue;  // a Cast receiver; a TV otherwise
    bool tablet;
    // Handed to the list as its canShowStreamingPlaybackScreen flag. In the table below it makes a
    // difference for videos but not for songs.
    bool canShow;
    // The list is then presented by a now-playing screen and not by the root. The song cases with
    // this flag expect that nothing more is opened.
    bool fromNowPlaying;
    bool mainPresentsMoments;
    CastListOutcome outcome;
};

class StreamingDeviceListSelectionTest : public StreamingDeviceListTest,
                                         public ::testing::WithParamInterface<CastListSelectionCase> {};

TEST_P(StreamingDeviceListSelectionTest, TheMediaRowOpensWhatTheBranchTableSays) {
    const auto& c = GetParam();
    pf::Device::currentDevice()->setUserInterfaceIdiom(c.tablet ? pf::UserInterfaceIdiom::Pad
                                                                : pf::UserInterfaceIdiom::Phone);
    const std::string type = c.contentType;
    if (c.queue) {
        ASSERT_NO_FATAL_FAILURE(receiverPlaying(type));
    } else {
        // On a TV the type has to be spelled as here: "video/mp4" is a video, "image/png" a photo
        // and anything else becomes a song. A receiver takes the string as it is, so "image/jpeg"
        // works there.
        ASSERT_NO_FATAL_FAILURE(tvCasting(type == "video/mp4"   ? CastListMedia::Video
                                          : type == "image/png" ? CastListMedia::Photo
                                                                : CastListMedia::Song));
    }
    // Makes sure that the device prepared is of the kind the case names; otherwise the outcome
    // would be that of another branch.
    ASSERT_EQ(manager->hasQueueCapabilities(), c.queue);
    if (c.mainPresentsMoments) neighbours->mainPresented = std::make_shared<VLMomentsNavigationController>();
    std::shared_ptr<pf::ViewController> presenter;
    if (c.fromNowPlaying) {
        presenter = std::make_shared<VLNowPlayingViewControlleriPhone>();
        window->rootViewController()->presentViewController(presenter, false);
        settle();
    }
    int notifications = 0;
    // Nothing in this test opens a screen on the notification, so it is counted. A count also
    // shows a notification that is posted twice.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(kVLShowNowPlayingViewNotification, nullptr,
                                                                             [&](const pf::Notification& n) {
                                                                                 ++notifications;
                                                                                 EXPECT_FALSE(n.object());
                                                                                 EXPECT_TRUE(n.userInfo().empty());
                                                                             });
    openList(c.canShow, presenter);
    ASSERT_EQ(row(0)->reuseIdentifier(), "playerController");
    ASSERT_TRUE(select(0));

    auto shown = list->navigationController()->presentedViewController();
    // The cast remote comes as the root of the storyboard's navigation controller.
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(shown);
    // The remote for a TV is presented directly, while the cast screen sits in a navigation
    // controller. Looking at the top controller gives the actual screen in both cases.
    auto screen = nav ? nav->topViewController() : shown;
    switch (c.outcome) {
        // These three outcomes look alike here, as no screen appears above the list. The two
        // counters after the switch tell them apart.
        case CastListOutcome::Nothing:
        case CastListOutcome::Notification:
        case CastListOutcome::MainNowPlaying:
            EXPECT_FALSE(shown);
            break;
        case CastListOutcome::PhoneRemote:
        case CastListOutcome::TabletRemote:
            ASSERT_TRUE(std::dynamic_pointer_cast<VLVideoRemoteStreamingViewController>(shown));
            ASSERT_TRUE(shown->storyboard());
            EXPECT_EQ(shown->storyboard()->name(),
                      c.outcome == CastListOutcome::PhoneRemote ? "RemoteStreaming~iphone" : "RemoteStreaming~ipad");
            EXPECT_EQ(shown->sceneIdentifier(), "videoStreamingViewController");
            EXPECT_EQ(shown->modalPresentationStyle(), pf::ModalPresentationStyle::FullScreen);
            break;
        case CastListOutcome::CastScreen:
            ASSERT_TRUE(nav);
            ASSERT_TRUE(std::dynamic_pointer_cast<VLChromecastPlayingViewController>(screen));
            ASSERT_TRUE(screen->storyboard());
            EXPECT_EQ(screen->storyboard()->name(), "ChromecastStreamingStoryboard");
            break;
    }
    // Both counters are checked in all cases, so a branch that opens a screen and also posts the
    // notification fails as well.
    EXPECT_EQ(notifications, c.outcome == CastListOutcome::Notification ? 1 : 0);
    EXPECT_EQ(neighbours->showNowPlayingCalls, c.outcome == CastListOutcome::MainNowPlaying ? 1 : 0);
    EXPECT_FALSE(table()->indexPathForSelectedRow());
}

// GoogleTest finds this function through the namespace of the type and prints the case's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const CastListSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

using O = CastListOutcome;
// Neighbouring rows mostly differ in one flag. With canShow false a video opens nothing, but a
// song on a receiver still opens the cast screen on a phone. A receiver's video on a tablet goes
// to the main screen, or to the notification when that screen presents moments. Photos open
// nothing, and an empty type on a phone's receiver acts like a song.
const CastListSelectionCase kCastListSelectionCases[] = {
    // name, type, queue, tablet, canShow, from now playing, main presents moments, outcome
    {"VideoOnATVPhone", "video/mp4", false, false, true, false, false, O::PhoneRemote},
    {"VideoOnATVTablet", "video/mp4", false, true, true, false, false, O::TabletRemote},
    {"VideoOnATVNotAllowed", "video/mp4", false, false, false, false, false, O::Nothing},
    {"VideoOnAReceiverPhone", "video/mp4", true, false, true, false, false, O::CastScreen},
    {"VideoOnAReceiverTablet", "video/mp4", true, true, true, false, false, O::MainNowPlaying},
    {"VideoOnAReceiverTabletOverMoments", "video/mp4", true, true, true, false, true, O::Notification},
    {"VideoOnAReceiverNotAllowed", "video/mp4", true, false, false, false, false, O::Nothing},
    {"SongOnATVPhone", "audio/mpeg", false, false, true, false, false, O::Notification},
    {"SongOnATVPhoneNotAllowedStillGoesOn", "audio/mpeg", false, false, false, false, false, O::Notification},
    {"SongOnATVTablet", "audio/mpeg", false, true, true, false, false, O::Notification},
    {"SongOnAReceiverPhone", "audio/mpeg", true, false, true, false, false, O::CastScreen},
    {"SongOnAReceiverPhoneNotAllowed", "audio/mpeg", true, false, false, false, false, O::CastScreen},
    {"SongOnAReceiverTablet", "audio/mpeg", true, true, true, false, false, O::Notification},
    {"SongFromNowPlaying", "audio/mpeg", true, false, true, true, false, O::Nothing},
    {"SongOnATVFromNowPlaying", "audio/mpeg", false, true, true, true, false, O::Nothing},
    {"NoTypeOnAReceiverPhone", "", true, false, true, false, false, O::CastScreen},
    {"PhotoOnATV", "image/png", false, false, true, false, false, O::Nothing},
    {"PhotoOnAReceiver", "image/jpeg", true, false, true, false, false, O::Nothing},
};

// The case names become part of the test names, so they must be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Branches, StreamingDeviceListSelectionTest, ::testing::ValuesIn(kCastListSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
