// The phone's content-type screens: which group rows of the videos, photos
// and documents screens open which screen, the play-a-video lesson over the
// first video, the slideshow save loop over the simulated device's pages
// (also when a page is refused), and the recently viewed screen's one page.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLOperationServices.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/phone/VLRecentlyViewedViewControlleriPhone.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "tests/app/content/ContentHandlerTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

/// Never fetches: the tests put the items in.
class ScreensStillPages : public VLContentHandler {
public:
    // Answers true but delivers no page, so a screen under test holds just the items the test gave
    // it.
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

class ScreensNeighbours : public NullItemListNeighbours {
public:
    std::vector<long> activeTypes;
    // Keeps the reported types in call order, so a test can read the latest one from the back.
    void setBrowseActiveControllerType(long type) override { activeTypes.push_back(type); }
};

class LessonCentre : public VLNotificationCentreServices {
public:
    std::vector<long> completed;
    // A call with done false leaves no trace, so an entry in the list means the lesson was really
    // marked as completed.
    void markNotificationAsCompleted(long type, bool done) override {
        if (done) completed.push_back(type);
    }
};

// Stands in for the app's screen queries. A test sets root to the controller that counts as
// current, and lesson stays null until the lesson overlay is asked for, which makes it the sign
// that the overlay was shown.
class LessonScreens : public NullControllerQueryServices {
public:
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::ViewController> lesson;
    Controller currentViewController() const override { return root; }
    Controller makePlayAVideoLessonViewController(const pf::Rect&) override {
        lesson = std::make_shared<pf::ViewController>();
        return lesson;
    }
};

class RecordingRedirection : public VLRedirectionHandler {
public:
    std::vector<long> actions;
    // Answering true reports the action as handled, and the recorded number tells which one was
    // asked for.
    bool redirectForNotificationAction(long action, const pf::ObjectPtr&) override {
        actions.push_back(action);
        return true;
    }
};

class ServiceUpConnection : public contenttest::FakeConnection {
public:
    long serviceOK() const override { return 1; }
};

// Builds a tappable group row. The type is set apart from the dictionary, which carries just the
// title, the url and the id; group("g", 61) has the url "/g/g" and content type 61.
std::shared_ptr<VLMediaCategoryItem> group(const std::string& title, unsigned long type) {
    auto item = VLMediaCategoryItem::itemWithDictionary(
        pf::Dictionary{{"title", title}, {"url", "/g/" + title}, {"entityID", title}});
    item->setItemContentType(static_cast<long>(type));
    return item;
}

class ContentScreensTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        // The provider is shared beyond this test, so the recorder goes in before any screen is
        // created and TearDown puts the app's own neighbours back.
        neighbours = std::make_shared<ScreensNeighbours>();
        VLItemListNeighboursProvider::setCurrent(neighbours);
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    // Undoes the shared state in order: the screens go first, then the providers and the handler
    // factory are put back, then pending alerts are dropped and queued work runs out. The driver
    // and the base fixture are reset last, once nothing of the test is left to run.
    void TearDown() override {
        navigation.reset();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLNotificationCentreServicesProvider::setCurrent(nullptr);
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        VLPelloranAppDelegate::setRedirectionHandlerFactory(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    /// `screen` of `type` shown at the root of a navigation stack.
    template <class Screen>
    std::shared_ptr<Screen> shown(unsigned long type, std::shared_ptr<VLBaseItem> reference = nullptr) {
        // Type, list style, reference item and the still handler are all set before the screen is
        // shown, so it appears already configured and fetches through the handler that delivers
        // nothing. Each call replaces the navigation stack, which lets a table of cases start
        // every time with one screen on it.
        auto screen = VLItemBaseViewControlleriPhone::create<Screen>();
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(2);
        screen->setReferenceItem(std::move(reference));
        screen->setFetchContentHandler(std::make_shared<ScreensStillPages>());
        navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
        pf::UITestDriver::showRoot(navigation);
        return screen;
    }
    /// What the tap opened: the pushed screen's content type, 0 for nothing.
    unsigned long opened() const {
        auto top = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(navigation->topViewController());
        // With fewer than two controllers the root itself is on top, and its own type must not be
        // taken for something the tap opened.
        if (!top || navigation->viewControllers().size() < 2) return 0;
        return top->displayProxy()->contentType();
    }
    std::shared_ptr<VLItemBaseViewControlleriPhone> top() const {
        // Null when the top controller is not an item screen, so callers look at opened() first.
        return std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(navigation->topViewController());
    }

    std::shared_ptr<ScreensNeighbours> neighbours;
    std::shared_ptr<pf::NavigationController> navigation;
};

// What opens depends on the type of the screen here, not on the tapped row: the row is of type 61
// in all cases, yet screen 33 opens 40 and screen 34 opens 39.
TEST_F(ContentScreensTest, VideoGroupRowsOpenTheirGroupAndOtherTypesDoNothing) {
    struct Case {
        unsigned long screen;
        unsigned long opens;
        // Kept apart from opens because the two can differ: types 36 and 1 answer true without
        // pushing a screen, while 37 and 38 answer false.
        bool handled;
    } cases[] = {
        {33, 40, true}, {34, 39, true}, {35, 41, true}, {37, 0, false}, {38, 0, false}, {36, 0, true}, {1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto screen = shown<VLItemVideosViewControlleriPhone>(c.screen);
        auto tapped = group("g", 61);
        EXPECT_EQ(screen->handleItemSelection(tapped, std::nullopt, nullptr), c.handled);
        EXPECT_EQ(opened(), c.opens);
        if (c.opens) {
            // The pushed screen has to carry the very object that was tapped, since this compares
            // pointers and not contents.
            EXPECT_EQ(top()->referenceItem(), tapped);
            // The delegate is a weak reference, so it must be locked, and it can match because the
            // local variable still keeps the first screen alive.
            EXPECT_EQ(top()->forwardingDelegate.lock(), screen);
            EXPECT_TRUE(std::dynamic_pointer_cast<VLItemVideosViewControlleriPhone>(top()));
        }
    }
}

// Here the tapped row's type decides: on the same videos screen row 46 opens 34 and row 47 opens
// 33. The last case puts a videos row on the photos screen, where the tap is answered with true
// but nothing opens.
TEST_F(ContentScreensTest, AggregateRowsOpenTheirListWithoutAReferenceItem) {
    struct Case {
        const char* name;
        // A function rather than a finished screen, because shown() replaces the navigation stack.
        // Were all the screens built with the table, the stack would belong to the last one in
        // every case.
        std::function<std::shared_ptr<VLItemBaseViewControlleriPhone>()> make;
        unsigned long row;
        unsigned long opens;
    } cases[] = {
        {"videos years", [&] { return shown<VLItemVideosViewControlleriPhone>(1); }, 46, 34},
        {"videos genres", [&] { return shown<VLItemVideosViewControlleriPhone>(1); }, 47, 33},
        {"videos albums", [&] { return shown<VLItemVideosViewControlleriPhone>(1); }, 48, 35},
        {"home videos", [&] { return shown<VLItemVideosViewControlleriPhone>(1); }, 49, 36},
        {"photo albums", [&] { return shown<VLItemPhotosViewControlleriPhone>(3); }, 54, 31},
        {"slideshows", [&] { return shown<VLItemPhotosViewControlleriPhone>(3); }, 55, 30},
        {"photo days", [&] { return shown<VLItemPhotosViewControlleriPhone>(3); }, 56, 32},
        {"document albums", [&] { return shown<VLItemDocumentsViewControlleriPhone>(4); }, 45, 37},
        {"a video row on the photos screen", [&] { return shown<VLItemPhotosViewControlleriPhone>(3); }, 46, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        EXPECT_TRUE(screen->handleItemSelection(group("all", c.row), std::nullopt, nullptr));
        EXPECT_EQ(opened(), c.opens);
        if (c.opens) {
            // These lists cover a whole collection, so no single group may be attached to them as
            // the reference.
            EXPECT_FALSE(top()->referenceItem());
        }
    }
}

// Group type 10 leads from lists 30, 31 and 32 to 42, 43 and 44, but opens nothing from inside an
// album (43) or from all photos (3). The documents screen depends on the row as well: on type 4 a
// row of type 29 opens 38 and one of type 33 opens nothing.
TEST_F(ContentScreensTest, PhotoAndDocumentGroupsDrillDownOnceAndOnlyFromTheirLists) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<VLItemBaseViewControlleriPhone>()> make;
        unsigned long groupType;
        unsigned long opens;
    } cases[] = {
        {"slideshows", [&] { return shown<VLItemPhotosViewControlleriPhone>(30); }, 10, 42},
        {"albums", [&] { return shown<VLItemPhotosViewControlleriPhone>(31); }, 10, 43},
        {"days", [&] { return shown<VLItemPhotosViewControlleriPhone>(32); }, 10, 44},
        {"inside an album", [&] { return shown<VLItemPhotosViewControlleriPhone>(43, group("album", 10)); }, 10, 0},
        {"all photos", [&] { return shown<VLItemPhotosViewControlleriPhone>(3); }, 10, 0},
        {"document category", [&] { return shown<VLItemDocumentsViewControlleriPhone>(4); }, 29, 38},
        {"document album", [&] { return shown<VLItemDocumentsViewControlleriPhone>(37); }, 37, 38},
        {"other group on documents", [&] { return shown<VLItemDocumentsViewControlleriPhone>(4); }, 33, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        auto tapped = group("g", c.groupType);
        // Unlike on the videos screens, handled and opened go together here: a tap that pushes
        // nothing must answer false.
        EXPECT_EQ(screen->handleItemSelection(tapped, std::nullopt, nullptr), c.opens != 0);
        EXPECT_EQ(opened(), c.opens);
        if (c.opens) {
            EXPECT_EQ(top()->referenceItem(), tapped);
        }
    }
}

TEST_F(ContentScreensTest, EachScreenNamesItsBrowseRowAndItsOwnContent) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<VLItemBaseViewControlleriPhone>()> make;
        // The browse row and the content type are separate numbers. They agree for three of the
        // screens, but the recents screen reports row 8 and has content type 12.
        long row;
        unsigned long type;
    } cases[] = {
        {"documents", [&] { return VLItemBaseViewControlleriPhone::create<VLItemDocumentsViewControlleriPhone>(); }, 4,
         4},
        {"videos", [&] { return VLItemBaseViewControlleriPhone::create<VLItemVideosViewControlleriPhone>(); }, 1, 1},
        {"photos", [&] { return VLItemBaseViewControlleriPhone::create<VLItemPhotosViewControlleriPhone>(); }, 3, 3},
        {"recents", [&] { return VLItemBaseViewControlleriPhone::create<VLRecentlyViewedViewControlleriPhone>(); }, 8,
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created directly and not through shown(), which would overwrite the content type the
        // screen starts with.
        auto screen = c.make();
        EXPECT_EQ(screen->displayProxy()->contentType(), c.type);
        // Replaced before the screen is shown, so that appearing does not start a real fetch.
        screen->setFetchContentHandler(std::make_shared<ScreensStillPages>());
        pf::UITestDriver::showRoot(screen);
        screen->viewWillAppear(false);
        ASSERT_FALSE(neighbours->activeTypes.empty());
        // The recorder is shared by all the cases and keeps growing, so the latest entry is the
        // one that belongs to this screen.
        EXPECT_EQ(neighbours->activeTypes.back(), c.row);
    }
    // Needs a new screen, because the loop gave its screens the still handler in place of their
    // own.
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhotosContentHandler>(
        VLItemBaseViewControlleriPhone::create<VLItemPhotosViewControlleriPhone>()->fetchContentHandler()));
}

// Runs three outcomes through the same call: a first video whose url ends in the demo name gets
// the overlay, another video gets the lesson marked and a redirect, and an empty list gets
// neither.
TEST_F(ContentScreensTest, ThePlayAVideoLessonShowsOverTheDemoVideoElseItIsMarkedDone) {
    auto centre = std::make_shared<LessonCentre>();
    VLNotificationCentreServicesProvider::setCurrent(centre);
    auto screens = std::make_shared<LessonScreens>();
    VLControllerQueryServicesProvider::setCurrent(screens);
    auto redirection = std::make_shared<RecordingRedirection>();
    // The lambda holds the recorder by shared pointer and hands out the same one on each call, so
    // the test sees the actions whichever caller asked for a handler.
    VLPelloranAppDelegate::setRedirectionHandlerFactory([redirection] { return redirection; });
    VLWebServiceConnectionProvider::setCurrent(std::make_shared<ServiceUpConnection>());
    setMossvaleVideoName("Demo.mp4");

    struct Case {
        const char* url;
        bool overlay;
        bool marked;
    } cases[] = {{"/Sample/Demo.mp4", true, true}, {"/Movies/Holiday.mp4", false, true}, {nullptr, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "empty list");
        // The three recorders outlive a case, so they are emptied here; otherwise the mark left by
        // the first case would show up in the next.
        centre->completed.clear();
        redirection->actions.clear();
        screens->lesson.reset();
        auto screen = shown<VLItemVideosViewControlleriPhone>(1);
        // Has to follow shown(), which has just built a new navigation controller, and come before
        // the data is handled, when the current controller may be asked for.
        screens->root = navigation;
        pf::Array items;
        if (c.url)
            items.push_back(pf::Value(
                VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "v"}, {"url", c.url}, {"entityID", "v"}})));
        screen->dataHelper().setDataSource(pf::Value(items));
        // Set by hand to put the screen in the state of waiting to give the lesson. Handling the
        // data must use the flag up in all three cases, the empty list included.
        screen->shouldShowPlayAVideoLesson = true;
        screen->handleDataAfterSucessfulFetch();
        EXPECT_FALSE(screen->shouldShowPlayAVideoLesson);
        EXPECT_EQ(screens->lesson != nullptr, c.overlay);
        // The overlay marks its own lesson done; without it the screen marks it and opens the
        // notifications; an empty list only clears the flag.
        EXPECT_EQ(centre->completed, c.marked ? std::vector<long>{9} : std::vector<long>{});
        // Action 23 is expected in the second case alone, where the lesson is marked but no
        // overlay was made.
        EXPECT_EQ(redirection->actions, c.marked && !c.overlay ? std::vector<long>{23} : std::vector<long>{});
    }
    // TearDown does not restore this name, so the test does. The checks above are all EXPECTs,
    // which do not leave the test early, so a failed one does not skip this line.
    setMossvaleVideoName("");
}

