// The phone's browse menu: its rows by connection and device support, the
// categories it opens in its inner container and what the device descriptor
// keeps of them; the services it gives the action bar while the menu is up
// (search, filters, the notifications panel, refresh, the reconnection alert,
// a picked document, the web file manager's link); and its reactions to the
// connection, the device's Wi-Fi, a failed reconnection, cast changes and the
// language. The subsystems around the menu are a recording double.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/moments/VLMomentsOpening.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/moments/VLMomentsViewController.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/app/ScreenSeamDoubles.h"
#include "tests/app/content/ContentHandlerTestSupport.h"

namespace {

// Runs the phone's menu controller against a device, an app delegate and neighbours that the
// fixture installs in process-wide providers and takes out again afterwards. A typical test shows
// the menu in a window, sets the service state, selects a category by its tag, advances the
// simulated time and then looks at the screens in the inner container. Effects outside the menu
// are read from the list of strings that the neighbours record, which tests clear just before the
// step they measure. The connection managers come from another test fixture, held here as a plain
// member whose SetUp and TearDown are called by hand.
struct BrowseManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // A GoogleTest fixture leaves this function pure virtual, so without an empty body the struct
    // could not be created as a member.
    void TestBody() override {}
};

using RecordingBrowseNeighbours = RecordingBrowseMenuNeighbours;

class RecordingConnectivity : public VLConnectivityViewSlot {
public:
    // Counts calls only. A test sets it to 0 right before the change it measures, since loading or
    // showing the menu may update the view too.
    int updates = 0;
    void updateConnectivityState() override { ++updates; }
};

/// The tablet's main screen, answering the photos loader only.
class PhotosOnlyMainScreen : public VLBrowseMenuDelegate {
public:
    std::vector<bool> photosAutoNavigate;
    // Returning true tells the menu that the request was answered, and it then opens no photos
    // screen of its own. The other loaders keep the base class's answer, which sends the menu down
    // the phone path.
    bool loadPhotosCategoryAndAutoNavigate(bool autoNavigate) override {
        photosAutoNavigate.push_back(autoNavigate);
        return true;
    }
};

class BrowseMenuFixture : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        // Called by hand, as the test framework does not know that this member is a fixture.
        managers.SetUp();
        neighbours = std::make_shared<RecordingBrowseNeighbours>();
        // The neighbours, the app delegate and the current device are all in place before the
        // controller is created at the end, so whatever it looks up on the way finds the test's
        // objects.
        VLBrowseMenuNeighboursProvider::setCurrent(neighbours);
        app = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(app);
        device = VLPelloranNetworkItem::create();
        // The moments test expects this serial as the device ID in the timeline's proxy.
        device->serial = "SERIAL-9";
        managers.manager->setCurrentDevice(device);
        // An empty list, not null: a test starts with a device that offers no API until supports()
        // puts another list in place.
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(std::make_shared<VLAPIVersionsManager::APIList>());
        // The name appears in the row "On Test Phone", so the expected titles depend on it.
        pf::Device::currentDevice()->setName("Test Phone");
        VLAlertManager::sharedManager()->discardAllAlerts();
        installPhoneBrowseScreens();
        browse = VLBrowseTableViewControlleriPhone::create();
        browse->setConnectivityView(connectivity);
    }
    void TearDown() override {
        // Two seconds let delayed work and animations finish while the controller and its
        // providers still exist.
        pf::test::advance(2);
        pf::UITestDriver::runUntilIdle();
        // Takes all windows of the application, not just those in the fixture's list. Presented
        // screens are dismissed before the root is cleared, because they are reached through that
        // root.
        for (const auto& window : pf::Application::sharedApplication()->windows()) {
            if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
            window->setRootViewController(nullptr);
        }
        windows.clear();
        // The controller goes before the providers are replaced below, and the run to idle after
        // it lets work already queued finish against the test's own objects.
        browse.reset();
        pf::UITestDriver::runUntilIdle();
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        // The neighbours are replaced by an object that does nothing, while the app delegate above
        // is set to null.
        VLBrowseMenuNeighboursProvider::setCurrent(std::make_shared<NullBrowseMenuNeighbours>());
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLRootScreenFactoryProvider::setCurrent(nullptr);
        // The steps from here on mirror the start of SetUp in reverse: managers, driver, then the
        // base fixture.
        managers.TearDown();
        pf::UITestDriver::reset();
        ContentHandlerTest::TearDown();
    }
    void showMenu() {
        // The menu is the root of a navigation controller in a new window. Keeping the window in
        // the list lets tests reach it later as windows.back().
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(browse)));
        pf::UITestDriver::runUntilIdle();
    }
    void connect(bool on) {
        // The manager takes a number for the state. Running to idle afterwards means the reactions
        // to the change are over when connect() returns.
        managers.manager->setServiceOK(on ? 1 : 0);
        pf::UITestDriver::runUntilIdle();
    }
    // Replaces the whole list on every call, so APIs named in an earlier call are gone. Each pair
    // is a name and the revision the device reports for it.
    static void supports(std::initializer_list<std::pair<const char*, const char*>> apis) {
        auto list = std::make_shared<VLAPIVersionsManager::APIList>();
        for (const auto& [name, revision] : apis)
            list->push_back(VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", name}, {"revisionAPI", revision}}));
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(list);
    }
    /// The menu's rows: their titles per section.
    std::vector<std::vector<std::string>> rows() {
        std::vector<std::vector<std::string>> out;
        auto table = browse->rootTableView();
        // Reloads and then asks the data source for every row, so rows scrolled out of sight are
        // included. Asking is not neutral: it is also the moment when the connect panel is shown
        // or hidden and the table shifted, which the panel test relies on.
        table->reloadData();
        for (long s = 0; s < browse->numberOfSectionsInTableView(table); ++s) {
            out.emplace_back();
            for (long r = 0; r < browse->numberOfRowsInSection(table, s); ++r)
                out.back().push_back(
                    browse->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(r, s))->textLabel()->text());
        }
        return out;
    }
    std::vector<std::shared_ptr<pf::ViewController>> contentScreens() const {
        // Before there is a container the answer is an empty list. The result is a copy taken now,
        // so a test has to ask again after each selection.
        auto container = browse->navigationControllerForScreens();
        return container ? container->viewControllers() : std::vector<std::shared_ptr<pf::ViewController>>{};
    }
    void post(const char* name) {
        // Sent without an object or user info, then run to idle so that the observers' queued work
        // is done on return.
        pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr);
        pf::UITestDriver::runUntilIdle();
    }

    BrowseManagers managers;
    std::shared_ptr<RecordingBrowseNeighbours> neighbours;
    // Created with the fixture, because SetUp hands it to the controller.
    std::shared_ptr<RecordingConnectivity> connectivity = std::make_shared<RecordingConnectivity>();
    std::shared_ptr<VLPelloranAppDelegate> app;
    std::shared_ptr<VLPelloranNetworkItem> device;
    std::shared_ptr<VLBrowseTableViewControlleriPhone> browse;
    std::vector<std::shared_ptr<pf::Window>> windows;
};

