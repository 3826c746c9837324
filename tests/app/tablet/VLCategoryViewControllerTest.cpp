// The category screen's creation and life cycle: its helpers with the
// screen as their delegate, the page size, its own or the shared action bar,
// the first appearance's fetch, the app-wide interaction block on the
// manual clock, and release: a popped screen is destroyed and hears nothing.

#include <gtest/gtest.h>

#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using tablettest::TabletTest;

// Follows one screen from creation through appearance, hiding and return to release, watching the
// requests that reach the network double and the state of the shared application. Most tests show
// the screen in a navigation controller, then push or pop to make it disappear and come back.
// Ownership is tested by keeping weak pointers and letting the strong ones go out of scope.
// Several tests change process-wide objects, such as the stored defaults, the net manager's folder
// path and the neighbours provider, and put a value back at their end.
class VLCategoryViewControllerTest : public TabletTest {};

/// Counts the events it hears.
class ListeningScreen : public VLCategoryViewController {
public:
    // Does not call the base class, so a posted event leaves no trace but the count.
    void cacheCleared(const pf::Notification&) override { ++heard; }
    int heard = 0;
};

TEST_F(VLCategoryViewControllerTest, TheScreenOwnsItsHelpersAndIsTheirDelegate) {
    auto screen = VLCategoryViewController::create();
    // The delegates are held under their interface types, so the screen is cast to the same
    // interface before the pointers are compared.
    auto asHandler = std::dynamic_pointer_cast<VLDataDisplayHandler>(screen);
    EXPECT_EQ(screen->displayProxy()->displayProxyDelegate(), asHandler);
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationProxyDelegate(),
              std::dynamic_pointer_cast<VLFileOperationProxyDelegate>(screen));
    ASSERT_TRUE(screen->fetchContentHandler());
    // This flag is what makes the first appearance fetch; the fetch clears it.
    EXPECT_TRUE(screen->datasourceShouldRefresh());
    EXPECT_TRUE(screen->disablePreviousPageFetch());
    EXPECT_FALSE(screen->disableNextPageFecth());
    EXPECT_EQ(screen->firstRowIndex(), 0);
    EXPECT_FALSE(screen->isLocalContent());
    // Without a root screen the screen drives a bar of its own.
    EXPECT_TRUE(screen->hasOwnActionBar());
    EXPECT_EQ(screen->sharedActionBarProxy()->actionBarProxyDelegate(),
              std::dynamic_pointer_cast<VLActionBarProxyDelegate>(screen));
}

TEST_F(VLCategoryViewControllerTest, PagesAreOfTwoHundredTenWithPrefetchAndTwentyEightWithout) {
    auto screen = VLCategoryViewController::create();
    screen->prefetchHandler().setIsPrefetchEnabled(true);
    EXPECT_EQ(screen->pageSize(), 210);
    screen->prefetchHandler().setIsPrefetchEnabled(false);
    EXPECT_EQ(screen->pageSize(), 28);
    // The stored mode is read again when it changes.
    pf::UserDefaults::standardUserDefaults()->setBool(true, kUserDefaultsPrefetchModeKey);
    // Called directly with a notification made by hand. The page size was just forced to 28, so
    // 210 can only come from reading the stored mode again.
    screen->prefetchModeChanged(pf::Notification(kVLPrefetchModeChangedMotification));
    EXPECT_EQ(screen->pageSize(), 210);
    // The standard defaults outlast the screen, so prefetch is switched off again for whatever
    // runs next.
    pf::UserDefaults::standardUserDefaults()->setBool(false, kUserDefaultsPrefetchModeKey);
}

