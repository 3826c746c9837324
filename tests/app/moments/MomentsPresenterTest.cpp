// The moments screens' answers to the action bar and the presenter: the
// content-screen questions, the cast button, the panels, now playing, the
// filters hint bar and its clearing, the search and its navigation.

#include <gtest/gtest.h>

#include "MomentsScreensSupport.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/content/VLDisplayProxy.h"
#include "app/notifications/VLGettingStartedLessonsInstall.h"
#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PopoverController.h"

namespace {

using momentstest::screensDay;
using momentstest::screensSummary;
using momentstest::waitOnMain;

/// The browse screen that opened the module.
class FakeMomentsPresenter : public pf::ViewController, public VLAdvancedSearchDelegate {
public:
    // Kept in the order the calls arrive, with the arguments written into the text, so one
    // comparison of the vector checks the order and what was passed on.
    std::vector<std::string> calls;
    // Starts as true, the value the test does not want. It turns false only if performNavigation
    // runs while nothing is presented, so a navigation that never came cannot pass for one that
    // came after the module closed.
    bool presentingWhenNavigated = true;
    void prepareForSearchDismiss(const pf::Value& toRootMenu) override {
        calls.push_back(std::string("prepareForSearchDismiss ") + (toRootMenu.boolValue() ? "YES" : "NO"));
    }
    void didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) override {
        calls.push_back("didSelectItem " + item["name"].stringValue() + " " +
                        std::to_string(forContent.integerValue()));
    }
    void performNavigation(const pf::Value& argument) override {
        // Read at the moment of the call, because afterwards the module is gone in either case and
        // the order of closing and navigating could no longer be told.
        presentingWhenNavigated = presentedViewController() != nullptr;
        calls.push_back("performNavigation " + std::to_string(argument.integerValue()));
    }
    void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& type) override {
        calls.push_back("navigateToAggregateItem " + item["name"].stringValue() + " " +
                        std::to_string(type.integerValue()));
    }
};

class MomentsPresenterTest : public momentstest::MomentsScreensTest {
protected:
    // Opens the grid on a single stored day. The summary is stored under the current cache key
    // first, because day() is then asked for that same date.
    std::shared_ptr<VLMomentDetailsController> grid() {
        storeAnswer(screensSummary({screensDay("2030-01-05", 3, 3, "G")}), key());
        return showGrid(day("2030-01-05"));
    }
};

TEST_F(MomentsPresenterTest, TheContentScreenAnswersAreEmptyButForDisplayAndDevice) {
    auto g = grid();
    // Asked through a const reference to the interface, so these are the answers that a caller
    // holding no more than a VLDataDisplayHandler gets.
    const VLDataDisplayHandler& h = *g;
    EXPECT_FALSE(h.operationPerformer()) << "the screen's own performer is not exposed";
    EXPECT_FALSE(h.fileOperationProxy());
    EXPECT_FALSE(g->referenceItem());
    EXPECT_FALSE(h.representedBatchOperation());
    EXPECT_FALSE(h.itemsAvailable());
    EXPECT_FALSE(h.isLocalContent());
    EXPECT_FALSE(h.isDuringSearch());
    EXPECT_FALSE(h.inSlideshowMusicSelection());
    EXPECT_FALSE(h.inAddingItemsToExistingPlaylist());
    EXPECT_FALSE(h.canProceedWithSelectedAction());
    EXPECT_EQ(h.validSelectedItemsCount(), 0);
    ASSERT_TRUE(h.displayProxy());
    EXPECT_EQ(h.displayProxy()->contentType(), 5u);
    // The screen is its own presentation proxy. The cast only brings both pointers to one type for
    // the comparison.
    EXPECT_EQ(g->presentationProxy(), std::static_pointer_cast<VLPresentationProxy>(g));
    EXPECT_EQ(g->displayWindow(), g->view());

    struct Case {
        long serviceOK;
        bool scanning, connectionOK, scanningComplete;
    };
    // A service value of 1 is a good connection, while 0 and 2 are not. Scanning is judged apart
    // from it: the third case has no connection, yet its scanning counts as complete because none
    // is going on.
    for (const Case& c : {Case{1, false, true, true}, Case{0, true, false, false}, Case{2, false, false, true}}) {
        neighbours->serviceOKValue = c.serviceOK;
        neighbours->scanning = c.scanning;
        EXPECT_EQ(h.deviceConnectionOK(), c.connectionOK) << c.serviceOK;
        EXPECT_EQ(h.deviceScanningComplete(), c.scanningComplete) << c.scanning;
    }
}

