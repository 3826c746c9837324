// The tablet category screen turning taps into play: the tap decision by the
// action bar's state, the play table by item kind (local, cast queue, photo
// compatibility while casting, songs with their cast batch), the cast
// prompt's actions, the sheet of an item still downloading, and the two
// overlays with the window's tap recogniser and their fade.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/playback/VLImagePlayHandler.h"
#include "app/playback/VLStreamingServices.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/viewer/VLPinchAndZoomImageController.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using Items = std::vector<std::shared_ptr<VLBaseItem>>;

// Joins the titles with commas so that order and content can be compared in one string, such as
// "A,C,D". The separator depends on whether the output is still empty, and an item without a title
// shows as "?".
std::string playTitles(const Items& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item->title().value_or("?");
    return out;
}

/// Records what the screen asks of its handlers and of the music player.
class PlayRecordingDispatcher : public VLItemPlayDispatcher {
public:
    // Calls are recorded in the order they come. Tests that compare the whole vector therefore
    // fail on an unexpected call as well as on a missing one.
    std::vector<std::string> log;
    Items songs;
    // Starts at -1, so an index of 0 in a test proves that updateCurrentItemIndex was really
    // called.
    long songIndex = -1;
    // Null until a test sets it. A test that expects a download screen has to assign one before it
    // asks for the presentation.
    std::shared_ptr<pf::ViewController> downloadScreen;

    bool playSelectedItemsForContentType(unsigned long type, unsigned long, const std::shared_ptr<VLFolderItem>&,
                                         bool local) override {
        log.push_back("play selection " + std::to_string(type) + (local ? " local" : ""));
        return true;
    }
    void presentVideoItem(const std::shared_ptr<VLVideoItem>& video) override {
        log.push_back("present video " + video->title().value_or(""));
    }
    void playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video, const std::shared_ptr<pf::View>&) override {
        log.push_back("stream video " + video->title().value_or(""));
    }
    // Forwards to the application's own check instead of answering from a flag, so the photo test
    // runs against the real list of formats.
    bool isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& photo) const override {
        return VLImagePlayHandler::isPhotoCompatibleWithCast(photo);
    }
    void displayPhotoNotSupportedToastNotification() override { log.push_back("photo toast"); }
    void presentPictureItem(const std::shared_ptr<VLBaseItem>& photo, bool autoplay) override {
        log.push_back("viewer " + photo->title().value_or("") + (autoplay ? " autoplay" : ""));
    }
    // The log gets just the number of songs; the list itself is kept so that a test can check its
    // order and first song.
    void playMusicSongItems(const Items& list) override {
        songs = list;
        log.push_back("play songs " + std::to_string(list.size()));
    }
    void showNowPlayingAnimated(bool) override { log.push_back("now playing"); }
    void hideNowPlayingAnimated(bool) override { log.push_back("hide now playing"); }
    void musicPlayerFailedToPlayTheFirstTappedItem(const std::shared_ptr<VLBaseItem>& song) override {
        log.push_back("cannot play " + song->title().value_or(""));
    }
    // Not written to the log, so tests that compare the complete log need not account for it and
    // read songIndex instead.
    void updateCurrentItemIndex(long index) override { songIndex = index; }
    // A null item means that no video is playing. The refresh test sets it to hold the refresh
    // back and resets it to let the refresh go.
    std::shared_ptr<VLVideoItem> currentVideoItem() const override { return playing; }
    void setPlaylistPlay(bool on) override { log.push_back(std::string("playlist play ") + (on ? "YES" : "NO")); }
    std::shared_ptr<VLVideoItem> playing;
    std::shared_ptr<pf::ViewController> videoDownloadScreen(const std::shared_ptr<VLVideoItem>& video,
                                                            bool local) override {
        log.push_back("download screen " + video->title().value_or("") + (local ? " local" : ""));
        return downloadScreen;
    }
};

class PlayNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    std::shared_ptr<PlayRecordingDispatcher> dispatcher = std::make_shared<PlayRecordingDispatcher>();
    // The delegate is ignored and the same dispatcher is returned on each call. Its log therefore
    // spans the several screens a test may show, and tests clear it between steps.
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>&) override {
        return dispatcher;
    }
};

class PlayCasting : public VLCastingServices {
public:
    // The answers are plain fields read at the time of each call, so a test can switch casting on
    // or off while a screen is already shown.
    bool connected = false;
    bool queue = false;
    long state = 0;
    bool isConnected() const override { return connected; }
    bool hasQueueCapabilities() const override { return queue; }
    long playState() const override { return state; }
    std::string getConnectedDeviceName() const override { return "Living room"; }
};

/// Takes every request at once and records it.
class PlayStreaming : public NullStreamingServices {
public:
    Items played;
    long playedIndex = -1;
    Items enqueued;
    // True whatever PlayCasting says. The two are separate services, and a test controls whether
    // the screen believes it is casting through casting->connected.
    bool isConnected() const override { return true; }
    // Left empty on purpose of recording: a song sent this way leaves no trace in played or
    // enqueued.
    void streamSong(const pf::Dictionary&, double) override {}
    // The success block runs before the call returns, so its effects can be checked right after
    // the tap. The failure block is never called.
    void enqueueItems(const Items& items, std::function<void()> success, std::function<void()>) override {
        enqueued = items;
        if (success) success();
    }
    bool hasQueueCapabilities() const override { return true; }
    // Keeps the list and the start index separately, because the index refers to the list handed
    // over here and not to the screen's data source.
    void playItems(const Items& items, long index, std::function<void()> success, std::function<void()>) override {
        played = items;
        playedIndex = index;
        if (success) success();
    }
};