// These three empty classes share the fixture and only sort the tests into groups, so one group
// can be run by its name.
class BrowseMenuTest : public BrowseMenuFixture {};
class BrowseMenuServicesTest : public BrowseMenuFixture {};
class BrowseMenuReactionsTest : public BrowseMenuFixture {};

// ---- The menu

TEST_F(BrowseMenuTest, TheMediaRowsFollowWhatTheDeviceSupports) {
    // The SSID is what the device's row shows, here as "On SimDrive".
    managers.manager->setPelloranSSID(std::string("SimDrive"));
    showMenu();
    connect(true);
    struct Case {
        bool moments, recent;
        std::vector<std::string> media;
    };
    // All four combinations of the two features. Moments comes before the fixed rows and Recent
    // after them, so neither changes the order of the other four.
    const std::vector<Case> cases = {
        {false, false, {"Videos", "Photos", "Music", "Documents"}},
        {true, false, {"Moments", "Videos", "Photos", "Music", "Documents"}},
        {false, true, {"Videos", "Photos", "Music", "Documents", "Recent"}},
        {true, true, {"Moments", "Videos", "Photos", "Music", "Documents", "Recent"}},
    };
    for (const auto& c : cases) {
        if (c.moments && c.recent) {
            // Support for moments is given as four calls at revision 2, and recent items as one
            // call at revision 1.
            supports({{"getMomentsSummary", "2"},
                      {"getMomentsSummaryDetails", "2"},
                      {"getMomentDetails", "2"},
                      {"getMomentsChecksum", "2"},
                      {"getRecentItems", "1"}});
        } else if (c.moments) {
            supports({{"getMomentsSummary", "2"},
                      {"getMomentsSummaryDetails", "2"},
                      {"getMomentDetails", "2"},
                      {"getMomentsChecksum", "2"}});
        } else if (c.recent) {
            supports({{"getRecentItems", "1"}});
        } else {
            // The list is not empty here, but what it names adds no row.
            supports({{"ping", "1"}});
        }
        const auto shown = rows();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], c.media) << c.moments << c.recent;
        // The second section holds the places to browse and must stay the same in every case.
        EXPECT_EQ(shown[1], (std::vector<std::string>{"On SimDrive", "On Test Phone"}));
    }
}