// The save loop is entered by hand on an album list whose reference item is an album and not a
// slideshow, with an empty value for the last fetched items. It must stop by itself: flag cleared,
// and spinner attached to no view.
TEST_F(ContentScreensTest, TheLoopEndsWithoutASlideshowAndLeavesNoSpinner) {
    auto screen = shown<VLItemPhotosViewControlleriPhone>(31, group("album", 10));
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(group("p", 3))}));
    screen->isFetchingForSaving = true;
    screen->handleDataFetchForEditingPlaylistWithLastFetchedItems(pf::Value());
    EXPECT_FALSE(screen->isFetchingForSaving);
    EXPECT_FALSE(screen->activityOverlay()->superview());
}

TEST_F(ContentScreensTest, RecentlyViewedAsksForOnePageOf28AndNeverPages) {
    auto screen = shown<VLRecentlyViewedViewControlleriPhone>(12);
    // The page size must not depend on prefetching. The loop ends with prefetching on, so the
    // refusals to page that follow hold even then.
    for (bool prefetch : {false, true}) {
        screen->prefetchHandler()->setIsPrefetchEnabled(prefetch);
        EXPECT_EQ(screen->pageSize(), 28);
    }
    EXPECT_FALSE(screen->getNextPage());
    EXPECT_FALSE(screen->getPreviousPage());
    // The screen's own content type is 12, while the filter inside it starts on 1.
    EXPECT_EQ(screen->displayProxy()->filteringContentType(), 1u);
    // Asked of a new screen, because the loop above has changed the setting on the first one.
    EXPECT_FALSE(VLItemBaseViewControlleriPhone::create<VLRecentlyViewedViewControlleriPhone>()
                     ->prefetchHandler()
                     ->isPrefetchEnabled());
}