TEST_F(VLCategoryViewControllerTest, TheTableSitsUnderTheScreensOwnBarOrAtTheTopUnderTheSharedOne) {
    auto own = showCategory(1);
    EXPECT_DOUBLE_EQ(own->tableView()->frame().origin.y, 50);
    EXPECT_DOUBLE_EQ(own->dy(), 50);

    auto root = VLMainViewController::create();
    // The root must be current before the next screen is created, since that is when it finds a
    // bar to share. The screen above was made without one and so has its own, 50 points high.
    root->loadViewIfNeeded();
    ASSERT_EQ(VLMainViewController::current(), root);
    auto shared = showCategory(1);
    EXPECT_FALSE(shared->hasOwnActionBar());
    EXPECT_EQ(shared->sharedActionBarProxy(), root->actionBarProxy());
    // The shared bar lies outside this screen's view, so no 50 points are set aside and the table
    // starts at 0.
    EXPECT_DOUBLE_EQ(shared->tableView()->frame().origin.y, 0);
}

TEST_F(VLCategoryViewControllerTest, ANewScreenFetchesOnItsFirstAppearanceOnly) {
    auto screen = showCategory(1);
    ASSERT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(network->last().name, "fetchVideosInRange");
    // Cleared by the first fetch. Were it still set, coming back to the screen would ask the
    // network again.
    EXPECT_FALSE(screen->datasourceShouldRefresh());
    EXPECT_TRUE(screen->isTheFirstPageFetch());
    // Away and back: no second fetch.
    auto nav = screen->navigationController();
    // A plain controller covers the screen without making requests itself, so the call count below
    // speaks for this screen alone.
    nav->pushViewController(pf::ViewController::create(), false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(screen->isVisible());
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(network->calls.size(), 1u);
}

TEST_F(VLCategoryViewControllerTest, EachAppearanceBlocksTouchesForHalfASecond) {
    auto app = pf::Application::sharedApplication();
    auto screen = showCategory(1);
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    pf::UITestDriver::advance(0.4);
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    // Brings the clock to 0.51 seconds, just past the half second; at 0.4 the block was still on.
    pf::UITestDriver::advance(0.11);
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
    // Released during the block: touches still come back.
    auto nav = screen->navigationController();
    auto next = VLCategoryViewController::create();
    nav->pushViewController(next, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    nav->popViewControllerAnimated(false);
    // Drops the test's own reference while the block is running. The block covers the whole
    // application, so its end must not depend on the screen that began it, or touches would stay
    // off for good.
    next.reset();
    // Long enough for both half seconds: the one begun by the released screen and the one begun
    // when the first screen appeared again.
    pf::UITestDriver::advance(0.6);
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
}

TEST_F(VLCategoryViewControllerTest, APoppedScreenIsReleasedAndHearsNothingAfterwards) {
    auto first = showCategory(1);
    auto nav = first->navigationController();
    std::weak_ptr<ListeningScreen> weak;
    {
        auto pushed = VLCategoryViewController::create<ListeningScreen>();
        // The content type has to be known before the push, because appearing already sends the
        // first request.
        pushed->displayProxy()->setContentType(1);
        nav->pushViewController(pushed, false);
        pf::UITestDriver::runUntilIdle();
        // It asked for its first page: its content handler keeps the completion handler.
        ASSERT_TRUE(pushed->fetchContentHandler()->completionBlock());
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheClearNotification);
        // Proves that the screen does listen while shown; without this, silence after the pop
        // would mean nothing.
        EXPECT_EQ(pushed->heard, 1);
        weak = pushed;
        nav->popViewControllerAnimated(false);
        // Runs past the half-second touch block, so a timer still waiting cannot be what keeps the
        // screen alive.
        pf::UITestDriver::advance(1);
    }
    // The local pointer has gone out of scope and the navigation controller has let go, so any
    // owner left would be a helper, an observer or the completion handler.
    EXPECT_TRUE(weak.expired()) << "the popped screen is still alive";
    // Nothing is left to hear it (and nothing crashes).
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheClearNotification);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification);
}