TEST_F(MomentsPresenterTest, TheCastButtonHasNoWidthWhenCastingIsNotOffered) {
    // Registered before the grid is made, so that both names stand for an image when the button's
    // picture is compared below.
    pf::Image::registerNamed("cast_on", {24, 24});
    pf::Image::registerNamed("cast_off", {24, 24});
    auto g = grid();
    struct Case {
        bool shown, connected;
        double width;
        const char* image;
    };
    // One grid goes through the cases in turn. The last one follows a button 44 wide with a
    // picture, so it shows that both are taken away again, and that being connected does not bring
    // the button back when casting is not offered.
    for (const Case& c : {Case{false, false, 0, nullptr}, Case{true, false, 44, "cast_off"},
                          Case{true, true, 44, "cast_on"}, Case{false, true, 0, nullptr}}) {
        neighbours->streamingButtonShown = c.shown;
        neighbours->connected = c.connected;
        // Setting the values on the neighbours tells the screen nothing by itself. This call makes
        // it read them again.
        g->updateChromcastBarButtonImage();
        EXPECT_EQ(g->castWidthConstraint, c.width);
        // The frame is read straight after the update, with no layout or run of the event loop by
        // the test in between, so the update itself has to carry the new width through to the
        // button.
        EXPECT_EQ(g->castButton->frame().size.width, c.width);
        EXPECT_EQ(g->castButton->imageForState(pf::kControlStateNormal),
                  c.image ? pf::Image::imageNamed(c.image) : nullptr);
    }
}

TEST_F(MomentsPresenterTest, AConnectionChangeUnderTheSlideshowIsLeftToTheSlideshow) {
    auto g = grid();
    auto center = pf::NotificationCenter::defaultCenter();
    // Nothing is presented over the grid yet, so this change refreshes the action items, and does
    // so before the post returns.
    center->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
    EXPECT_EQ(neighbours->count("refreshActionItems"), 1);

    // Choosing the first item puts the slideshow over the grid. The advance that follows gives the
    // presentation time to finish, since the answer to the notification depends on what is
    // presented.
    ASSERT_TRUE(pf::UITestDriver::selectItem(g->collectionView, pf::IndexPath::indexPathForItem(0, 0)));
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<VLMomentSlideshowController>(g->presentedViewController()));
    center->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
    // The count runs over the whole test, so 1 here is the refresh from the first post and the
    // second post added none.
    EXPECT_EQ(neighbours->count("refreshActionItems"), 1) << "the screen underneath stays as it is";
}

TEST_F(MomentsPresenterTest, OpeningTheNotificationsPanelCompletesItsLessonEveryTime) {
    auto g = grid();
    g->notificationsButtonAction(nullptr);
    auto panel = g->notificationsVC;
    ASSERT_TRUE(panel);
    // Pressed again with the panel's content already made. The lesson is marked a second time and
    // the popover shown a second time, but the controller inside stays the same object.
    g->notificationsButtonAction(nullptr);
    EXPECT_EQ(neighbours->count("markNotificationAsComplete 10"), 2);
    EXPECT_EQ(g->notificationsVC, panel) << "the panel's content is made once";
    EXPECT_EQ(neighbours->fauxPopoverShown, 2);
    EXPECT_EQ(neighbours->lastPopoverSize.width, g->view()->bounds().size.width)
        << "a phone's panel is as wide as the screen";
    EXPECT_EQ(neighbours->count("saveAndUpdate"), 0);

    // The idiom changes under a screen that is already showing, and the next press follows it, so
    // the choice between phone and tablet is made at each press.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    g->notificationsButtonAction(nullptr);
    EXPECT_EQ(neighbours->count("markNotificationAsComplete 10"), 3);
    // The two presses on the phone saved nothing and this one on the tablet saves once. The lesson
    // count beside it goes on from 2 to 3.
    EXPECT_EQ(neighbours->count("saveAndUpdate"), 1);
    EXPECT_EQ(neighbours->lastPopoverSize.width, 320);
}