TEST_F(BrowseMenuTest, WithoutADeviceOnlyThePhoneIsOfferedAndThePanelShiftsTheTableOnce) {
    showMenu();
    connect(true);
    auto table = browse->rootTableView();
    // A copy of the frame while connected. Both the shifted and the restored frame are measured
    // against it.
    const pf::Rect connected = table->frame();
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_TRUE(browse->connectView()->isHidden());

    connect(false);
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"On Test Phone"}));
    EXPECT_FALSE(browse->connectView()->isHidden());
    const double panel = browse->connectView()->frame().size.height;
    rows();  // asked again: no second shift
    // The top moves down by the panel's height and the table loses the same height, so its bottom
    // edge stays put. With y 0, height 400 and a panel of 60 the table ends at y 60 and height
    // 340; a second shift would give 120 and 280.
    EXPECT_DOUBLE_EQ(table->frame().origin.y, connected.origin.y + panel);
    EXPECT_DOUBLE_EQ(table->frame().size.height, connected.size.height - panel);
    EXPECT_EQ(browse->connectButton()->titleForState(pf::kControlStateNormal), "CONNECT");

    connect(true);
    // Asked twice again, this time connected: the first call may undo the shift, the second must
    // not move the table above its old place.
    rows();
    rows();
    EXPECT_TRUE(browse->connectView()->isHidden());
    EXPECT_EQ(table->frame(), connected);

    // The one row opens the phone's own content.
    connect(false);
    // With no device the phone's row is the first of the first section, so row 0 here is not a
    // media category.
    browse->didSelectRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    auto screens = contentScreens();
    ASSERT_EQ(screens.size(), 1u);
    auto local = std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(screens[0]);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isLocalContent());
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveLocalFolders);
}

TEST_F(BrowseMenuTest, TheCountsShowOnceKnown) {
    showMenu();
    connect(true);
    auto data = VLDataManager::sharedInstance();
    // A count of -1 stands for not known yet and must leave the detail text empty instead of
    // showing the number.
    data->setTotalNumberOfVideos(-1);
    data->setTotalNumberOfMusic(42);
    auto table = browse->rootTableView();
    rows();
    // The device offers no APIs here, so there is no Moments row and section 0 reads Videos,
    // Photos, Music, Documents. Row 0 is therefore videos and row 2 music.
    auto detail = [&](long row) {
        return browse->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0))->detailTextLabel()->text();
    };
    EXPECT_EQ(detail(0), "") << "videos not counted yet";
    EXPECT_EQ(detail(2), "42");
    // The data manager is shared and outlives this test, so the count goes back to unknown. The
    // videos were left at -1 anyway.
    data->setTotalNumberOfMusic(-1);
}

TEST_F(BrowseMenuTest, AManualChoiceClearsTheStoredStackAndAutoNavigationFollowsIt) {
    showMenu();
    connect(true);
    auto folder = VLFolderItem::folderWithName(std::string("A"), std::string("/static/Data/A"));
    // One stored step is enough to tell a kept stack, size 1, from a cleared one.
    device->addNavigationItemToTheStack(folder);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, true);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    // The device remembers the category by number, and the app delegate must hold the same 3 for
    // the documents screen.
    EXPECT_EQ(device->lastAccessedMainScreenType, 3);
    EXPECT_EQ(device->retrieveAllNavigationItemsFromTheStack().size(), 1u) << "auto-navigation keeps the stack";
    auto screens = contentScreens();
    ASSERT_EQ(screens.size(), 1u);
    auto documents = std::dynamic_pointer_cast<VLItemDocumentsViewControlleriPhone>(screens[0]);
    ASSERT_TRUE(documents);
    EXPECT_TRUE(documents->shouldAutoNavigate);
    EXPECT_EQ(app->rootViewIdentifyer, 3);

    // Holding the old container keeps it alive, so the new one cannot turn up at the same address
    // and make the comparison below meaningless.
    auto before = browse->navigationControllerForScreens();
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagPhotos, false);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(device->retrieveAllNavigationItemsFromTheStack().empty()) << "a manual choice clears it";
    EXPECT_NE(browse->navigationControllerForScreens(), before) << "each category in a new container";
    screens = contentScreens();
    ASSERT_EQ(screens.size(), 1u);
    auto photos = std::dynamic_pointer_cast<VLItemPhotosViewControlleriPhone>(screens[0]);
    ASSERT_TRUE(photos);
    EXPECT_FALSE(photos->shouldAutoNavigate);
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActivePhotos);
    EXPECT_FALSE(browse->navigationControllerForScreens()->view()->isHidden());

    // The phone's root screen is the menu, and the delegate's call after a connection reaches it.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(
        VLRootScreenFactoryProvider::current()->makeRootScreen(false)));
    // Links the controller to the app delegate, so that the selection made on the delegate below
    // arrives at this menu.
    app->setBrowseScreen(browse);
    app->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagVideos, true);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    screens = contentScreens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLItemVideosViewControlleriPhone>(screens[0]));
    // Unlinked again, so the delegate does not refer to the controller when TearDown lets go of
    // it.
    app->setBrowseScreen(nullptr);
}