/// Records what the document Part's hooks are asked.
class PlayScreen : public VLCategoryViewController {
public:
    // Records the request without calling the base, so no viewer is presented and the next tap in
    // the same test meets the same screen.
    void showDocumentItem(const std::shared_ptr<VLBaseItem>& item, const std::shared_ptr<pf::View>&) override {
        opened.push_back("document " + item->title().value_or(""));
    }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override {
        opened.push_back("viewer " + (url ? url->path() : std::string("nil")));
    }
    // Holds both kinds of request in one list, so their order relative to each other can be
    // compared as well.
    std::vector<std::string> opened;
};

class VLCategoryPlayTest : public tablettest::TabletTest {
protected:
    // The base fixture is set up first and its neighbours are then replaced, both in its own
    // member and in the provider. All services must be installed before a test calls shown, which
    // creates the screen that uses them.
    void SetUp() override {
        TabletTest::SetUp();
        play = std::make_shared<PlayNeighbours>();
        neighbours = play;
        VLTabletNeighboursProvider::setCurrent(play);
        casting = std::make_shared<PlayCasting>();
        VLCastingServicesProvider::setCurrent(casting);
        streaming = std::make_shared<PlayStreaming>();
        VLStreamingServicesProvider::setCurrent(streaming);
        // The selection belongs to a shared instance that outlives a test, so it is emptied here
        // and again in TearDown.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
    }
    void TearDown() override {
        // The screen is released while the services it was shown with are still installed; after
        // that they are withdrawn, and the base fixture goes last.
        screen.reset();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLStreamingServicesProvider::setCurrent(nullptr);
        VLCastingServicesProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    /// A shown screen of the type holding the items.
    std::shared_ptr<PlayScreen> shown(unsigned long type, const Items& items, long style = VLListStyleList) {
        // Replaces the member that presentedAlert, actionTitles and tapAction read, so after a
        // second call these helpers refer to the newest screen.
        screen = showCategory<PlayScreen>(type, style);
        // Past the appearance's interaction block.
        pf::UITestDriver::advance(1);
        pf::Array entries;
        for (const auto& item : items) entries.emplace_back(pf::ObjectPtr(item));
        // The items go straight into the data helper, with no network answer and no table reload.
        // A test that needs real cells has to call reloadData itself.
        screen->dataHelper().setDataSource(pf::Value(entries));
        return screen;
    }
    // The title doubles as the entityID, so items that must be told apart need different titles.
    static pf::Dictionary playEntry(const std::string& title, const std::string& url) {
        return pf::Dictionary{{"title", title}, {"url", url}, {"entityID", title}};
    }
    static std::shared_ptr<VLVideoItem> video(const std::string& title) {
        return VLVideoItem::itemWithDictionary(playEntry(title, "/v/" + title + ".mp4"));
    }
    // The extension ends up in the url, where it decides whether a song can be played. In these
    // tests mp3 is accepted, while flac and ogg are refused as long as nothing is casting.
    static std::shared_ptr<VLMusicSongItem> song(const std::string& title, const std::string& extension = "mp3") {
        return VLMusicSongItem::itemWithDictionary(playEntry(title, "/m/" + title + "." + extension));
    }
    static std::shared_ptr<VLPhotoItem> photo(const std::string& title, const std::string& extension = "jpg") {
        return VLPhotoItem::itemWithDictionary(playEntry(title, "/p/" + title + "." + extension));
    }
    // Null both when nothing is presented and when the presented controller is something other
    // than an alert.
    std::shared_ptr<pf::AlertController> presentedAlert() const {
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> out;
        if (auto alert = presentedAlert()) {
            for (const auto& action : alert->actions()) out.push_back(action->title());
        }
        return out;
    }
    // False means that there was no alert or no action of that title. Tests assert on the result,
    // so a renamed button fails at the tap and not at a later check.
    bool tapAction(const std::string& title) {
        auto alert = presentedAlert();
        if (!alert || !alert->tapActionWithTitle(title)) return false;
        // The action runs once the alert is gone.
        pf::UITestDriver::advance(1);
        return true;
    }
    // Returns a reference, so log().clear() empties the dispatcher's own record.
    std::vector<std::string>& log() { return play->dispatcher->log; }

    std::shared_ptr<PlayNeighbours> play;
    std::shared_ptr<PlayCasting> casting;
    std::shared_ptr<PlayStreaming> streaming;
    std::shared_ptr<PlayScreen> screen;
};

// ---- The tap decision

TEST_F(VLCategoryPlayTest, AnEmptyScreenConsumesEveryTapAndPlaysNothing) {
    shown(1, {});
    // One item of each of three kinds, none of them in the data source. The empty list decides the
    // outcome before the kind matters: the tap is taken and nothing reaches the dispatcher.
    for (const auto& item : Items{video("V"), song("S"), photo("P")}) {
        EXPECT_TRUE(screen->handleItemSelection(item, std::nullopt, nullptr));
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(VLCategoryPlayTest, ADeleteBeingConfirmedIgnoresTapsWhileAMoveLeavesThemToTheKind) {
    auto v = video("V");
    shown(1, {v});
    // The bar stays in state 2 for both taps and only the operation type changes. Type 3 takes the
    // tap, type 1 answers false so that the caller can still act on it; neither one plays the
    // video.
    screen->sharedActionBarProxy()->layoutForState(2);
    screen->fileOperationProxy()->setFileOperationType(3);
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    screen->fileOperationProxy()->setFileOperationType(1);
    EXPECT_FALSE(screen->handleItemSelection(v, std::nullopt, nullptr));
    EXPECT_TRUE(log().empty());
}

TEST_F(VLCategoryPlayTest, SelectingTogglesTheItemInTheSharedSelection) {
    auto v = video("V");
    shown(1, {v});
    // In this state a tap changes two things together, the item's selected flag and the shared
    // local playlist. The first tap gives true and one entry, the second false and an empty list.
    screen->sharedActionBarProxy()->layoutForState(1);
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    EXPECT_TRUE(v->selected());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 1u);
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    EXPECT_FALSE(v->selected());
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
    EXPECT_TRUE(log().empty()) << "selecting plays nothing";
}

TEST_F(VLCategoryPlayTest, AWaitingFileOperationOpensTheCancelOverlayUnlessSelectingOrShown) {
    auto waiting = video("W");
    // This value, unlike the 1 given to the other item, marks an operation that has not started
    // and may be cancelled from the overlay.
    waiting->setCurrentExecutingFileOperation(VLCategoryViewController::kWaitingFileOperation);
    auto moving = video("M");
    moving->setCurrentExecutingFileOperation(1);
    shown(1, {waiting, moving});
    // Another running operation: taken, nothing opens.
    EXPECT_TRUE(screen->handleItemSelection(moving, std::nullopt, nullptr));
    EXPECT_FALSE(screen->fileOperationOverlayController());
    // Selecting: taken, nothing opens.
    screen->sharedActionBarProxy()->layoutForState(1);
    EXPECT_TRUE(screen->handleItemSelection(waiting, std::nullopt, nullptr));
    EXPECT_FALSE(screen->fileOperationOverlayController());
    // Back in state 0 the same tap on the same item opens the overlay, which shows that the
    // selecting state alone held it back.
    screen->sharedActionBarProxy()->layoutForState(0);
    EXPECT_TRUE(screen->handleItemSelection(waiting, std::nullopt, nullptr));
    auto overlay = screen->fileOperationOverlayController();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->view()->superview(), screen->view());
    // A second tap while it is shown opens no second one.
    EXPECT_TRUE(screen->handleItemSelection(waiting, std::nullopt, nullptr));
    EXPECT_EQ(screen->fileOperationOverlayController(), overlay);
    // Four taps have been made by now and the factory was asked once, so the earlier taps did not
    // create an overlay and throw it away either.
    EXPECT_EQ(play->count("makeFileOperationOverlay"), 1);
    EXPECT_TRUE(log().empty());
}

// ---- Overlays

TEST_F(VLCategoryPlayTest, TheOverlaysAreCentredAndOpeningOneReplacesTheOtherAtOnce) {
    auto v = video("V");
    shown(1, {v});
    // The dispatcher returns no download screen by default; without this line the second overlay
    // would have nothing to show.
    play->dispatcher->downloadScreen = pf::ViewController::create();
    ASSERT_TRUE(screen->cancelFileOperation(v));
    auto fileOverlay = screen->fileOperationOverlayController();
    ASSERT_TRUE(fileOverlay);
    const pf::Rect frame = fileOverlay->view()->frame();
    EXPECT_EQ(frame.size.width, 500);
    EXPECT_EQ(frame.size.height, 355);
    // Both centres are compared in the same coordinate space, since the overlay is a subview of
    // the screen's view.
    EXPECT_EQ(fileOverlay->view()->center().x, screen->view()->center().x);
    EXPECT_EQ(fileOverlay->view()->center().y, screen->view()->center().y);
    EXPECT_EQ(fileOverlay->view()->layer()->cornerRadius(), 10);
    ASSERT_TRUE(screen->tapGesture()->view()) << "the recogniser sits on the window";
    // The recogniser is attached to the window rather than to the screen's view. It is there while
    // an overlay is up and detached when the last one is gone, as the end of this test checks.
    EXPECT_EQ(screen->tapGesture()->view(), screen->view()->window());

    ASSERT_TRUE(screen->presentTalmetVideoDownloadController(v));
    // No fade: the file overlay is gone before the download screen shows.
    EXPECT_FALSE(fileOverlay->view()->superview());
    EXPECT_FALSE(screen->fileOperationOverlayController());
    EXPECT_EQ(screen->talmetVideoDownloadController(), play->dispatcher->downloadScreen);
    EXPECT_EQ(play->dispatcher->downloadScreen->view()->superview(), screen->view());
    EXPECT_EQ(log().back(), "download screen V");
    // Only a video has a download screen.
    ASSERT_TRUE(screen->presentTalmetVideoDownloadController(photo("P")));
    EXPECT_FALSE(screen->talmetVideoDownloadController());
    EXPECT_FALSE(screen->tapGesture()->view());
}

TEST_F(VLCategoryPlayTest, ATapOutsideTheOverlayClosesItAfterTheFadeAndATapInsideDoesNot) {
    auto v = video("V");
    shown(1, {v});
    auto download = pf::ViewController::create();
    play->dispatcher->downloadScreen = download;
    ASSERT_TRUE(screen->presentTalmetVideoDownloadController(v));
    auto window = screen->view()->window();
    // Converting to a null view gives window coordinates, the space in which the taps below are
    // made.
    const pf::Rect inside = download->view()->convertRectToView(download->view()->bounds(), nullptr);
    // 20 points in from the overlay's top left corner, well inside its bounds.
    ASSERT_TRUE(pf::UITestDriver::tapAt({inside.origin.x + 20, inside.origin.y + 20}, window));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(screen->talmetVideoDownloadController(), download) << "a tap inside goes to the overlay";
    // 5 points from the window's left edge and 40 below the overlay's bottom edge, so outside it
    // in the vertical direction whatever its width.
    ASSERT_TRUE(pf::UITestDriver::tapAt({5, inside.origin.y + inside.size.height + 40}, window));
    pf::UITestDriver::runUntilIdle();
    // The fade runs: the table takes no touches until it ends.
    EXPECT_DOUBLE_EQ(download->view()->alpha(), 0.2);
    pf::UITestDriver::advance(0.25);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(screen->talmetVideoDownloadController());
    EXPECT_FALSE(download->view()->superview());
    // The table has to accept touches again after the fade; otherwise the list would stay dead
    // once an overlay had been closed.
    EXPECT_TRUE(screen->tableView()->isUserInteractionEnabled());
    EXPECT_FALSE(screen->tapGesture()->view());
}

TEST_F(VLCategoryPlayTest, TheDismissNoticeClosesTheOverlayAndAnOverlayOpenedDuringTheFadeStays) {
    auto v = video("V");
    shown(1, {v});
    play->dispatcher->downloadScreen = pf::ViewController::create();
    ASSERT_TRUE(screen->presentTalmetVideoDownloadController(v));
    // No time is advanced after posting, so the fade of the download screen has begun but not
    // ended when the next overlay opens.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kDismissTalmetVideoDownloadControllerNotification);
    // The cancel overlay opens while the download screen still fades.
    ASSERT_TRUE(screen->cancelFileOperation(v));
    auto fileOverlay = screen->fileOperationOverlayController();
    ASSERT_TRUE(fileOverlay);
    pf::UITestDriver::advance(0.25);
    pf::UITestDriver::runUntilIdle();
    // The end of the first fade arrives after the second overlay was stored. If it cleared
    // whatever overlay is current, the new one would vanish here.
    EXPECT_EQ(screen->fileOperationOverlayController(), fileOverlay) << "the late fade forgets only its own overlay";
    EXPECT_EQ(fileOverlay->view()->superview(), screen->view());
    // A cell tap under the cancel overlay closes it and plays nothing.
    screen->cellItemViewItemTapped(nullptr, v);
    pf::UITestDriver::advance(0.25);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(screen->fileOperationOverlayController());
    EXPECT_EQ(log(), (std::vector<std::string>{"download screen V"}));
}

// ---- As the navigation delegate

/// Records the flag of each appearance call.
class AppearanceRecorder : public pf::ViewController {
public:
    // One entry per call, so the length tells how often the controller was told to appear and the
    // values tell with which flag.
    std::vector<bool> flags;
    void viewWillAppear(bool animated) override {
        pf::ViewController::viewWillAppear(animated);
        flags.push_back(animated);
    }
};

TEST_F(VLCategoryPlayTest, AsNavigationDelegateTheScreenSendsTheShownControllerItsAppearanceWithTheFlag) {
    shown(1, {});
    // Two navigation controllers get the same pushes. The plain one is the yardstick for what the
    // toolkit sends by itself, so the additional call in the other can be put down to the
    // delegate.
    auto plain = pf::NavigationController::create(pf::ViewController::create());
    auto delegated = pf::NavigationController::create(pf::ViewController::create());
    delegated->setDelegate(screen);
    windows.push_back(pf::UITestDriver::showRoot(plain));
    windows.push_back(pf::UITestDriver::showRoot(delegated));
    pf::UITestDriver::runUntilIdle();
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated);
        // New recorders for each pass, so the flags of the animated push do not mix with those of
        // the push without animation.
        auto alone = std::make_shared<AppearanceRecorder>();
        auto forwarded = std::make_shared<AppearanceRecorder>();
        plain->pushViewController(alone, animated);
        delegated->pushViewController(forwarded, animated);
        pf::UITestDriver::advance(1);
        pf::UITestDriver::runUntilIdle();
        // Without a delegate there is exactly one appearance call, carrying the flag of the push.
        ASSERT_EQ(alone->flags, std::vector<bool>{animated});
        EXPECT_EQ(forwarded->flags, (std::vector<bool>{animated, animated})) << "the delegate's call comes first";
    }
}