TEST_F(MomentsPresenterTest, TheTabletsNowPlayingPopoverIsReplacedNotDoubled) {
    // Set before the grid is made, so the screen is a tablet's from the start.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    auto g = grid();
    g->showNowPlaying(nullptr);
    pf::UITestDriver::advance(1);
    auto popover = g->nowPlayingPopoverController;
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (pf::Size{490, 390}));
    // Kept for the comparison after the second call. Holding the pointer also keeps the first
    // player alive, so a new controller cannot turn up at the same address and look like the old
    // one.
    auto player = popover->contentViewController();

    // With a connection and media playing, now playing means the cast remote. The first popover is
    // still open at this point, so the second call has to exchange its content and not open
    // another over it.
    neighbours->connected = true;
    neighbours->playingMedia = true;
    g->showNowPlaying(nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(g->nowPlayingPopoverController, popover) << "the open popover is reused";
    EXPECT_NE(popover->contentViewController(), player) << "its content is the cast remote now";
    EXPECT_EQ(popover->contentViewController(), g->chromecastNowPlayingController);
    // Only the first call made the ordinary player; the second took the cast remote and left this
    // count alone.
    EXPECT_EQ(neighbours->nowPlayingMade, 1);
}

TEST_F(MomentsPresenterTest, APhonePresentsNowPlayingAndTheNotificationOpensIt) {
    auto g = grid();
    // Posted and not called directly, which shows that the screen listens for this notification
    // once it is up.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLShowNowPlayingViewNotification);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(g->presentedViewController(), g->nowPlayingViewController);
    // Closes the presented player along with the menus. The screen lets go of the player when the
    // dismissal is over, so the time has to be advanced before the pointer is checked.
    g->hidePopoversModalsAndMenues(true);
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(g->presentedViewController());
    EXPECT_FALSE(g->nowPlayingViewController) << "released once dismissed";
    EXPECT_EQ(neighbours->count("hideActionBarMenuAndHintBar"), 1);
}

TEST_F(MomentsPresenterTest, TheFirstHeaderMakesRoomForTheHintBarWhileFiltersAreSet) {
    showTimeline();
    auto layout = timeline->collectionView->collectionViewLayout();
    // Asks the timeline for the size directly, as the layout would. The value is worked out at
    // each call, so no reload is needed between the checks.
    auto height = [&](long s) {
        return timeline->referenceSizeForHeaderInSection(timeline->collectionView, layout, s)->height;
    };
    EXPECT_EQ(height(0), 42);
    // Setting the string is enough: section 0 goes from 42 to 82, which leaves 40 for the bar,
    // while section 1 stays at 42. Resetting it brings section 0 back to 42.
    proxy->filtersString = "%7B%7D";
    EXPECT_EQ(height(0), 82);
    EXPECT_EQ(height(1), 42);
    proxy->filtersString.reset();
    EXPECT_EQ(height(0), 42);
}

TEST_F(MomentsPresenterTest, ClearingTheFiltersLeavesSelectionModeAndAsksTheDeviceAgain) {
    // Stored before the timeline is shown, because the screen takes up the stored filter as it
    // opens. The assertion on filtersString below depends on this order.
    momentstest::storeMomentsFilter("Album", {"Summer"});
    showTimeline();
    ASSERT_TRUE(proxy->filtersString) << "the stored filter applies";
    ASSERT_TRUE(timeline->filtersHintBar);
    EXPECT_EQ(timeline->filtersHintBar->view()->superview(), timeline->collectionView) << "the bar shows";
    // Enters selection mode, so that the clearing has something to leave.
    timeline->editButtonAction();
    // Drops the requests made while the timeline opened. A checksum request found further down can
    // then only come after the clearing.
    device.clearRequests();
    // The checks up to the activity indicator run with no wait, so all of this happens while the
    // notification is being delivered. Only the new data comes later, and the indicator turns
    // until then.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFiltersViewControllerClearAllNotification);
    EXPECT_FALSE(timeline->isInSelectionMode());
    EXPECT_TRUE(timeline->filterProxy->areFiltersClear());
    EXPECT_FALSE(proxy->filtersString);
    EXPECT_FALSE(timeline->filtersHintBar->view()->superview());
    EXPECT_TRUE(timeline->activityIndicator->isAnimating());
    // The reload begins with the check values. The timeline is settled only after that request is
    // seen, as settling sooner could find nothing under way yet.
    ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentsChecksum.psp").empty(); }));
    settleTimeline();
    EXPECT_EQ(timeline->managedObjectDates.size(), 9u) << "the days without filters";
    // The key carries the filters only while they are set. With them gone it is the serial alone,
    // so the days are again those stored for the whole collection.
    EXPECT_EQ(key(), "SERIAL-1");
}