TEST_F(BrowseMenuTest, VideosOnTheSecondNASKindOpensNothingUntilItsCardsWereShown) {
    showMenu();
    // The ping answer makes the manager report isBrisolaDevice(), which is asserted first because
    // the rest means nothing without it.
    managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("6.0.0.0"));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(managers.manager->isBrisolaDevice());
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagVideos, false);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    // The selection was handled and time has passed, yet the container is still empty: the
    // category is held back, not just late.
    EXPECT_TRUE(contentScreens().empty());
    // The shown state lives in the user defaults. Setting it alone, with the same device and the
    // same selection, has to be enough to open the videos.
    pf::UserDefaults::standardUserDefaults()->setBool(true, "com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey");
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagVideos, false);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(contentScreens().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLItemVideosViewControlleriPhone>(contentScreens()[0]));
    // The defaults are shared, so the key is removed and not set to false, which brings back the
    // state before the test.
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey("com.halvorn.pelloran.kVLVLFerrowynGSCardsShownKey");
}

TEST_F(BrowseMenuTest, ATagOutsideTheMenuRecordsItselfEmptiesTheContainerAndOpensNothing) {
    showMenu();
    connect(true);
    // A real screen is opened first, so the pass with tag 8 shows that the container is emptied.
    // The passes with -1 and 99 start from an empty one and show that nothing is added.
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    pf::test::advance(1);
    ASSERT_EQ(contentScreens().size(), 1u);
    for (long tag : {8L, -1L, 99L}) {
        browse->handleSelectionWithTag(tag, false);
        pf::test::advance(1);
        pf::UITestDriver::runUntilIdle();
        EXPECT_TRUE(contentScreens().empty()) << tag;
        // The tag is stored as it came, even when negative or beyond the menu's entries.
        EXPECT_EQ(device->lastAccessedMainScreenType, tag);
    }
}

TEST_F(BrowseMenuTest, MomentsOpenInTheirNavigationOverTheMenuWithANewTimelineEachTime) {
    showMenu();
    connect(true);
    // The timeline asks the device's loopback address, never another.
    const pf::URLPtr base = quillonBaseURL();
    ASSERT_TRUE(base);
    // A search with rfind from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(base->absoluteString().rfind("http://127.0.0.1", 0), 0u) << base->absoluteString();
    // Starts at the newest window's root and follows the chain of presented screens, since the
    // module may be presented by a container and not by the menu itself. Null means that no
    // moments module is open.
    const auto presentedMoments = [&]() -> std::shared_ptr<VLMomentsNavigationController> {
        for (auto shown = windows.back()->rootViewController(); shown; shown = shown->presentedViewController())
            if (auto moments = std::dynamic_pointer_cast<VLMomentsNavigationController>(shown)) return moments;
        return nullptr;
    };
    std::shared_ptr<pf::ViewController> before;
    // The first round ends with the function that closes the module from outside, the second with
    // the timeline's own Back button, so both ways out are covered.
    for (int opening = 0; opening < 2; ++opening) {
        browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagMoments, false);
        pf::UITestDriver::runUntilIdle();
        auto moments = presentedMoments();
        ASSERT_TRUE(moments) << opening;
        ASSERT_EQ(moments->viewControllers().size(), 1u);
        auto timeline = std::dynamic_pointer_cast<VLMomentsViewController>(moments->topViewController());
        ASSERT_TRUE(timeline);
        // The timeline keeps only a weak reference to its presenter, so it has to be locked for
        // the comparison.
        EXPECT_EQ(timeline->presenterController.lock(), browse);
        ASSERT_TRUE(timeline->momentsProxy);
        EXPECT_EQ(timeline->momentsProxy->zrvDeviceUniqueID, "SERIAL-9");
        EXPECT_EQ(timeline->momentsProxy->zrvDeviceBaseURL, base->absoluteString());
        EXPECT_NE(timeline, before) << "the phone makes a new timeline at every opening";
        // Keeps the first timeline alive through the second round, so a new one cannot reuse its
        // address. In the first round this is still null and the comparison above always holds.
        before = timeline;
        EXPECT_TRUE(neighbours->called("event Operation Type: Open Moements Module from menu"));
        // While the module is open the menu's search type is 5, and Back must set it to 0.
        EXPECT_EQ(browse->searchContentType(), 5u);
        if (opening == 0) {
            // The result tells whether a module was there to close, so true also confirms that it
            // was found open.
            EXPECT_TRUE(VLCloseMomentsModule(false));
        } else {
            // The timeline's Back closes the module and clears the menu's search type.
            timeline->backButtonAction(timeline->browseMenuButton);
            EXPECT_EQ(browse->searchContentType(), 0u);
        }
        pf::UITestDriver::runUntilIdle();
        EXPECT_FALSE(presentedMoments());
    }
}