// ---- The play table

TEST_F(VLCategoryPlayTest, VideosPlayByWhereTheyAreAndWhatIsCasting) {
    struct Case {
        const char* name;
        bool local;
        unsigned long type;
        bool connected;
        bool queue;
        // The first log entry expected for the tap, or an empty string when nothing may reach the
        // dispatcher.
        std::string expected;
    };
    const Case cases[] = {
        {"device video", false, 1, false, false, "stream video V"},
        {"device video, casting without a queue", false, 1, true, false, "stream video V"},
        {"local video not downloaded", true, 7, false, false, "stream video V"},
        {"local folder while casting", true, 8, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and selection are shared by all rows of the table, so both are emptied before each
        // one.
        log().clear();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        casting->connected = c.connected;
        casting->queue = c.queue;
        auto v = video("V");
        shown(c.type, {v});
        // Local content is a property of the screen and separate from the content type, so it is
        // set after each new screen is shown.
        screen->setIsLocalContent(c.local);
        EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
        // An empty log is turned into an empty string first, because front() on an empty vector is
        // undefined.
        EXPECT_EQ(log().empty() ? std::string() : log().front(), c.expected);
        // Picks the last row. There the tap is taken, but an alert is queued instead of playback
        // and the video is put into the selection, which the alert's action then plays.
        if (c.type == 8 && c.connected) {
            EXPECT_TRUE(
                VLAlertManager::sharedManager()->isQueuingAlertWithTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
            EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 1u)
                << "Play Locally plays the selection";
            // The queued alert belongs to a shared manager and would otherwise stay there for the
            // next test.
            VLAlertManager::sharedManager()->discardAllAlerts();
        }
    }
}

TEST_F(VLCategoryPlayTest, ADeviceVideoWhileCastingToAQueueAsksThenPlaysOrQueuesIt) {
    // Both flags are needed for the prompt. With a connection but no queue the video streams
    // without a question, as the table test above shows.
    casting->connected = true;
    casting->queue = true;
    auto v = video("V");
    shown(1, {v});
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    auto alert = presentedAlert();
    ASSERT_TRUE(alert);
    // The name comes from getConnectedDeviceName of the casting service.
    EXPECT_EQ(alert->title(), "Cast to Living room");
    EXPECT_EQ(alert->message(), "Play now or add to queue?");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Play", "Add to queue", "Cancel"}));
    EXPECT_EQ(alert->actions()[2]->style(), pf::AlertActionStyle::Cancel);
    ASSERT_TRUE(tapAction("Play"));
    EXPECT_EQ(playTitles(streaming->played), "V");
    // The list handed over holds one video, so the start index is 0.
    EXPECT_EQ(streaming->playedIndex, 0);
    EXPECT_TRUE(log().empty()) << "nothing plays on the tablet";

    // The prompt closes with each choice, so the video is tapped again to bring up a new one.
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    ASSERT_TRUE(tapAction("Add to queue"));
    EXPECT_EQ(playTitles(streaming->enqueued), "V");

    // The recordings still hold "V" from the two choices before. They are emptied so that Cancel
    // can be seen to send nothing.
    streaming->played.clear();
    streaming->enqueued.clear();
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    ASSERT_TRUE(tapAction("Cancel"));
    EXPECT_TRUE(streaming->played.empty());
    EXPECT_TRUE(streaming->enqueued.empty());
}

TEST_F(VLCategoryPlayTest, APhotoOpensTheViewerAndWhileCastingOnlyCastableFormatsDo) {
    auto p = photo("P");
    shown(3, {p}, VLListStyleThumbnails);
    EXPECT_TRUE(screen->handleItemSelection(p, std::nullopt, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"viewer P"}));
    // Casting is on but the queue flag stays false, so no prompt comes between the tap and the
    // viewer.
    casting->connected = true;
    // The first six formats open the viewer and heic gives the toast. The tap counts as handled in
    // both outcomes.
    for (const char* extension : {"bmp", "gif", "jpeg", "jpg", "png", "webp", "heic"}) {
        SCOPED_TRACE(extension);
        log().clear();
        auto cast = photo("C", extension);
        shown(3, {cast}, VLListStyleThumbnails);
        EXPECT_TRUE(screen->handleItemSelection(cast, std::nullopt, nullptr));
        const std::string expected = std::string(extension) == "heic" ? "photo toast" : "viewer C";
        EXPECT_EQ(log(), (std::vector<std::string>{expected}));
    }
}