TEST_F(VLCategoryViewControllerTest, AScreenReleasedWithARequestUnderWayIsDestroyed) {
    std::weak_ptr<VLCategoryViewController> weak;
    std::weak_ptr<VLContentHandler> handler;
    {
        auto screen = VLCategoryViewController::create();
        screen->displayProxy()->setContentType(1);
        // This screen is never put in a window, so the test supplies the content handler and
        // starts the fetch itself instead of leaving it to an appearance.
        screen->setFetchContentHandler(makeContentHandlerForContentType(1));
        screen->loadViewIfNeeded();
        ASSERT_TRUE(screen->fetchFirstPage());
        ASSERT_EQ(network->calls.size(), 1u);
        ASSERT_TRUE(screen->fetchContentHandler()->completionBlock()) << "the handler keeps the screen's handler";
        weak = screen;
        handler = screen->fetchContentHandler();
    }
    // The screen owns the content handler, which owns the completion handler. If that in turn held
    // the screen strongly, the three would form a cycle and neither weak pointer would expire.
    EXPECT_TRUE(weak.expired()) << "the completion handler keeps its screen alive";
    EXPECT_TRUE(handler.expired());
    // The answer that comes after reaches nothing.
    network->answer(pf::Value(contenttest::deviceItems(0, 5)), 5);
    EXPECT_TRUE(pump([] { return true; }));
}

TEST_F(VLCategoryViewControllerTest, AMemoryWarningDropsTheViewOfAScreenThatIsNotShown) {
    auto screen = showCategory(1);
    // The same call is made twice in this test, and only visibility differs between them.
    screen->didReceiveMemoryWarning();
    EXPECT_TRUE(screen->isViewLoaded()) << "a visible screen keeps its view";
    auto nav = screen->navigationController();
    nav->pushViewController(pf::ViewController::create(), false);
    pf::UITestDriver::runUntilIdle();
    screen->didReceiveMemoryWarning();
    EXPECT_FALSE(screen->isViewLoaded());
    // The table goes with the view, so code that runs while the screen is hidden may find no
    // table.
    EXPECT_FALSE(screen->tableView());
    // Its observers went with the view and come back with it.
    nav->popViewControllerAnimated(false);
    // Returning to the screen loads a new view, which is why the table is there again.
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(screen->tableView());
    EXPECT_TRUE(screen->isVisible());
}

/// A folder listing of the device under way, or none.
class ListingNeighbours : public NullItemListNeighbours {
public:
    std::optional<std::string> liveFolderContentsCurrentFolder() const override { return listing; }
    // Empty means that no listing is under way, which sends the screen to its one-level-up rule.
    std::optional<std::string> listing;
};

TEST_F(VLCategoryViewControllerTest, ADeviceScreenAppearingSetsTheDevicesFolderPath) {
    auto listing = std::make_shared<ListingNeighbours>();
    VLItemListNeighboursProvider::setCurrent(listing);
    auto net = VLNetManager::sharedInstance();
    // The net manager is shared by the whole process, so its path is kept here and put back after
    // the last case.
    const auto saved = net->pathForCurrentFolderOnZRV;
    struct Case {
        const char* name;
        bool local;
        std::optional<std::string> listing;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    // A path is split at its slashes, and the leading slash yields the empty first part. Without a
    // listing the last part is dropped, so "", Volume1, Movies becomes "", Volume1, while an empty
    // path has nothing to drop. For local content the listing is ignored even when there is one.
    const Case cases[] = {
        {"a listing under way gives its folder", false, "/Volume1/Movies/Old", {"x"}, {"", "Volume1", "Movies", "Old"}},
        {"none goes one level up", false, std::nullopt, {"", "Volume1", "Movies"}, {"", "Volume1"}},
        {"none at the top stays empty", false, std::nullopt, {}, {}},
        {"local content leaves it", true, "/Volume1", {"", "Volume1"}, {"", "Volume1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The provider was given this same object, so changing its field is enough to set up each
        // case.
        listing->listing = c.listing;
        net->pathForCurrentFolderOnZRV = c.before;
        auto screen = VLCategoryViewController::create();
        screen->setIsLocalContent(c.local);
        // Keeps the appearance from fetching, so that only its effect on the folder path is
        // exercised.
        screen->setDatasourceShouldRefresh(false);
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(net->pathForCurrentFolderOnZRV, c.after);
    }
    net->pathForCurrentFolderOnZRV = saved;
    VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
}

}  // namespace