TEST_F(MomentsPresenterTest, TheGridsOpenFiltersDoesNothingAndItsCloseButtonMoves) {
    auto g = grid();
    // The hint bar's call to open the filters has no effect on the grid. The zero is checked
    // before the timeline is shown, because both screens report to the same neighbours.
    g->didPressOpenFilters();
    EXPECT_EQ(neighbours->count("displayMetadataFilters 5"), 0);
    ASSERT_TRUE(g->filtersHintBar);
    EXPECT_EQ(g->filtersHintBar->closeButtonTrailingConstraint->constant(), -40);

    showTimeline();
    timeline->didPressOpenFilters();
    EXPECT_EQ(neighbours->count("displayMetadataFilters 5"), 1);
    // The timeline sends its analytics event together with the opening, one event for one press.
    EXPECT_EQ(neighbours->count("analytics Operation Type: Open Filter Module from menu"), 1);
}

TEST_F(MomentsPresenterTest, TheSearchOpensOnlyWithMetadataFiltering) {
    auto g = grid();
    // Each way in is tried in one state: the button with filtering off leaves the count at 0, and
    // the direct call with filtering on makes it 1.
    neighbours->metadataFiltering = false;
    g->searchButtonAction(nullptr);
    EXPECT_EQ(neighbours->count("presentAdvancedSearch"), 0);
    neighbours->metadataFiltering = true;
    g->presentSearch(nullptr);
    EXPECT_EQ(neighbours->count("presentAdvancedSearch"), 1);
}

TEST_F(MomentsPresenterTest, PerformNavigationClosesTheModuleBeforeThePresenterNavigates) {
    // Built by hand, since the module must really be presented over another controller for its
    // closing to be seen.
    auto presenter = std::make_shared<FakeMomentsPresenter>();
    pf::UITestDriver::showRoot(presenter);
    timeline = std::make_shared<VLMomentsViewController>();
    timeline->momentsProxy = proxy;
    // The proxy and the presenter are set before the module is presented, so the timeline has both
    // when it first appears.
    timeline->presenterController = presenter;
    nav = std::make_shared<VLMomentsNavigationController>(timeline);
    presenter->presentViewController(nav, false);
    pf::UITestDriver::runUntilIdle();
    settleTimeline();

    // These three calls go through to the presenter at once, with their arguments unchanged, and
    // none of them closes the module.
    timeline->navigateToAggregateItem(pf::Dictionary{{"name", "Summer"}}, pf::Value(3));
    timeline->didSelectItem(pf::Dictionary{{"name", "Beach"}}, pf::Value(2));
    timeline->prepareForSearchDismiss(pf::Value(false));
    EXPECT_EQ(presenter->calls, (std::vector<std::string>{"navigateToAggregateItem Summer 3", "didSelectItem Beach 2",
                                                          "prepareForSearchDismiss NO"}));
    EXPECT_EQ(presenter->presentedViewController(), nav) << "passed on as it is";

    // Unlike the calls above, this one dismisses the module and tells the presenter afterwards.
    // The time is advanced so that the dismissal can end before the fourth call is looked for.
    timeline->performNavigation(pf::Value(4));
    pf::UITestDriver::advance(1);
    ASSERT_EQ(presenter->calls.size(), 4u);
    EXPECT_EQ(presenter->calls[3], "performNavigation 4");
    EXPECT_FALSE(presenter->presentingWhenNavigated) << "the module was gone first";
    EXPECT_FALSE(presenter->presentedViewController());
}