TEST_F(BrowseMenuTest, ASearchNavigationFromMomentsClosesTheModuleBeforeTheMenuOpensItsEntry) {
    showMenu();
    connect(true);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagMoments, false);
    pf::UITestDriver::runUntilIdle();
    // The menu is asked for its presented screen first. If that is not the module, the loop below
    // walks the chain from the window's root until it finds one.
    auto moments = std::dynamic_pointer_cast<VLMomentsNavigationController>(browse->presentedViewController());
    if (!moments)
        for (auto shown = windows.back()->rootViewController(); shown && !moments;
             shown = shown->presentedViewController())
            moments = std::dynamic_pointer_cast<VLMomentsNavigationController>(shown->presentedViewController());
    ASSERT_TRUE(moments);
    auto timeline = std::dynamic_pointer_cast<VLMomentsViewController>(moments->topViewController());
    ASSERT_TRUE(timeline);
    // The module lies over the menu and puts nothing into the inner container, so the one screen
    // found at the end must come from the navigation.
    EXPECT_TRUE(contentScreens().empty());

    // A documents hit (search type 502) from the moments' search: the browse screen is its search delegate.
    timeline->prepareForSearchDismiss(pf::Value(false));
    timeline->performNavigation(pf::Value(502));
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    // The local pointer still keeps the module alive, so being closed shows in its missing
    // presenter and not in a null pointer.
    EXPECT_FALSE(moments->presentingViewController()) << "the module is closed";
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveDocuments);
    EXPECT_EQ(contentScreens().size(), 1u) << "the documents entry opened with automatic navigation";
}

TEST_F(BrowseMenuTest, PhotosOnATabletAlwaysAsksTheMainScreenWithAutoNavigation) {
    auto main = std::make_shared<PhotosOnlyMainScreen>();
    browse->setDelegate(main);
    showMenu();
    connect(true);
    // The flag given is false, yet the main screen must be asked with true. The second call passes
    // true, so both records are equal.
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagPhotos, false);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagPhotos, true);
    EXPECT_EQ(main->photosAutoNavigate, (std::vector<bool>{true, true}));
    EXPECT_TRUE(contentScreens().empty()) << "the main screen answered";
    // A loader it does not answer takes the phone path.
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    // The phone path takes time to put its screen into the container, which is why time is
    // advanced here and not after the photos calls.
    pf::test::advance(1);
    EXPECT_EQ(contentScreens().size(), 1u);
}

TEST_F(BrowseMenuTest, ModalsAreDismissedByForceOrWhenTheyAreNotProtected) {
    showMenu();
    struct Case {
        std::shared_ptr<pf::ViewController> presented;
        bool force;
        bool dismissed;
    };
    // A plain screen goes without force. A navigation controller counts as protected: it stays
    // when force is false and goes only when it is true.
    const std::vector<Case> cases = {
        {std::make_shared<pf::ViewController>(), false, true},
        {pf::NavigationController::create(std::make_shared<pf::ViewController>()), false, false},
        {pf::NavigationController::create(std::make_shared<pf::ViewController>()), true, true},
    };
    for (const auto& c : cases) {
        browse->presentViewController(c.presented, false, nullptr);
        pf::UITestDriver::runUntilIdle();
        ASSERT_EQ(browse->presentedViewController(), c.presented);
        browse->hideModalsAndMenues(c.force);
        pf::UITestDriver::runUntilIdle();
        // Both sides are bools, so a screen that goes when it should stay fails as well as one
        // that stays when it should go.
        EXPECT_EQ(browse->presentedViewController() == nullptr, c.dismissed) << c.force;
        // A protected screen is still up at this point and would block the next case's
        // presentation.
        if (browse->presentedViewController()) browse->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    // A getting-started screen stays.
    auto started = std::make_shared<pf::ViewController>();
    // This is the same kind of plain screen that the first case saw dismissed without force, so
    // the tag 9 on its view is the one thing that keeps it.
    started->view()->setTag(9);
    browse->presentViewController(started, false, nullptr);
    browse->hideModalsAndMenues(false);
    EXPECT_EQ(browse->presentedViewController(), started);
    browse->dismissViewControllerAnimated(false);
}

TEST_F(BrowseMenuTest, ResettingTheLayoutGivesANewEmptyContainer) {
    showMenu();
    connect(true);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    pf::test::advance(1);
    // The old container is held so that it can be compared with the new one and its view checked
    // after the change.
    auto old = browse->navigationControllerForScreens();
    ASSERT_EQ(old->viewControllers().size(), 1u);
    browse->resetNavigationlayout();
    auto now = browse->navigationControllerForScreens();
    ASSERT_TRUE(now);
    EXPECT_NE(now, old);
    EXPECT_TRUE(now->viewControllers().empty());
    EXPECT_TRUE(now->view()->isHidden());
    // The new container's view has to sit in the menu's view although it is hidden, and the old
    // one must have left it. Otherwise each reset would leave another view behind.
    EXPECT_EQ(now->view()->superview(), browse->view());
    EXPECT_FALSE(old->view()->superview());

    // Back to the menu: the container empties and hides, the menu takes the bar again.
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    pf::test::advance(1);
    // Unlike the reset above, this keeps a container in place and only empties and hides it.
    browse->presentBrowseMenu(nullptr);
    EXPECT_TRUE(contentScreens().empty());
    EXPECT_TRUE(browse->navigationControllerForScreens()->view()->isHidden());
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveMenu);
    // The bar's delegate is reached through an interface, so it is cast to a view controller first
    // and then to the menu before it is compared.
    EXPECT_EQ(std::dynamic_pointer_cast<VLBrowseTableViewControlleriPhone>(
                  std::dynamic_pointer_cast<pf::ViewController>(browse->browseActionBarProxy()->proxyDelegate())),
              browse);
}

