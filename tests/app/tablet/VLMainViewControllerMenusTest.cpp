// The tablet root screen's menus and pop-overs: the faux pop-over's anchor
// and size for a view sender, a sender that is no view and a given size;
// the browse menu made once; a press that closes an open pop-over; now
// playing in its three variants and not over the photo viewer; filters and
// search gates; and a picked document reaching the import controller, the
// toast's two texts, and a picked file that is gone never imported.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/actionbar/VLMenuOverlay.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/settings/VLBatteryGaugeViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/Analytics.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using tablettest::TabletTest;

// A bare view controller whose second base marks it as a photo viewer. It has no behaviour of its
// own, so that type is the only thing by which the root screen can tell it from any other
// presented screen.
class MenusPhotoViewer : public pf::ViewController, public VLPhotoViewerScreen {};

/// The neighbours with the screens they make kept, to be looked at.
class MenusNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    // The remote is kept so that the test can check by pointer that this very screen was
    // presented.
    std::shared_ptr<pf::ViewController> makeVideoRemote() override {
        note("makeVideoRemote");
        videoRemote = pf::ViewController::create();
        return videoRemote;
    }
    // Makes a navigation controller around an empty screen and keeps it, so the test can compare
    // it with the one the picked file is handed to.
    std::shared_ptr<pf::ViewController> makeImportController() override {
        note("makeImportController");
        importController = pf::NavigationController::create(pf::ViewController::create());
        return importController;
    }
    // Nothing is imported: the receiver and the URL are only stored. The URL comes as a string, so
    // the test parses it again before comparing paths.
    void handOverPickedFile(const std::shared_ptr<pf::ViewController>& controller, const std::string& url) override {
        note("handOverPickedFile");
        handedTo = controller;
        handedURL = url;
    }
    std::shared_ptr<pf::ViewController> importController;
    std::shared_ptr<pf::ViewController> handedTo;
    std::string handedURL;
};

/// The browse menu, its selections recorded with the root screen's type at the time.
class MenusBrowseMenu : public VLBrowseTableViewControlleriPhone {
public:
    // Doesn't call the base class, so a selection loads no category and the root screen's type
    // stays as it was when the menu was asked. Entry 2 with auto-navigation, chosen while the root
    // screen's type is 11, is recorded as "2 YES at 11".
    void handleSelectionWithTag(long tag, bool autoNavigate) override {
        auto root = VLMainViewController::current();
        // Where there is no current root screen the type is written as -1, and the text still gets
        // recorded.
        selections.push_back(std::to_string(tag) + (autoNavigate ? " YES" : " NO") + " at " +
                             std::to_string(root ? root->activeControllerType() : -1));
    }
    std::vector<std::string> selections;
};

// Adds a recording browse menu. Only the aggregate-hit test uses it; the others keep the menu of
// the base neighbours.
class MenusBrowseNeighbours : public MenusNeighbours {
public:
    std::shared_ptr<pf::ViewController> makeBrowseMenu() override {
        // This override takes over from the recording base, so it has to note the call itself for
        // `count("makeBrowseMenu")` to work.
        note("makeBrowseMenu");
        menu = std::make_shared<MenusBrowseMenu>();
        return menu;
    }
    std::shared_ptr<MenusBrowseMenu> menu;
};

/// The router's answers with the power settings available.
class MenusPowerRouter : public NullScreenRouterServices {
public:
    bool isEconoModeStatusSupported() const override { return true; }
};

class VLMainViewControllerMenusTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        menus = std::make_shared<MenusNeighbours>();
        VLTabletNeighboursProvider::setCurrent(menus);
        // The default tracker is shared by all tests. Without this, hits sent earlier would turn
        // up in `eventActions`, which is compared as a whole list.
        pf::Analytics::defaultTracker()->clearSentHits();
    }
    void TearDown() override {
        pf::test::advance(2);  // animated presentations end before the store goes
        pf::UITestDriver::runUntilIdle();
        // Undoes what `showRoot` set, so the application doesn't go on naming a screen from a
        // finished test as its main one.
        if (auto app = VLAppDelegateProvider::current()) app->setMainViewControllerScreen(nullptr);
        TabletTest::TearDown();
    }
    // Besides showing the root screen, it names it as the application's main screen. The battery
    // gauge test depends on that, since the gauge reaches the pop-overs through the application.
    std::shared_ptr<VLMainViewController> showRoot() {
        auto root = VLMainViewController::create();
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        if (auto app = VLAppDelegateProvider::current()) app->setMainViewControllerScreen(root);
        return root;
    }
    // Gives the actions in the order they were sent and leaves out hits of other types, so a test
    // can compare the complete list.
    std::vector<std::string> eventActions() const {
        std::vector<std::string> out;
        for (const auto& hit : pf::Analytics::defaultTracker()->sentHits()) {
            if (hit.type == pf::AnalyticsHit::Type::Event) out.push_back(hit.action);
        }
        return out;
    }
    std::shared_ptr<MenusNeighbours> menus;
};