// ---- Against the simulated device

/// The connection and network managers of the connection tests.
struct ScreensManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // GoogleTest leaves this function pure virtual. The empty body lets the fixture be created as
    // a plain member whose SetUp and TearDown are called by hand, without being a test itself.
    void TestBody() override {}
};

/// Records the saves instead of sending them.
class RecordingPlaylistSaves : public VLOperationServices {
public:
    std::vector<pf::Array> photoSaves;
    std::vector<pf::Array> songSaves;
    // One entry per save call, holding the full list of photos sent, so the number of saves and
    // their contents can both be checked.
    void editPhotoPlaylist(const Playlist&, const pf::Array& photos) override { photoSaves.push_back(photos); }
    void editCustomPlaylist(const Playlist&, const pf::Array& songs) override { songSaves.push_back(songs); }
};

class SlideshowSaveTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        contenttest::ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        // The 40 photos are the number the tests count against: a complete save holds these and
        // the picked one, 41 in all.
        device =
            std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::vector<std::string>{"photos=40"});
        ASSERT_TRUE(device->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        // The device has to be running by now, since its address is used here. A good ping result
        // is then handed in directly and the real pings are cancelled, so the connection counts as
        // up without waiting for one.
        managers.manager->updateIP(device->address());
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        saves = std::make_shared<RecordingPlaylistSaves>();
        VLOperationServicesProvider::setCurrent(saves);
        // Comes last, so that requests made while connecting are not mistaken for those of a test.
        device->clearRequests();
    }
    // The screen is released before the services it uses. Open requests are then cancelled and the
    // loop is run until idle while the link factory is still in place; the factory and the
    // managers go after that.
    void TearDown() override {
        screen.reset();
        VLOperationServicesProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        if (device) {
            device->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        pf::UITestDriver::reset();
        contenttest::ContentHandlerTest::TearDown();
    }
    // Runs the main loop in slices of at most half a second until the condition holds, because
    // replies are handled on that loop and a plain sleep would hold them up. The condition is
    // tested before the deadline, so one that already holds returns at once; after 30 seconds the
    // answer is false.
    static bool saveWaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        return true;
    }
    /// The photos of the device shown with their first page in, then edited as the slideshow they are.
    bool openPhotos() {
        // Unlike shown(), this keeps the screen's own fetch handler, so the pages really come from
        // the device.
        screen = VLItemBaseViewControlleriPhone::create<VLItemPhotosViewControlleriPhone>();
        screen->displayProxy()->setFilteringContentType(3);
        screen->loadViewIfNeeded();
        pf::UITestDriver::showRoot(screen);
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        const bool got = saveWaitUntil([&] { return screen->dataHelper().totalNumberOfDataSourceItems() > 0; });
        contenttest::settle(threaded());
        // Set after the first page has arrived, so that page was asked for without a reference
        // item. From here on the screen counts as showing a slideshow of type 42.
        screen->setReferenceItem(group("Trip", 42));
        // Editing keeps its copy of what is loaded; the save reads the rest.
        screen->dataHelper().setEditableDataSource(screen->dataHelper().dataSource());
        // False when no photo came in time; callers assert on it before going on.
        return got;
    }
    static std::size_t alerts() { return VLAlertManager::sharedManager()->alertQueue().size(); }

    std::unique_ptr<pftest::SimDevice> device;
    ScreensManagers managers;
    std::shared_ptr<RecordingPlaylistSaves> saves;
    std::shared_ptr<VLItemPhotosViewControlleriPhone> screen;
};