// ---- Services

TEST_F(BrowseMenuServicesTest, SearchIsAdvancedWhereTheDeviceHasItElseTheSimpleField) {
    showMenu();
    // The type travels with the request, so the advanced search below must be recorded with this
    // 4.
    browse->setSearchContentType(4);
    browse->presentSearch(nullptr);
    // The device offers no APIs yet. The simple field appears in a popover of 320 by 60 points,
    // and the advanced search must not be asked for as well.
    EXPECT_FALSE(neighbours->called("advancedSearch 4"));
    ASSERT_TRUE(browse->fauxPopover());
    EXPECT_EQ(browse->fauxPopover()->displayViewController(), neighbours->search);
    EXPECT_EQ(browse->fauxPopover()->menuSize(), (pf::Size{320, 60}));

    // The same call as before with only the device's list changed, so the choice is made at each
    // opening and not kept.
    supports({{"advancedSearch", "1"}});
    browse->presentSearch(nullptr);
    EXPECT_TRUE(neighbours->called("advancedSearch 4"));
}

TEST_F(BrowseMenuServicesTest, FiltersOpenOnlyForAScreenTypeThatHasThem) {
    showMenu();
    // The neighbours would offer filter type 3 from the start, so the empty list in the first half
    // is due to the menu's screen type alone.
    neighbours->filterType = 3;
    browse->setActiveControllerType(VLBrowseTableViewControlleriPhone::kActiveMenu);
    browse->presentMetadataFiltersOptions(nullptr);
    EXPECT_TRUE(neighbours->calls.empty()) << "type 11: no filters, no event";
    browse->setActiveControllerType(VLBrowseTableViewControlleriPhone::kActiveVideos);
    browse->presentMetadataFiltersOptions(nullptr);
    // The whole list is compared: the event is recorded before the filters open, and showing the
    // menu recorded nothing of its own.
    EXPECT_EQ(neighbours->calls,
              (std::vector<std::string>{"event Operation Type: Open Filter Module from menu", "filters 3"}));
}

TEST_F(BrowseMenuServicesTest, TheNotificationsPanelIsMadeOnceAndReused) {
    showMenu();
    browse->displayNotificationsPanel(nullptr);
    browse->displayNotificationsPanel(nullptr);
    // One screen for two openings. The navigation must still hold a single screen, so the second
    // opening does not push the same one again.
    EXPECT_EQ(neighbours->notificationScreensMade, 1);
    ASSERT_TRUE(browse->panelNavigation());
    EXPECT_EQ(browse->panelNavigation()->viewControllers().size(), 1u);
    // This step belongs to every opening and not to the making of the panel, hence 2 here against
    // 1 above.
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "complete 10"), 2);
}

TEST_F(BrowseMenuServicesTest, ARefreshWaitsForTheModalsAndNeverComesUnderAMoviePlayer) {
    showMenu();
    connect(true);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    auto modal = std::make_shared<pf::ViewController>();
    browse->presentViewController(modal, false, nullptr);
    // From now on the double says that a movie player is showing. The plain screen presented above
    // stands in for it, so the refusal must come from this answer and not from the screen's class.
    neighbours->moviePlayer = true;
    browse->handleRefresh(nullptr);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(browse->presentedViewController(), modal) << "a movie player stays, and no refresh";
    neighbours->moviePlayer = false;
    // The same call with only the player's flag changed. The screen that stayed up before is now
    // dismissed.
    browse->handleRefresh(nullptr);
    pf::test::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(browse->presentedViewController());
}

TEST_F(BrowseMenuServicesTest, TheResetButtonOfTheReconnectionAlertReturnsToTheMenu) {
    showMenu();
    connect(true);
    browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
    pf::test::advance(1);
    // Set to false at the start, so that true further down can come only from the reset button.
    app->setIsReestablishingConnection(false);
    // The button index is the same 0 as below and only the alert's tag differs, so a handler that
    // ignored the tag would fail here.
    browse->reestablishAlertClicked(1061, 0);
    EXPECT_EQ(contentScreens().size(), 1u) << "another alert's tag";
    EXPECT_FALSE(app->isReestablishingConnection());
    // One press does both things: it marks the connection as being re-established and empties the
    // container back to the menu.
    browse->reestablishAlertClicked(VLBrowseTableViewControlleriPhone::kReestablishAlertTag, 0);
    EXPECT_TRUE(app->isReestablishingConnection());
    EXPECT_TRUE(contentScreens().empty());
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveMenu);
}