/// The recording neighbours with the real bar, popover, search, cast remote and analytics behind them.
class ActingMomentsNeighbours : public momentstest::RecordingMomentsNeighbours {
public:
    void displayMoreMenu(const std::shared_ptr<VLActionBarProxy>& proxy,
                         const std::shared_ptr<pf::View>& anchor) override {
        // Naming the class picks its own body and avoids a call back into this override. The first
        // line leaves the record that the tests count, the second does the application's work. The
        // two popover methods below do the same.
        RecordingMomentsNeighbours::displayMoreMenu(proxy, anchor);
        VLMomentsAppNeighbours::displayMoreMenu(proxy, anchor);
    }
    void showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay, pf::Point anchor) override {
        RecordingMomentsNeighbours::showFauxPopover(overlay, anchor);
        VLMomentsAppNeighbours::showFauxPopover(overlay, anchor);
    }
    void removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay) override {
        RecordingMomentsNeighbours::removeFauxPopover(overlay);
        VLMomentsAppNeighbours::removeFauxPopover(overlay);
    }
    void presentAdvancedSearch(const std::shared_ptr<pf::ViewController>& from) override {
        // Goes past the recorder to the application's own search. Tests with these neighbours
        // therefore look at the screen that is presented and not at a count.
        VLMomentsAppNeighbours::presentAdvancedSearch(from);
    }
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label) override {
        // Also past the recorder, so the event reaches the tracker, where the test finds it among
        // the sent hits.
        VLMomentsAppNeighbours::sendAnalyticsEvent(category, action, label);
    }
    std::shared_ptr<pf::ViewController> makeCastRemoteController() override {
        return VLMomentsAppNeighbours::makeCastRemoteController();
    }
};

class MomentsPresenterDefaultsTest : public MomentsPresenterTest {
protected:
    // The base sets up first and the acting neighbours replace its own afterwards. Both the member
    // and the application's setting are changed, so the inherited helpers and the screens talk to
    // the same object.
    void SetUp() override {
        MomentsPresenterTest::SetUp();
        acting = std::make_shared<ActingMomentsNeighbours>();
        neighbours = acting;
        VLMomentsSetNeighbours(acting);
        // The tracker is shared by the whole process, so hits left by an earlier test would
        // otherwise be found here.
        pf::Analytics::reset();
    }
    void TearDown() override {
        MomentsPresenterTest::TearDown();
        // Comes after the base has taken its things down, so that events sent during that are
        // dropped as well.
        pf::Analytics::reset();
    }
    // The same object as neighbours, held by its own type.
    std::shared_ptr<ActingMomentsNeighbours> acting;
};

TEST_F(MomentsPresenterDefaultsTest, TheScreenOwnsItsBarAsItsDelegateOnAPhonesSmallDisplay) {
    auto g = grid();
    ASSERT_TRUE(g->actionBarProxy_);
    EXPECT_EQ(g->actionBarProxy(), std::static_pointer_cast<VLActionBarProxyInterface>(g->actionBarProxy_));
    EXPECT_TRUE(g->actionBarProxy_->smallDisplay());
    EXPECT_EQ(g->actionBarProxy_->overlayLayoutType(), 2);
    EXPECT_EQ(g->actionBarProxy_->actionBarProxyDelegate(), std::static_pointer_cast<VLActionBarProxyDelegate>(g));
    // The bar's Edit reaches the screen's own selection mode once the application's class queries tell it a
    // moments screen.
    const auto before = VLControllerQueryServicesProvider::current();
    // The provider is shared by the whole process, so the one found here is kept and put back at
    // the end. Only an EXPECT lies between, which does not leave the test when it fails, so the
    // restoring line is still reached.
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<VLGettingStartedLessonQueries>());
    g->actionBarProxy_->handlePerformActionForType(15, nullptr);
    EXPECT_TRUE(g->isInSelectionMode());
    VLControllerQueryServicesProvider::setCurrent(before);
}