TEST_F(VLMainViewControllerMenusTest, TheFauxPopoverHangsUnderAViewSenderAndAtTheTopLeftWithoutOne) {
    auto root = showRoot();
    // Read from the view itself, so the expected heights follow the window and no screen size is
    // assumed.
    const double height = root->view()->bounds().size.height;
    // The anchor worked out from this frame: half the width across, 100 + 20 = 120, and seven
    // tenths of the height down, 10 + 21 = about 31.
    auto button = pf::View::create(pf::Rect{100, 10, 40, 30});
    root->view()->addSubview(button);
    struct Case {
        const char* name;
        pf::ObjectPtr sender;
        pf::Size given;
        pf::Point anchor;
        pf::Size size;
    };
    // Widened from the float on purpose. 0.7f is slightly less than 0.7, and EXPECT_DOUBLE_EQ is
    // strict enough to tell the two apart.
    const double seventenths = static_cast<double>(0.7f);
    // Without a given size the menu is 320 wide and as high as the view, less 40 when a view sends
    // it. A sender that is no view counts like nil: anchor at 0, 0 and the full height. A size
    // whose height is 0 counts as not given, so {320, 0} becomes {320, height - 40}.
    const Case cases[] = {
        {"a view", button, {}, {120, 10 + seventenths * 30}, {320, height - 40}},
        {"nil", nullptr, {}, {0, 0}, {320, height}},
        {"no view", std::make_shared<pf::Object>(), {}, {0, 0}, {320, height}},
        {"a given size", button, {320, 60}, {120, 10 + seventenths * 30}, {320, 60}},
        {"a size with no height", button, {320, 0}, {120, 10 + seventenths * 30}, {320, height - 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [anchor, size] = root->fauxPopoverPlacement(c.sender, c.given);
        EXPECT_DOUBLE_EQ(anchor.x, c.anchor.x);
        EXPECT_DOUBLE_EQ(anchor.y, c.anchor.y);
        EXPECT_DOUBLE_EQ(size.width, c.size.width);
        EXPECT_DOUBLE_EQ(size.height, c.size.height);
    }
    // Shown: the hosted controller fills the menu's size.
    auto hosted = pf::ViewController::create();
    // The empty size lets the placement choose, so the height expected below is the one from the
    // "a view" row.
    root->displayFauxPopoverWithViewController(hosted, button, {});
    ASSERT_TRUE(root->fauxPopover());
    EXPECT_EQ(root->fauxPopover()->displayViewController(), hosted);
    EXPECT_DOUBLE_EQ(root->fauxPopover()->menuSize().height, height - 40);
    EXPECT_DOUBLE_EQ(hosted->view()->frame().size.width, 320);
}

TEST_F(VLMainViewControllerMenusTest, TheBrowseMenuIsMadeOnceAndAPressClosesAnOpenPopover) {
    auto root = showRoot();
    root->presentBrowseMenu(nullptr);
    ASSERT_TRUE(root->browseMenu());
    EXPECT_EQ(root->fauxPopover()->displayViewController(), root->browseMenu());
    const auto& flow = VLAppDelegateProvider::current()->appFlowForGoogleAnalytics();
    EXPECT_NE(std::find(flow.begin(), flow.end(), "Present Menu iPad"), flow.end());
    // Now playing is open; the next press (Browse again) closes it and shows the same menu.
    root->showNowPlaying(nullptr);
    ASSERT_TRUE(root->isAnyPopoverVisible());
    root->presentBrowseMenu(nullptr);
    EXPECT_FALSE(root->isAnyPopoverVisible());
    // Two presses, one menu: the second shows the controller made by the first.
    EXPECT_EQ(menus->count("makeBrowseMenu"), 1);
    EXPECT_EQ(root->fauxPopover()->displayViewController(), root->browseMenu());
    // The notifications panel marks its lesson complete whoever opens it.
    root->presentNotifications(nullptr);
    root->showNotificationsPanel(nullptr);
    // Each of the two ways in marks the lesson, giving 2, while the panel made by the first is
    // used again by the second.
    EXPECT_EQ(menus->count("markNotificationsLessonComplete"), 2);
    EXPECT_EQ(menus->count("makeNotificationsPanel"), 1);
    // The panel is hosted in a navigation controller, not put straight into the pop-over.
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::NavigationController>(root->fauxPopover()->displayViewController()));
}

TEST_F(VLMainViewControllerMenusTest, NowPlayingOpensInItsThreeVariantsAndNeverOverThePhotoViewer) {
    struct Case {
        const char* name;
        bool connected, queue, video;
        const char* made;
        bool popover;
    };
    // The queue and video columns matter only while a cast is connected. With a queue the cast
    // remote opens. Without one, a playing video gets the full-screen remote, and anything else
    // falls back to local now playing.
    const Case cases[] = {
        {"local", false, false, false, "makeLocalNowPlaying", true},
        {"cast with a queue", true, true, false, "makeCastRemote", true},
        {"cast without a queue playing a video", true, false, true, "makeVideoRemote", false},
        {"cast without a queue playing no video", true, false, false, "makeLocalNowPlaying", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The neighbours serve all the rows, so the calls are emptied; a local now playing made in
        // the first row would otherwise satisfy the last.
        menus->calls.clear();
        menus->facts.castConnected = c.connected;
        menus->facts.castHasQueue = c.queue;
        menus->facts.castPlayingVideo = c.video;
        auto root = showRoot();
        root->showNowPlaying(nullptr);
        pf::UITestDriver::runUntilIdle();
        EXPECT_TRUE(menus->called(c.made));
        EXPECT_EQ(root->isAnyPopoverVisible(), c.popover);
        if (c.popover) {
            // Read only in the rows that open a pop-over; the video remote is presented over the
            // root screen and doesn't use this controller.
            const pf::Size size = root->nowPlayingPopoverController()->popoverContentSize();
            EXPECT_DOUBLE_EQ(size.width, 490);
            EXPECT_DOUBLE_EQ(size.height, 390);
            EXPECT_EQ(root->nowPlayingPopoverController()->popoverArrowDirection(), pf::kPopoverArrowDirectionUp);
        } else {
            EXPECT_EQ(root->presentedViewController(), menus->videoRemote) << "the video remote, full screen";
        }
        // One row presents a screen and the others open a pop-over, so both are closed, without
        // animation, before the window goes.
        root->dismissViewControllerAnimated(false);
        root->dismissAllPopovers(false);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
    // Over the photo viewer nothing opens.
    menus->facts = {};
    menus->calls.clear();
    auto root = showRoot();
    auto viewer = std::make_shared<MenusPhotoViewer>();
    root->presentViewController(viewer, false, nullptr);
    pf::UITestDriver::runUntilIdle();
    root->showNowPlaying(nullptr);
    EXPECT_FALSE(root->isAnyPopoverVisible());
    EXPECT_EQ(root->presentedViewController(), viewer);
    EXPECT_FALSE(menus->called("makeLocalNowPlaying"));
}

TEST_F(VLMainViewControllerMenusTest, FiltersAndSearchOpenOnlyWhereTheyApply) {
    auto root = showRoot();
    // Screens that filter nothing (favourites, moments) open no filters.
    for (long type : {VLMainViewController::kActiveFavorites, VLMainViewController::kActiveMoments}) {
        root->setActiveControllerType(type);
        root->presentMetadataFiltersOptions(nullptr);
    }
    EXPECT_FALSE(menus->called("displayMetadataFilters 0"));
    // Opening the filters sends an event, as the videos press below shows, so an empty list means
    // that neither press got as far as opening them.
    EXPECT_TRUE(eventActions().empty());
    root->setActiveControllerType(VLMainViewController::kActiveVideos);
    root->presentMetadataFiltersOptions(nullptr);
    EXPECT_TRUE(menus->called("displayMetadataFilters 1"));
    EXPECT_EQ(eventActions(), (std::vector<std::string>{"Operation Type: Open Filter Module from menu"}));
    // Without the advanced search and without the service, Search only closes menus.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    // Opened first, so that Search has a pop-over to close and its one effect here can be seen.
    root->showNowPlaying(nullptr);
    root->presentSearch(nullptr);
    EXPECT_FALSE(root->isAnyPopoverVisible());
    EXPECT_FALSE(menus->called("makeSimpleSearch"));
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    root->presentSearch(nullptr);
    EXPECT_TRUE(menus->called("makeSimpleSearch"));
    // The simple search comes with a height of its own and so doesn't get the tall default of the
    // other menus.
    EXPECT_DOUBLE_EQ(root->fauxPopover()->menuSize().height, 60);
    // With the advanced search, Search presents its screens over the root screen.
    menus->facts.advancedSearchSupported = true;
    root->setSearchContentType(1);
    root->presentSearch(nullptr);
    auto nav = std::dynamic_pointer_cast<VLNotRotatingNavigationController>(root->presentedViewController());
    ASSERT_TRUE(nav);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers().front(), root->advancedSearchScreen());
    EXPECT_FALSE(root->advancedSearchOnScreen()) << "only once the presentation ends";
    // Lets the presentation finish. The flag is raised at its end, so it was still NO straight
    // after the press.
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(root->advancedSearchOnScreen());
}

TEST_F(VLMainViewControllerMenusTest, APickedFileReachesTheImportControllerAndTheToastShowsItsTwoTexts) {
    auto root = showRoot();
    root->presentOpenFile(nullptr);
    pf::UITestDriver::runUntilIdle();
    auto menu = std::dynamic_pointer_cast<pf::DocumentMenuViewController>(root->presentedViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->documentTypes(), (std::vector<std::string>{"public.data"}));
    EXPECT_EQ(menu->documentPickerMode(), pf::DocumentPickerMode::Import);
    // Choosing the provider first closes this menu and then presents the picker, which is why time
    // has to pass before the picker is looked for.
    ASSERT_TRUE(menu->userPickEntry(pf::DocumentMenuViewController::kDefaultProvider));
    pf::test::advance(1);  // the menu's dismissal
    pf::UITestDriver::runUntilIdle();
    auto picker = std::dynamic_pointer_cast<pf::DocumentPickerViewController>(root->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->modalPresentationStyle(), pf::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(eventActions(), (std::vector<std::string>{"User picked a shared extension via <Open File> PNX option"}));

    const auto file = std::filesystem::path(home_.path()) / "picked.pdf";
    // The stream is a temporary, closed at the end of the statement, so the file is completely
    // written before it is picked. It has to exist on disk: a picked file that is gone isn't
    // imported.
    std::ofstream(file) << "%PDF-1.4";
    ASSERT_TRUE(picker->userPickDocumentAtURL(pf::URL::fileURLWithPath(file.string())));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(menus->importController);
    EXPECT_EQ(menus->handedTo, menus->importController);
    // Parsed back to a path because the hand-over passes the URL as a string, which isn't the same
    // text as the path.
    EXPECT_EQ(pf::URL::URLWithString(menus->handedURL)->path(), file.string());
    EXPECT_EQ(menus->importController->modalPresentationStyle(), pf::ModalPresentationStyle::OverFullScreen);
    // Called directly in place of a choice in the import screen. The recorded call holds the
    // toast's two texts, joined by " / ".
    root->didChooseAFolder();
    EXPECT_TRUE(menus->called("showToast Importing files... / Go to notifications to view progress"));
}

TEST_F(VLMainViewControllerMenusTest, APickedFileThatIsGoneIsNotImported) {
    auto root = showRoot();
    const auto gone = std::filesystem::path(home_.path()) / "gone.pdf";
    // Goes straight to the picker's callback with no picker, for a path at which no file was ever
    // written.
    root->didPickDocumentAtURL(nullptr, pf::URL::fileURLWithPath(gone.string()));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(menus->called("makeImportController"));
    EXPECT_FALSE(menus->called("handOverPickedFile"));
    EXPECT_FALSE(root->presentedViewController()) << "nothing up, nothing moved";
}

TEST_F(VLMainViewControllerMenusTest, TheAdvancedSearchIsMadeOnceAndOpensAgainOnTheShownFolder) {
    auto root = showRoot();
    menus->facts.advancedSearchSupported = true;
    root->setSearchContentType(2);
    root->instantiateAndPresentAdvancedSearch();
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    auto proxy = root->searchProxy();
    auto screen = root->advancedSearchScreen();
    ASSERT_TRUE(proxy && screen);
    EXPECT_EQ(screen->searchProxy, proxy);
    // The proxy holds its delegate weakly, so it doesn't keep the root screen alive. The root
    // screen is cast so that both sides are compared as the same interface.
    EXPECT_EQ(proxy->delegate.lock(), std::dynamic_pointer_cast<VLAdvancedSearchDelegate>(root));
    EXPECT_EQ(proxy->categoryType, VLAdvSearchProxy::searchTypeForContentType(2));
    EXPECT_FALSE(proxy->currentPath) << "no folder shown";
    // The search goes; the next one, from a device folder, keeps both and searches from the folder.
    root->prepareForSearchDismiss(pf::Value(true));
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(root->advancedSearchOnScreen());
    root->loadOnHalvornWirelessCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    auto folders = std::dynamic_pointer_cast<VLCategoryViewController>(
        root->navigationControllerForScreens()->visibleViewController());
    ASSERT_TRUE(folders);
    // The folder is set on the shown screen's file operations, from where the next search takes
    // its starting path.
    folders->fileOperationProxy()->setCurrentFolder(
        VLFolderItem::folderWithName(std::string("Trips"), "/static/Data/Trips"));
    root->setSearchContentType(7);
    root->presentSearch(nullptr);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(root->searchProxy(), proxy);
    EXPECT_EQ(root->advancedSearchScreen(), screen);
    EXPECT_EQ(proxy->categoryType, VLAdvSearchProxy::searchTypeForContentType(7));
    // A missing path shows up as the word "nil" in the failure message, where reading an empty
    // optional would be undefined.
    EXPECT_EQ(proxy->currentPath.value_or("nil"), "/static/Data/Trips");
    EXPECT_TRUE(root->advancedSearchOnScreen());
}

TEST_F(VLMainViewControllerMenusTest, AnAggregateHitRebuildsTheDeviceStackAndNavigatesThroughTheBrowseMenu) {
    auto browse = std::make_shared<MenusBrowseNeighbours>();
    // Replaces the neighbours from the set-up before the root screen is made, so the browse menu
    // it asks for is the recording one.
    VLTabletNeighboursProvider::setCurrent(browse);
    auto root = showRoot();
    const pf::Dictionary album{{"album", "Blue"}, {"artist", "Ann"}, {"UID", "album-7"}, {"noOfSongs", 3}};
    // Reads the device's navigation stack afresh at each call, in the order it is returned. An
    // entry with no dictionary or no text title gives "?", so it still shows in the comparison.
    auto titles = [this] {
        std::vector<std::string> out;
        for (const auto& entry : device->retrieveAllNavigationItemsFromTheStack()) {
            const pf::Value* title = entry.dictionary() ? entry.dictionary()->find("title") : nullptr;
            out.push_back(title && title->isString() ? *title->string() : "?");
        }
        return out;
    };

    // Dismissed to go to the hit: its holder and the hit are stored, the menu reset, then the music entry chosen.
    root->presentBrowseMenu(nullptr);
    ASSERT_TRUE(browse->menu);
    // Put on music first, so that the reset to the plain menu is a change that can be seen.
    browse->menu->setActiveControllerType(VLBrowseTableViewControlleriPhone::kActiveMusic);
    // Raised by hand, since no search is really presented here; otherwise the check two lines down
    // would prove nothing.
    root->setAdvancedSearchOnScreen(true);
    root->prepareForSearchDismiss(pf::Value(true));
    EXPECT_FALSE(root->advancedSearchOnScreen());
    // Only stores the way to the hit: "Albums" as the holder, then "Blue". Nothing is opened until
    // `performNavigation`.
    root->navigateToAggregateItem(album, pf::Value(402));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Albums", "Blue"}));
    EXPECT_EQ(browse->menu->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveMenu) << "menu reset";
    root->performNavigation(pf::Value(402));
    EXPECT_EQ(root->activeControllerType(), VLMainViewController::kActiveAdvancedSearch);
    // The "at 11" shows the order: the root screen takes the advanced search type before it asks
    // the menu. Code 402 chooses entry 2 and, below, 602 chooses entry 6, both with
    // auto-navigation.
    EXPECT_EQ(browse->menu->selections, (std::vector<std::string>{"2 YES at 11"}));
    root->performNavigation(pf::Value(602));
    EXPECT_EQ(browse->menu->selections.back(), "6 YES at 11") << "a folder hit opens device folders";
    EXPECT_EQ(browse->count("makeBrowseMenu"), 1);

    // Chosen from where the user is (the albums list): no holder, and the shown screen walks to the hit itself.
    root->loadMusicCategoryAndAutoNavigate(false);
    pf::UITestDriver::runUntilIdle();
    auto category = std::dynamic_pointer_cast<VLCategoryViewController>(
        root->navigationControllerForScreens()->visibleViewController());
    ASSERT_TRUE(category);
    // Makes the shown screen an albums list, so the hit belongs to the list the user is already in
    // and needs no holder on the stack.
    category->displayProxy()->setContentType(18);
    // The list holds only "Red", so the album opened further down can't have come from the
    // delivered items.
    deliver(*category, tablettest::tabletItems({"Red"}), 1);
    root->prepareForSearchDismiss(pf::Value());
    EXPECT_TRUE(category->backFromAdvancedSearch()) << "nil is not YES";
    root->didSelectItem(album, pf::Value(402));
    // The stack was rebuilt, not added to: the "Albums" and "Blue" from the first part are gone
    // and the hit stands alone.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Blue"}));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    // Cleared by the walk to the hit; left set, the screen would still count as just back from a
    // search.
    EXPECT_FALSE(category->backFromAdvancedSearch());
    auto opened = std::dynamic_pointer_cast<VLCategoryViewController>(
        root->navigationControllerForScreens()->topViewController());
    ASSERT_TRUE(opened);
    // The category stays below, and a new screen on top of it shows the album.
    ASSERT_NE(opened, category) << "the album was opened";
    auto item = std::dynamic_pointer_cast<VLMusicAlbumItem>(opened->referenceItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "Blue");
}

TEST_F(VLMainViewControllerMenusTest, TheBatteryGaugeOpensThePowerSettingsAndClosesThePopoversOnAFailedChange) {
    auto router = std::make_shared<MenusPowerRouter>();
    // Set before the gauge is used, so that the power settings count as available when it opens
    // them.
    VLScreenRouterServicesProvider::setCurrent(router);
    auto root = showRoot();
    auto gauge = VLBatteryGaugeViewController::create();
    gauge->setDelegate(root);
    gauge->goToSettings(nullptr);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    auto presented = root->presentedViewController();
    auto nav = std::dynamic_pointer_cast<pf::NavigationController>(presented);
    // Accepts the settings screen either as the first screen of a navigation controller or
    // presented on its own.
    auto settings = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(
        nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : presented);
    ASSERT_TRUE(settings) << "the settings screen";
    EXPECT_EQ(settings->type(), 8) << "its power section";
    root->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    // A refused ECO change closes now playing through the application's main screen.
    root->showNowPlaying(nullptr);
    ASSERT_TRUE(root->isAnyPopoverVisible());
    // The failure is an error object stored under the fetch error key, and the notification
    // carries nothing else.
    pf::Dictionary failed{{kVLFetchContentErrorKey, pf::Value(pf::ObjectPtr(pf::Error::create("VLTest", 5)))}};
    // The gauge is registered here by the test, so the posted result reaches it although its own
    // view is never shown.
    pf::NotificationCenter::defaultCenter()->addObserver(
        gauge, &VLBatteryGaugeViewController::setEconoModeStatusFinishedNotification,
        kVLSetEconoModeStatusFinishedNotification);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLSetEconoModeStatusFinishedNotification, nullptr,
                                                                  failed);
    // The gauge finds the pop-overs through the application's main screen, which `showRoot` set;
    // without that step now playing would stay open.
    EXPECT_FALSE(root->isAnyPopoverVisible());
    // The router is global too and would otherwise go on reporting the power settings as available
    // in later tests.
    VLScreenRouterServicesProvider::setCurrent(nullptr);
}

}  // namespace