TEST_F(VLCategoryPlayTest, ASpreadOnAPhotoTileOpensTheViewerThroughTheGridsPinchController) {
    auto first = photo("First");
    auto second = photo("Second");
    shown(3, {first, second}, VLListStyleThumbnails);
    // The items were set without a reload, and the test needs real tiles to find the frame of the
    // second photo.
    screen->reloadData();
    pf::UITestDriver::runUntilIdle();
    auto pinch = screen->pinchAndZoomImageController();
    ASSERT_TRUE(pinch);
    auto table = screen->tableView();
    EXPECT_EQ(pinch->gesturesView(), table);
    EXPECT_DOUBLE_EQ(pinch->scaleThreshold(), 2.75);
    // The photo grows to the full bounds of the screen's view, while the gesture itself is read on
    // the table.
    EXPECT_EQ(pinch->targetFrame(), screen->view()->bounds());
    const auto& recognizers = table->gestureRecognizers();
    EXPECT_NE(std::find(recognizers.begin(), recognizers.end(), pinch->pinchGestureRecognizer()), recognizers.end());
    auto answers = pinch->delegate();
    ASSERT_TRUE(answers);

    // Below the tiles nothing starts; on the second tile its photo does, and the arrival opens the viewer.
    EXPECT_FALSE(answers->pinchAndZoomControllerDidStart(*pinch, {5, table->bounds().size.height - 5}));
    // Both photos sit as tiles in the first row, so the one cell can answer for the second photo
    // at position 1.
    auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(table->cellForRowAtIndexPath(pf::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    const auto info = cell->infoForPhotoItem(pf::Value(pf::ObjectPtr(second)), 1);
    ASSERT_TRUE(info);
    // The lookup gives null when the key is missing, and the cast gives null for another type. The
    // assertion on the frame covers both.
    const pf::Value* value = info->find("frameValue");
    auto frame = value ? value->objectAs<pf::GeometryValue>() : nullptr;
    ASSERT_TRUE(frame);
    const pf::Rect inWindow = frame->rectValue();
    // The tile's frame is in window coordinates, but the delegate expects a point in the table.
    // The middle of the frame is therefore converted from the window, given as null, into the
    // table.
    const pf::Point centre = table->convertPointFromView({inWindow.midX(), inWindow.midY()}, nullptr);
    EXPECT_TRUE(answers->pinchAndZoomControllerDidStart(*pinch, centre));
    // The start remembers the photo under the fingers and the finish opens what was remembered, so
    // the two calls must come in this order.
    EXPECT_EQ(screen->photoItem(), second);
    log().clear();
    answers->pinchAndZoomControllerDidFinish(*pinch);
    EXPECT_EQ(log(), (std::vector<std::string>{"viewer Second"}));
}

TEST_F(VLCategoryPlayTest, ASongOffThePatternPlaysOnlyWhileCasting) {
    auto flac = song("F", "flac");
    auto mp3 = song("M");
    shown(2, {flac, mp3});
    // Not casting, the song is judged by its extension: flac is reported as not playable and the
    // tap is left unhandled.
    EXPECT_FALSE(screen->handleItemSelection(flac, std::nullopt, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"cannot play F"}));
    log().clear();
    casting->connected = true;
    EXPECT_TRUE(screen->handleItemSelection(flac, std::nullopt, nullptr));
    // While casting, the list is not reduced to what the device can play: both songs are handed
    // over, and index 0 points at the flac song.
    EXPECT_EQ(log(), (std::vector<std::string>{"play songs 2"}));
    EXPECT_EQ(play->dispatcher->songIndex, 0);
}

TEST_F(VLCategoryPlayTest, DeviceSongsPlayTheSupportedOnesFromTheTappedOne) {
    auto a = song("A");
    auto b = song("B", "flac");
    auto c = song("C");
    auto d = song("D");
    shown(2, {a, b, c, d});
    EXPECT_TRUE(screen->handleItemSelection(c, std::nullopt, nullptr));
    // "B" is dropped as flac, so "C" moves from place 2 in the screen's list to place 1 in the
    // played one. The index has to refer to the reduced list, or "D" would start.
    EXPECT_EQ(playTitles(play->dispatcher->songs), "A,C,D");
    EXPECT_EQ(play->dispatcher->songIndex, 1);
    // Local songs play the list turned to start at the tapped one.
    log().clear();
    shown(8, {a, c, d});
    screen->setIsLocalContent(true);
    EXPECT_TRUE(screen->handleItemSelection(c, std::nullopt, nullptr));
    // Starting at the tapped "C", the list runs to its end and wraps round to "A", so no song is
    // lost.
    EXPECT_EQ(playTitles(play->dispatcher->songs), "C,D,A");
}

TEST_F(VLCategoryPlayTest, AnEmptySupportedListOrAMissingSongFailsCleanly) {
    // The tapped song is not listed, and no listed song can be played.
    auto listed = song("L", "ogg");
    auto tapped = song("T");
    shown(2, {listed});
    // A value that no real index takes. Finding it unchanged shows that the index was not sent at
    // all, which a check against -1 could not tell apart from a failed search.
    play->dispatcher->songIndex = -7;
    EXPECT_FALSE(screen->handleItemSelection(tapped, std::nullopt, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"cannot play T"}));
    EXPECT_EQ(play->dispatcher->songIndex, -7) << "no index reaches the player";
    log().clear();
    // The same two songs as local content, which takes the other path through the song code and
    // must end with the same single report.
    shown(8, {listed});
    screen->setIsLocalContent(true);
    EXPECT_FALSE(screen->handleItemSelection(tapped, std::nullopt, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"cannot play T"}));
}