TEST_F(SlideshowSaveTest, SavingReadsEveryPageThenAppendsThePickedPhotos) {
    ASSERT_TRUE(openPhotos());
    const long first = screen->dataHelper().totalNumberOfDataSourceItems();
    // If the first page held all 40 photos, the save would have nothing left to read and the test
    // would prove nothing.
    ASSERT_LT(first, 40) << "the listing takes more pages";
    auto picked = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"title", "picked"}, {"url", "/p/picked.jpg"}});
    screen->photoItems = {picked};
    // Forgets the requests of the first page, so the count at the end covers the save alone.
    device->clearRequests();
    screen->handleDataEditingWithChanges();
    ASSERT_TRUE(saveWaitUntil([&] { return !saves->photoSaves.empty(); }));
    const pf::Array& saved = saves->photoSaves.front();
    // 40 photos from the device and one picked make 41. A page read twice or left out would change
    // the number.
    ASSERT_EQ(saved.size(), 41u) << "every photo once, then the picked one";
    // The picked photo has to come after those read from the device, so the last entry is the one
    // looked at.
    const pf::Dictionary* last = saved.back().dictionary();
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["url"].stringValue(), "/p/picked.jpg");
    EXPECT_FALSE(screen->isFetchingForSaving);
    EXPECT_GE(device->requests().size(), 2u) << "the pages after the first came from the device";
}