TEST_F(BrowseMenuServicesTest, APickedDocumentReachesTheImportScreenOnlyWithASafeName) {
    showMenu();
    const std::filesystem::path dir = std::filesystem::path(home_.path()) / "Picked";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before its URL is used.
    std::ofstream(dir / "report.pdf") << "pdf";
    const std::string good = pf::URL::fileURLWithPath((dir / "report.pdf").string())->absoluteString();
    struct Case {
        std::string url;
        bool handed;
    };
    // Just one case passes: a file URL with an ordinary name. The others are a web address, a name
    // of 256 characters, a name with the control character 1 in it, and a path without any name.
    const std::vector<Case> cases = {
        {good, true},
        {"https://127.0.0.1/report.pdf", false},
        {pf::URL::fileURLWithPath((dir / std::string(256, 'x')).string())->absoluteString(), false},
        {pf::URL::fileURLWithPath((dir / "bad\x01name.txt").string())->absoluteString(), false},
        {"file:///", false},
    };
    for (const auto& c : cases) {
        neighbours->calls.clear();
        browse->didPickDocumentAtURL(nullptr, pf::URL::URLWithString(c.url));
        // The picker's callback only queues the work. Nothing may be recorded before the run loop
        // turns, whether the document is then accepted or not.
        EXPECT_TRUE(neighbours->calls.empty()) << "one main-queue turn later";
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(neighbours->called("import " + c.url), c.handed) << c.url;
        // For a refused document the list must be empty altogether, so no other neighbour may hear
        // of it either.
        if (!c.handed) {
            EXPECT_TRUE(neighbours->calls.empty()) << c.url;
        }
    }
    // A cancelled picker hands nothing on.
    neighbours->calls.clear();
    browse->documentPickerWasCancelled(nullptr);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(neighbours->calls.empty());
}

TEST_F(BrowseMenuServicesTest, TheWebFileManagerOpensOnlyAWebLink) {
    showMenu();
    // Refused are three schemes other than http and https, an https link without a host, and an
    // empty string. The missing link below is a case of its own, as an optional without a value is
    // not an empty string.
    for (const std::string link : {"javascript:alert(1)", "file:///etc/passwd", "ftp://127.0.0.1/", "https:///x", ""})
        browse->presentFerrowynLink(link);
    browse->presentFerrowynLink(std::nullopt);
    EXPECT_TRUE(neighbours->calls.empty());
    browse->presentFerrowynLink(std::string("https://127.0.0.1:8443/files"));
    // The scheme is matched without regard to case, and the link is handed on as it was written,
    // capitals included.
    browse->presentFerrowynLink(std::string("HTTP://127.0.0.1/files"));
    EXPECT_EQ(neighbours->calls,
              (std::vector<std::string>{"web https://127.0.0.1:8443/files", "web HTTP://127.0.0.1/files"}));
}

// ---- Reactions

TEST_F(BrowseMenuReactionsTest, TheServiceStateChangesTheMenuOnlyInAWindow) {
    // Asking for the view loads it without showing it, so the controller exists with its view but
    // must leave the connectivity view alone.
    browse->view();  // loaded, in no window
    connectivity->updates = 0;
    connect(true);
    connect(false);
    EXPECT_EQ(connectivity->updates, 0);
    showMenu();
    // Showing the menu may have updated the view, so the count starts again here and the next
    // change must add exactly one.
    connectivity->updates = 0;
    connect(true);
    EXPECT_EQ(connectivity->updates, 1);
    EXPECT_EQ(rows().size(), 2u);
    // No change of state, so no update: the count stays at 1.
    connect(true);
    EXPECT_EQ(connectivity->updates, 1) << "the same value again";
}