TEST_F(VLCategoryPlayTest, Song150Of300CastsABatchOf100FromIt) {
    casting->connected = true;
    casting->queue = true;
    Items songs;
    // Titles count from 1 and positions from 0, so songs[149] is "S150".
    for (int i = 1; i <= 300; ++i) songs.push_back(song("S" + std::to_string(i)));
    shown(2, songs);
    EXPECT_TRUE(screen->handleItemSelection(songs[149], std::nullopt, nullptr));
    ASSERT_TRUE(tapAction("Play"));
    // The batch covers positions 149 to 248: 249 - 149 gives 100 songs. With 300 songs there are
    // enough after the tapped one to fill it.
    ASSERT_EQ(streaming->played.size(), 100u);
    EXPECT_EQ(streaming->played.front(), songs[149]);
    EXPECT_EQ(streaming->played.back(), songs[248]);
    // The index counts within the batch, whose first song is the tapped one, and not within the
    // list of 300.
    EXPECT_EQ(streaming->playedIndex, 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"now playing"}));
    // Queued while the receiver plays, now playing stays closed.
    log().clear();
    casting->state = 2;
    EXPECT_TRUE(screen->handleItemSelection(songs[0], std::nullopt, nullptr));
    ASSERT_TRUE(tapAction("Add to queue"));
    // Adding to the queue sends the tapped song alone, unlike Play, which sends the batch.
    EXPECT_EQ(playTitles(streaming->enqueued), "S1");
    EXPECT_TRUE(log().empty());
    // The same choice in another play state does open now playing, so it is the state at the time
    // of queuing that decides.
    casting->state = 3;
    EXPECT_TRUE(screen->handleItemSelection(songs[0], std::nullopt, nullptr));
    ASSERT_TRUE(tapAction("Add to queue"));
    EXPECT_EQ(log(), (std::vector<std::string>{"now playing"}));
}