TEST_F(SlideshowSaveTest, ARefusedPageGivesUpTheSaveWithOneAlert) {
    ASSERT_TRUE(openPhotos());
    std::string listing;
    // Finds the listing's endpoint from the requests already made, taking the last one with a
    // count parameter, so the test does not have to spell the endpoint out.
    for (const auto& request : device->requests())
        if (request.param("count")) listing = request.endpoint;
    ASSERT_FALSE(listing.empty());
    // The refusal starts after the first page is in, so the screen opens normally and it is the
    // save's own reading that fails.
    device->refuse(listing, 97, std::nullopt, -1);
    screen->photoItems = {VLPhotoItem::itemWithDictionary(pf::Dictionary{{"title", "x"}, {"url", "/p/x.jpg"}})};
    // Taken as a baseline, since alerts may be queued already; the test is about the one that is
    // added.
    const std::size_t queued = alerts();
    screen->handleDataEditingWithChanges();
    // No save will arrive to wait for, so the end of the loop is read from the flag. The idle run
    // after it gives a late save or a second alert the chance to appear before the checks that
    // there is none.
    ASSERT_TRUE(saveWaitUntil([&] { return !screen->isFetchingForSaving; }));
    pf::test::runUntilIdle();
    EXPECT_TRUE(saves->photoSaves.empty()) << "nothing is saved";
    EXPECT_FALSE(screen->dataHelper().editableDataSource().array()) << "the half-built copy is dropped";
    EXPECT_EQ(alerts(), queued + 1);
    EXPECT_FALSE(screen->activityOverlay()->superview());

    // A later page of the screen does not bring the loop back.
    device->reset();
    screen->refreshView();
    ASSERT_TRUE(saveWaitUntil([&] { return screen->dataHelper().totalNumberOfDataSourceItems() > 0; }));
    contenttest::settle(threaded());
    // With the device answering again and the list settled, a loop that was still alive would have
    // saved by now.
    EXPECT_TRUE(saves->photoSaves.empty());
}

}  // namespace