TEST_F(BrowseMenuReactionsTest, AnotherDevicesWiFiRaisesItsWarningsAndCards) {
    showMenu();
    auto defaults = pf::UserDefaults::standardUserDefaults();
    struct Case {
        bool secured;
        bool externalFile;
        std::vector<std::string> calls;
        bool autoNavigate;
    };
    // A secured drive takes notice 28 away, an unsecured one raises the warning in its place; the
    // other three removals are the same. Auto-navigation follows the second flag: a file received
    // from outside turns it off.
    const std::vector<Case> cases = {
        {true, false, {"remove 28", "remove 29", "remove 5", "remove 6"}, true},
        {false, true, {"unsecured", "remove 29", "remove 5", "remove 6"}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        neighbours->calls.clear();
        neighbours->secured = c.secured;
        if (c.externalFile) defaults->setBool(true, kVLFileFromExternalSourceReceived);
        // The counter makes a new name on each pass, Drive-1 and then Drive-2, because only a
        // changed SSID sets off the reaction.
        managers.manager->setPelloranSSID("Drive-" + std::to_string(++n));
        pf::UITestDriver::runUntilIdle();
        // The comparison is of the full list, so the order of the calls is fixed as well.
        EXPECT_EQ(neighbours->calls, c.calls);
        EXPECT_EQ(managers.manager->shouldAutoNavigate(), c.autoNavigate);
        // Checked in both cases: the mark is used up by the change of network, so it cannot hold
        // back auto-navigation a second time.
        EXPECT_FALSE(defaults->boolForKey(kVLFileFromExternalSourceReceived));
    }
    // The same SSID again changes nothing.
    neighbours->calls.clear();
    managers.manager->setPelloranSSID("Drive-" + std::to_string(n));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(neighbours->calls.empty());

    // The second NAS kind before its cards were shown: the two cards.
    managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("6.0.0.0"));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(managers.manager->isBrisolaDevice());
    // Cleared after the ping answer, so that only the calls caused by the new SSID count below.
    neighbours->calls.clear();
    managers.manager->setPelloranSSID(std::string("Drive-NAS"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(neighbours->called("webCard"));
    EXPECT_TRUE(neighbours->called("sharedCard"));
    // This device raises the cards, so the removal made for the other drives must not follow and
    // take one away again.
    EXPECT_FALSE(neighbours->called("remove 5"));
}

TEST_F(BrowseMenuReactionsTest, AFailedReconnectionStopsOnlyAStreamedSong) {
    showMenu();
    connect(true);
    const std::filesystem::path song = std::filesystem::path(home_.path()) / "song.mp3";
    // The file has to exist, because the first case expects the song to play on only if its path
    // leads to a real file.
    std::ofstream(song) << "mp3";
    struct Case {
        std::optional<std::string> url;
        bool stopped;
    };
    // The existing file plays on, while the web address and the path that leads nowhere are both
    // stopped. A path without a scheme is therefore not enough to count as local.
    for (const Case& c : {Case{song.string(), false}, Case{std::string("http://127.0.0.1/song.mp3"), true},
                          Case{std::string("/no/such/song.mp3"), true}}) {
        // A category is opened on every pass, since the failed reconnection of the pass before hid
        // the container and the check below needs it visible again.
        browse->handleSelectionWithTag(VLBrowseTableViewControlleriPhone::kTagDocuments, false);
        pf::test::advance(1);
        neighbours->calls.clear();
        neighbours->playing = true;
        neighbours->songURL = c.url;
        // Set to true as during a reconnection, so the false at the end shows that the
        // notification cleared it.
        app->setIsReestablishingConnection(true);
        post(kVLReestablishConnectionFailedNotification);
        EXPECT_EQ(neighbours->called("stopMusic"), c.stopped) << *c.url;
        EXPECT_TRUE(neighbours->called("cancelAutoUploads"));
        EXPECT_TRUE(browse->navigationControllerForScreens()->view()->isHidden()) << "the menu shows again";
        EXPECT_FALSE(app->isReestablishingConnection());
    }
}

TEST_F(BrowseMenuReactionsTest, ACastChangeLeavesTheImageViewerAlone) {
    showMenu();
    // The screen presented is of the same plain kind in both passes. Only the neighbours' answer
    // differs, and it decides whether the screen stays.
    for (bool viewer : {true, false}) {
        neighbours->viewer = viewer;
        auto modal = std::make_shared<pf::ViewController>();
        browse->presentViewController(modal, false, nullptr);
        pf::UITestDriver::runUntilIdle();
        post(kVLStreamingDeviceConnectionChangedNotification);
        EXPECT_EQ(browse->presentedViewController() == modal, viewer);
        // In the viewer's pass the screen is still up and must go before the second pass presents
        // its own.
        if (browse->presentedViewController()) browse->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(BrowseMenuReactionsTest, ALanguageChangeRetitlesTheRows) {
    showMenu();
    auto table = browse->rootTableView();
    table->reloadData();
    pf::UITestDriver::runUntilIdle();
    // Finds the row by its tag and not by its position, which depends on the connection. An empty
    // string means that no visible cell has the tag.
    auto phoneRow = [&] {
        for (const auto& cell : table->visibleCells())
            if (cell->tag() == VLBrowseTableViewControlleriPhone::kTagLocalContent) return cell->textLabel()->text();
        return std::string();
    };
    EXPECT_EQ(phoneRow(), "On Test Phone");
    // The device's name and the button's title are both changed behind the menu's back. The new
    // name and the title CONNECT can then appear only if the notification builds the texts again.
    pf::Device::currentDevice()->setName("Renamed Phone");
    browse->connectButton()->setTitle("", pf::kControlStateNormal);
    post(kVLLanguageChangedNotification);
    EXPECT_EQ(phoneRow(), "On Renamed Phone") << "the rows are made again";
    EXPECT_EQ(browse->connectButton()->titleForState(pf::kControlStateNormal), "CONNECT");
    // The device object is shared by the whole process, so its name is put back.
    pf::Device::currentDevice()->setName("Test Phone");
}

}  // namespace