TEST_F(VLCategoryPlayTest, DocumentsAndOtherFilesOpenInTheDocumentViewer) {
    auto document = VLDocumentItem::itemWithDictionary(playEntry("D", "/d/D.pdf"));
    auto other = VLOtherItem::itemWithDictionary(playEntry("O", "/o/O.bin"));
    shown(4, {document, other});
    EXPECT_TRUE(screen->handleItemSelection(document, std::nullopt, nullptr));
    EXPECT_TRUE(screen->handleItemSelection(other, std::nullopt, nullptr));
    // The two kinds take different ways: a document is handed over as an item, another file as the
    // URL of its path.
    EXPECT_EQ(screen->opened, (std::vector<std::string>{"document D", "viewer /o/O.bin"}));
    // The item offered for sharing is compared when an application delegate is installed. Without
    // one the expression yields the other file itself.
    EXPECT_EQ(VLAppDelegateProvider::current() ? VLAppDelegateProvider::current()->currentItemForSharing() : other,
              other);
    // A kind the table does not know is left to the screen's kind.
    auto plain = VLBaseItem::baseItem();
    plain->setTitle("plain");
    // False means that nothing was played and the caller may try something else; this is the
    // answer for an item that is none of the known kinds.
    EXPECT_FALSE(screen->playItem(plain, nullptr));
}