TEST_F(MomentsPresenterDefaultsTest, ThePanelShowsInTheScreensOwnFauxPopoverMadeOnce) {
    auto g = grid();
    // The popover does not exist until the first panel needs it.
    EXPECT_FALSE(g->fauxPopover);
    g->notificationsButtonAction(nullptr);
    auto overlay = g->fauxPopover;
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->superview()) << "shown";
    // The overlay holds a navigation controller, and the panel is the screen on top of it.
    auto hosted = std::dynamic_pointer_cast<pf::NavigationController>(overlay->displayViewController());
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->topViewController(), g->notificationsVC);
    EXPECT_EQ(overlay->menuSize().width, g->view()->bounds().size.width);
    // Called by hand to stand for the screen's leaving. The overlay is taken out of the view tree
    // but not given up, so the next press shows the same object again.
    g->viewWillDisappear(false);
    EXPECT_FALSE(overlay->superview()) << "the screen takes it off when it leaves";
    g->notificationsButtonAction(nullptr);
    EXPECT_EQ(g->fauxPopover, overlay);
}

TEST_F(MomentsPresenterDefaultsTest, TheSearchOpensForMomentsWithItsScreenMadeOnce) {
    auto g = grid();
    g->presentSearch(nullptr);
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(g->searchProxy);
    ASSERT_TRUE(g->advancedSearchScreen);
    // The proxy holds its delegate weakly, while the screen holds the proxy, so the two do not
    // keep each other alive.
    EXPECT_EQ(g->searchProxy->delegate.lock(), std::static_pointer_cast<VLAdvancedSearchDelegate>(g));
    EXPECT_EQ(g->advancedSearchScreen->searchProxy, g->searchProxy);
    auto shown = std::dynamic_pointer_cast<pf::NavigationController>(g->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->topViewController(), g->advancedSearchScreen);
    // These copies keep the first screen and model alive, so the equality below means that they
    // were used again and not that a new object took the old address.
    const auto screen = g->advancedSearchScreen;
    const auto model = g->searchProxy;
    // The first search has to be gone before the second is presented, hence the dismissal and the
    // time given to it.
    g->dismissViewControllerAnimated(false);
    pf::UITestDriver::advance(1);
    g->presentSearch(nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(g->advancedSearchScreen, screen);
    EXPECT_EQ(g->searchProxy, model);
    g->dismissViewControllerAnimated(false);
}

TEST_F(MomentsPresenterDefaultsTest, NowPlayingWhileCastingIsTheCastRemoteAndTheFiltersEventIsSent) {
    auto g = grid();
    // Both values are set before the call, because the choice between the player and the cast
    // remote is made when now playing is shown.
    acting->connected = true;
    acting->playingMedia = true;
    g->showNowPlaying(nullptr);
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(g->chromecastNowPlayingController);
    auto remote = std::dynamic_pointer_cast<pf::NavigationController>(g->chromecastNowPlayingController);
    ASSERT_TRUE(remote) << "the cast remote's storyboard, not a plain screen";
    EXPECT_TRUE(std::dynamic_pointer_cast<VLChromecastPlayingViewController>(remote->topViewController()));
    EXPECT_EQ(g->presentedViewController(), remote);
    // Takes the remote down before the same test goes on to show the timeline.
    g->dismissViewControllerAnimated(false);
    pf::UITestDriver::advance(1);

    showTimeline();
    timeline->presentMetadataFiltersOptions(nullptr);
    bool sent = false;
    // Other events may have been sent by now, so the list is searched for one hit that matches in
    // category, action and label together; once found, the flag stays set.
    for (const auto& hit : pf::Analytics::defaultTracker()->sentHits())
        sent |= hit.category == "Activity" && hit.action == "Operation Type: Open Filter Module from menu" &&
                hit.label == "MetadataFilters";
    EXPECT_TRUE(sent);
}

TEST_F(MomentsPresenterTest, SettingsAndBatteryCloseTheTabletsPanelsFirst) {
    auto g = grid();
    // On a phone the settings open without touching the menus, so the count of closings stays at
    // 0.
    g->presentSettings(nullptr);
    EXPECT_EQ(neighbours->count("displaySettings"), 1);
    EXPECT_EQ(neighbours->count("hideActionBarMenuAndHintBar"), 0);
    // From here the screen answers as a tablet's, and opening the battery status closes the menus
    // once.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    g->presentBatteryStatus(nullptr);
    EXPECT_EQ(neighbours->count("displayEcoModeStatus"), 1);
    EXPECT_EQ(neighbours->count("hideActionBarMenuAndHintBar"), 1);
    g->castButtonAction(nullptr);
    EXPECT_EQ(neighbours->count("showStreamingDeviceList YES"), 1);
}

}  // namespace