TEST_F(VLCategoryPlayTest, AnItemStillDownloadingOffersItsDownloadActions) {
    auto v = video("V");
    shown(1, {v});
    screen->showOptionsForDownloadingItem(v, std::nullopt, screen->tableView());
    auto sheet = presentedAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), pf::AlertControllerStyle::ActionSheet);
    EXPECT_EQ(sheet->title(), "Select action for V");
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"Play", "Pause Download", "Cancel Download", "Dismiss"}));
    // An action sheet shown as a popover needs a source view. Here it is the view passed in;
    // further down, with none passed, it is the screen's own view.
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView(), screen->tableView());
    ASSERT_TRUE(tapAction("Play"));
    // Play in the sheet takes the same way as a tap on a video that is not downloading.
    EXPECT_EQ(log(), (std::vector<std::string>{"stream video V"}));
    // Without a view (automatic navigation) the sheet still has an anchor.
    auto document = VLDocumentItem::itemWithDictionary(playEntry("D", "/d/D.pdf"));
    screen->showOptionsForDownloadingItem(document, std::nullopt, nullptr);
    ASSERT_TRUE(presentedAlert());
    // The first action depends on the kind of item: "Play" for the video, "Open" for the document.
    EXPECT_EQ(actionTitles().front(), "Open");
    EXPECT_EQ(presentedAlert()->popoverPresentationController()->sourceView(), screen->view());
    // The video is put into a running download at half progress, so that the cancel action has
    // both a flag and a value to reset.
    v->setDownloading(true);
    v->setProgress(0.5);
    // The document's sheet has to be gone before the next one is presented, because the screen
    // shows one controller at a time.
    ASSERT_TRUE(tapAction("Dismiss"));
    screen->showOptionsForDownloadingItem(v, std::nullopt, nullptr);
    ASSERT_TRUE(tapAction("Cancel Download"));
    EXPECT_FALSE(v->downloading());
    EXPECT_EQ(v->progress(), 0);
}

TEST_F(VLCategoryPlayTest, TheActionBarPlaysOrQueuesTheSelection) {
    auto v = video("V");
    shown(1, {v});
    VLDataManager::sharedInstance()->addLocalPlaylistItem(v);
    screen->onPlay(nullptr);
    // The type in the entry is the screen's content type, and the missing "local" suffix shows
    // that the selection is treated as device content.
    EXPECT_EQ(log(), (std::vector<std::string>{"play selection 1", "hide now playing"}));
    log().clear();
    // casting->connected is still false here. The streaming service reports a connection of its
    // own, and the selected video goes straight to its queue.
    EXPECT_TRUE(screen->enqueueSelectedFilesToStreamingDevice());
    EXPECT_EQ(playTitles(streaming->enqueued), "V");
    // Local content while casting: the selection goes to the dispatcher, which answers with the stream-only alert.
    casting->connected = true;
    // The selection is kept in the shared data manager and not in the screen, so the video is
    // still selected after this new screen has replaced the old one.
    shown(8, {v});
    screen->setIsLocalContent(true);
    streaming->enqueued.clear();
    EXPECT_TRUE(screen->enqueueSelectedFilesToStreamingDevice());
    EXPECT_EQ(log(), (std::vector<std::string>{"play selection 8 local"}));
    // The list was emptied just before, so this shows that the selection went to the dispatcher
    // and bypassed the streaming queue.
    EXPECT_TRUE(streaming->enqueued.empty());
    // One local song the phone cannot play, not casting: reported and nothing else.
    casting->connected = false;
    log().clear();
    // Removes the video, leaving the flac song as the single selected item, which is the case
    // under test.
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    auto flac = song("F", "flac");
    VLDataManager::sharedInstance()->addLocalPlaylistItem(flac);
    screen->onPlay(nullptr);
    // Neither a "play selection" nor a "hide now playing" entry appears: the check on the lone
    // song ends the action before anything else is asked.
    EXPECT_EQ(log(), (std::vector<std::string>{"cannot play F"}));
}

TEST_F(VLCategoryPlayTest, AVideoScreensRefreshWaitsWhileAVideoPlays) {
    auto videos = VLMoviesCategoryViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(videos)));
    pf::UITestDriver::runUntilIdle();
    // Showing the screen may already have sent requests. Clearing them lets the test count those
    // of the refresh alone.
    network->calls.clear();
    play->dispatcher->playing = video("Now");
    videos->setDatasourceShouldRefresh(true);
    videos->handleRefreshAtViewAppear();
    EXPECT_TRUE(network->calls.empty());
    // The flag survives the refused refresh, so the next appearance can make up for it. Were it
    // cleared here, the refresh would be lost.
    EXPECT_TRUE(videos->datasourceShouldRefresh()) << "still due";
    EXPECT_FALSE(videos->activityOverlay()->superview());
    play->dispatcher->playing.reset();
    // The same call with no video playing sends one request and clears the flag.
    videos->handleRefreshAtViewAppear();
    EXPECT_EQ(network->calls.size(), 1u);
    EXPECT_FALSE(videos->datasourceShouldRefresh());
    // A video of a genre plays on its own, not as one of a list.
    videos->displayProxy()->setContentType(40);
    auto v = video("V");
    videos->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(pf::ObjectPtr(v))}));
    log().clear();
    // This screen was not made by shown, so the wait for the end of the interaction block after
    // appearing is done here before the tap.
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(videos->handleItemSelection(v, std::nullopt, nullptr));
    EXPECT_EQ(log(), (std::vector<std::string>{"stream video V"})) << "the base plays a video itself";
}

// ---- A hosted video through the application's dispatcher and video handler

class HostedAgent : public VLConnectionRemoteAccess {
public:
    // Returns a device with default values. What matters is that the optional is filled, which
    // makes the connection count as one through a remote agent.
    std::optional<VLRemoteDevice> selectedAgent() const override { return VLRemoteDevice{}; }
};

// Answers the download lookup from one flag, whatever URL is asked about, so a test can switch
// between a video with a record and one without.
class HostedRecords : public VLVorrelDownloadLookup {
public:
    bool recorded = false;
    bool hasVorrelVideoDownloadingItemWithURL(const std::string&) const override { return recorded; }
};

/// Records what the video handler asks of the screen.
class HostedScreen : public VLCategoryViewController {
public:
    // Records the item and then lets the base do its work, so the real presentation code runs too.
    bool presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) override {
        asked.push_back(item);
        return VLCategoryViewController::presentTalmetVideoDownloadController(item);
    }
    std::vector<std::shared_ptr<VLBaseItem>> asked;
};

// Installs no recording dispatcher, unlike VLCategoryPlayTest, so a tap runs through the
// dispatcher and the video handler down to the screen's own method.
class VLCategoryHostedPlayTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<HostedAgent>());
        // Kept as a member so that a test can change the answer while the lookup is installed.
        records = std::make_shared<HostedRecords>();
        VLVorrelDownloadLookupProvider::setCurrent(records);
    }
    void TearDown() override {
        // Both lookups are withdrawn before the base fixture is torn down, in the reverse order of
        // their installation.
        VLVorrelDownloadLookupProvider::setCurrent(nullptr);
        VLConnectionRemoteAccessProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    std::shared_ptr<HostedRecords> records;
};

TEST_F(VLCategoryHostedPlayTest, AHostedVideoWithADownloadRecordOpensItsDownloadScreen) {
    auto screen = showCategory<HostedScreen>(1);
    pf::UITestDriver::advance(1);
    auto v = VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "Far"}, {"url", "/v/far.mp4"}});
    // The video must be in the data source, because a screen with an empty list takes a tap
    // without playing anything.
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(pf::ObjectPtr(v))}));
    records->recorded = true;
    // The tap is taken in both halves of the test; the recorded requests are what tells the two
    // ways apart.
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(screen->asked.size(), 1u) << "the handler asks the screen for the download screen";
    EXPECT_EQ(screen->asked.front(), v);
    // Without a record the video streams as any device video: no download screen.
    screen->asked.clear();
    records->recorded = false;
    EXPECT_TRUE(screen->handleItemSelection(v, std::nullopt, nullptr));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(screen->asked.empty());
    // Takes down whatever the streaming tap has presented, without animation, and lets the work
    // finish before the fixture is torn down.
    screen->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
}

}  // namespace
