// The phone's item list screen itself: its helpers and their order, its own
// or the browse screen's bar, appearing and disappearing against a recording
// content handler, the device service lost, the scan end's delayed refresh,
// unchanged observed values, memory warnings while hidden and visible, the
// auto-navigation steps, and a popped screen that goes away for good.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentHandler.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

// Drives a real item list screen, through the SelectingList subclass, with its surroundings
// replaced: a neighbours object records what the screen asks of the browse screen, and a content
// handler records page requests and answers when a test calls deliver. The fixture installs new
// neighbours before a test and puts the application's own back afterwards, so a test sets their
// fields, makes a list, walks it through the appearance calls and reads the recordings. The
// connection manager is a shared singleton that the tests change to trigger the screen's
// observers. Work the screen puts off is run by draining the UI driver or advancing a manual
// clock.
class ListNeighboursFake : public NullItemListNeighbours {
public:
    std::shared_ptr<VLActionBarProxy> sharedProxy;
    bool proxyActive = false;
    // Requests as text, in the order they came. Appearing adds entries too, so tests clear this
    // just before the action they want to count.
    std::vector<std::string> calls;
    /// What the screen had made when it asked for its dispatcher.
    std::vector<std::string> madeBeforeDispatcher;

    std::shared_ptr<VLActionBarProxy> browseActionBarProxy() const override { return sharedProxy; }
    std::shared_ptr<pf::ViewController> browse;
    std::shared_ptr<pf::ViewController> browseScreen() const override { return browse; }
    void setBrowseSearchContentType(unsigned long type) override {
        calls.push_back("searchContentType " + std::to_string(type));
    }
    void presentBrowseMenu(bool) override { calls.push_back("presentBrowseMenu"); }
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>& delegate) override {
        // The delegate arrives as a void pointer, and static_cast from void adjusts no base
        // offset, so the screen must pass the address of its VLItemBaseViewControlleriPhone
        // object. The checks below then note the helpers that exist at this moment. The names come
        // in the order of the checks, so the list proves which helpers were there, not the order
        // among them.
        auto* screen = static_cast<VLItemBaseViewControlleriPhone*>(delegate.get());
        if (screen->displayProxy()) madeBeforeDispatcher.push_back("display");
        if (screen->fileOperationProxy()) madeBeforeDispatcher.push_back("fileOperation");
        if (screen->operationPerformer()) madeBeforeDispatcher.push_back("performer");
        if (screen->prefetchHandler()) madeBeforeDispatcher.push_back("prefetch");
        if (screen->fetchContentHandler()) madeBeforeDispatcher.push_back("content");
        return std::make_shared<VLItemPlayDispatcher>();
    }
    bool downloadAndPlayProxyRecentlyActive() const override { return proxyActive; }
};

/// Records the pages asked for and the cancellations; a test delivers pages.
class PagesFake : public VLContentHandler {
public:
    std::vector<pf::Range> asked;
    int cancels = 0;
    bool fetchPageWithRange(pf::Range range, long, long, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::shared_ptr<VLBaseItem>&, long) override {
        asked.push_back(range);
        // The fetch stays open until a test delivers a page or the request is cancelled, which
        // lets a test catch the screen in the middle of it.
        fetchingContent_ = true;
        return true;
    }
    void cancelCurrentRequest() override {
        ++cancels;
        // The base class has to run as well: this override does not clear fetchingContent_ itself,
        // and a cancelled handler is expected to report that it no longer fetches.
        VLContentHandler::cancelCurrentRequest();
    }
    // Does not ask whether a request is running or was cancelled, so a test can send a page that
    // comes too late.
    void deliver(const pf::Array& items, unsigned long total) {
        // The copy keeps the block alive while it runs, even if the screen replaces or clears the
        // handler's block during the call.
        auto block = completionBlock_;
        fetchingContent_ = false;
        if (block) block(pf::Value(items), pf::Value(items), pf::Value(), total, nullptr);
    }
};

// Selections are recorded and go no further, so no item is opened. Refreshes are counted and still
// carried out by the real screen.
class SelectingList : public VLItemBaseViewControlleriPhone {
public:
    std::vector<std::shared_ptr<VLBaseItem>> selected;
    int refreshes = 0;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>&,
                             const std::shared_ptr<pf::View>&) override {
        selected.push_back(item);
        return true;
    }
    void refreshView() override {
        ++refreshes;
        VLItemBaseViewControlleriPhone::refreshView();
    }
};

class ItemListCoreTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        neighbours = std::make_shared<ListNeighboursFake>();
        // Must precede the first list, because a screen asks the current neighbours for its play
        // dispatcher while it makes its helpers.
        VLItemListNeighboursProvider::setCurrent(neighbours);
    }
    void TearDown() override {
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Queued turns run while the base fixture's item store still exists; that store is taken
        // down last.
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    /// A list of content type `type` with the recording handler.
    std::shared_ptr<SelectingList> list(unsigned long type = 1) {
        auto screen = VLItemBaseViewControlleriPhone::create<SelectingList>();
        screen->displayProxy()->setContentType(type);
        // `pages` follows the newest list only. A test with two lists that needs the older one's
        // handler must copy the pointer before it calls this again.
        pages = std::make_shared<PagesFake>();
        // In place before the view loads, so the first page request of an appearance goes to the
        // recording handler.
        screen->setFetchContentHandler(pages);
        return screen;
    }
    // No window is involved, so the calls are made by hand in the order the platform makes them.
    // When the view is still loaded, a second call repeats only the two appearance steps.
    static void appear(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen) {
        screen->loadViewIfNeeded();
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
    }
    // Goes through the shared manager, so every living list that observes it hears the change, not
    // just the newest one.
    static void changeScanning(bool on) { VLPelloranConnectionManager::sharedInstance()->setIsScanning(on); }

    std::shared_ptr<ListNeighboursFake> neighbours;
    std::shared_ptr<PagesFake> pages;
};

TEST_F(ItemListCoreTest, HelpersComeInTheirOrderAndTheViewBringsTheRest) {
    auto screen = list();
    // The dispatcher comes after the display proxy, file-operation proxy, performer and prefetch handler,
    // before the content handler.
    EXPECT_EQ(neighbours->madeBeforeDispatcher,
              (std::vector<std::string>{"display", "fileOperation", "performer", "prefetch"}));
    // The screen implements several interfaces, and each base may have its own address, so the
    // screen pointer is cast to the interface before the raw pointers are compared.
    EXPECT_EQ(screen->displayProxy()->displayProxyDelegate().get(), static_cast<VLDataDisplayHandler*>(screen.get()));
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationProxyDelegate().get(),
              static_cast<VLFileOperationProxyDelegate*>(screen.get()));
    EXPECT_EQ(screen->operationPerformer()->delegate().get(), static_cast<VLOperationPerformerDelegate*>(screen.get()));
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_FALSE(screen->sharedOrOwnActionBarProxy()) << "no bar before the view";

    // The content type was set before this load and decides on the filters header: type 1 gets
    // one, type 7 below gets none.
    screen->loadViewIfNeeded();
    ASSERT_TRUE(screen->tableView());
    EXPECT_TRUE(screen->indexView());
    EXPECT_TRUE(screen->indexView()->isHidden()) << "no items: no index";
    EXPECT_TRUE(screen->headerRefreshView() && screen->footerRefreshView());
    EXPECT_TRUE(screen->activityOverlay());
    ASSERT_TRUE(screen->filtersHintBar()) << "videos have a filters header";
    EXPECT_EQ(screen->filtersHintBar()->currentFilterType, 1);
    EXPECT_TRUE(screen->datasourceShouldRefresh());
    EXPECT_EQ(screen->tableView()->dataSource().get(), static_cast<pf::TableViewDataSource*>(screen.get()));

    auto folders = list(7);
    folders->loadViewIfNeeded();
    EXPECT_FALSE(folders->filtersHintBar()) << "only content types 1 to 4";
}

TEST_F(ItemListCoreTest, OwnBarBelowItsTopOrTheBrowseScreensSharedBar) {
    struct Case {
        bool shared;
        bool picking;
        bool owns;
        double tableTop;
    };
    // A list has its own bar when there is no shared one or when it picks slideshow music. Only an
    // own bar outside picking moves the table down, by its height: shared false and picking false
    // give a table top of 50, the other three cases give 0.
    for (const Case c : {Case{false, false, true, 50}, Case{true, false, false, 0}, Case{true, true, true, 0},
                         Case{false, true, true, 0}}) {
        // Set before the list is made and loaded. A loaded list with a bar of its own keeps it
        // when a shared one turns up later, as the test after this one relies on.
        neighbours->sharedProxy = c.shared ? VLActionBarProxy::create() : nullptr;
        auto screen = list();
        screen->setInSlideshowMusicSelection(c.picking);
        screen->loadViewIfNeeded();
        SCOPED_TRACE(std::string(c.shared ? "shared" : "none") + (c.picking ? " picking" : ""));
        EXPECT_EQ(screen->ownsActionBarProxy(), c.owns);
        if (!c.owns) {
            EXPECT_EQ(screen->sharedOrOwnActionBarProxy(), neighbours->sharedProxy);
        }
        EXPECT_EQ(screen->tableView()->frame().origin.y, c.tableTop);
        // Only a bar of its own, not picking, is added to the view.
        const auto& subviews = screen->view()->subviews();
        // The bar is recognised by its frame alone, a subview at the top with a height of 50.
        // While picking, the list owns a bar but does not add it, so owning and showing are
        // checked apart.
        const bool barShown = std::any_of(subviews.begin(), subviews.end(), [](const auto& v) {
            return v->frame().origin.y == 0 && v->frame().size.height == 50;
        });
        EXPECT_EQ(barShown, c.owns && !c.picking);
    }

    // The shared bar keeps the screen that shows; a released list leaves it alone.
    neighbours->sharedProxy = VLActionBarProxy::create();
    auto screen = list();
    appear(screen);
    EXPECT_EQ(neighbours->sharedProxy->actionBarProxyDelegate().get(),
              static_cast<VLActionBarProxyDelegate*>(screen.get()));
    // The shared bar outlives the list, so the list has to give up the delegate role it took on
    // appearing.
    screen->viewWillDisappear(false);
    EXPECT_FALSE(neighbours->sharedProxy->actionBarProxyDelegate());
}

TEST_F(ItemListCoreTest, MenusShowOverTheBrowseScreenWhileItsBarIsTheOneAndPlayingPresentsThere) {
    auto own = list();
    own->loadViewIfNeeded();
    EXPECT_EQ(own->displayWindow(), own->view()) << "a bar of its own: its own view";
    // Both sides are brought to pf::Object pointers so that they can be compared, and a missing
    // presenter becomes null, which does not equal the screen.
    EXPECT_EQ(own->defaultPresentationController().value_or(nullptr), std::dynamic_pointer_cast<pf::Object>(own))
        << "no browse screen: the screen itself";

    // The browse screen comes only now, after `own` has loaded with its own bar. The presenter of
    // `own` follows the browse screen at once, but its menu window stays its own view, because
    // that choice goes by the bar in use.
    neighbours->browse = std::make_shared<pf::ViewController>();
    neighbours->sharedProxy = VLActionBarProxy::create();
    auto shared = list();
    shared->loadViewIfNeeded();
    ASSERT_FALSE(shared->ownsActionBarProxy());
    EXPECT_EQ(shared->displayWindow(), neighbours->browse->view());
    EXPECT_EQ(own->displayWindow(), own->view()) << "the browse screen's bar is not the one it shows";
    EXPECT_EQ(shared->defaultPresentationController().value_or(nullptr),
              std::dynamic_pointer_cast<pf::Object>(neighbours->browse));
    EXPECT_EQ(own->defaultPresentationController().value_or(nullptr),
              std::dynamic_pointer_cast<pf::Object>(neighbours->browse));
}

TEST_F(ItemListCoreTest, AppearingFetchesTheFirstPageAndDisappearingCancelsIt) {
    auto screen = list(3);
    appear(screen);
    EXPECT_TRUE(screen->isVisible());
    ASSERT_EQ(pages->asked.size(), 1u) << "one first page per appearance";
    EXPECT_EQ(pages->asked[0].location, 0u);
    EXPECT_EQ(pages->contentType(), 3u);
    EXPECT_EQ(pages->pageSize(), static_cast<unsigned long>(screen->pageSize()));
    // Searched for instead of compared as a whole, since the appearance may record other calls or
    // repeat this one.
    EXPECT_NE(std::find(neighbours->calls.begin(), neighbours->calls.end(), "searchContentType 3"),
              neighbours->calls.end());
    EXPECT_TRUE(pages->fetchingContent());

    // Compared as a difference, because appearing may already have cancelled something.
    const int cancelsBefore = pages->cancels;
    screen->viewWillDisappear(false);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_GT(pages->cancels, cancelsBefore);
    EXPECT_FALSE(pages->fetchingContent());
    EXPECT_TRUE(screen->datasourceShouldRefresh()) << "the cut-off fetch is redone next time";

    // A page that still comes for the hidden screen is dropped.
    pf::Array items{pf::Value(VLVideoItem::itemWithDictionary(itemtest::json(R"({"title":"A"})"), main()))};
    // The cancelled request gets its answer here after all. The data source has to stay unset, or
    // a cut-off fetch would fill a list that is still marked for a refresh.
    pages->deliver(items, 1);
    EXPECT_TRUE(screen->dataHelper().dataSource().isNone() || screen->dataHelper().dataSource().isNull());

    // Shown again: a new first page; its arrival fills the list.
    appear(screen);
    ASSERT_EQ(pages->asked.size(), 2u);
    pages->deliver(items, 1);
    EXPECT_EQ(screen->dataHelper().dataSource().count(), 1u);
    EXPECT_EQ(screen->dataHelper().allCount(), 1);
}

TEST_F(ItemListCoreTest, LosingTheServiceReturnsToTheMenuUnlessTheProxyWasActive) {
    auto screen = list();
    appear(screen);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    // The observers react to changes, so the service must first be up for the next 0 to count as a
    // loss.
    connection->setServiceOK(1);
    neighbours->calls.clear();

    // Set before the loss, since the screen asks for it when the service goes.
    neighbours->proxyActive = true;
    connection->setServiceOK(0);
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "presentBrowseMenu"), 0)
        << "a recently active proxy keeps the list";

    neighbours->proxyActive = false;
    // Up again, so that the second loss is a change too. The return of the service asks for no
    // menu by itself.
    connection->setServiceOK(1);
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "presentBrowseMenu"), 0);
    const int cancels = pages->cancels;
    connection->setServiceOK(0);
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "presentBrowseMenu"), 1);
    EXPECT_GT(pages->cancels, cancels);
}

TEST_F(ItemListCoreTest, AScanEndRefreshesTwoSecondsLaterAndUnchangedValuesDoNothing) {
    // Declared first and so destroyed last, which keeps the manual clock in force for the whole
    // life of the screens' timers.
    pf::test::ManualClockScope clock;
    auto screen = list();
    appear(screen);
    changeScanning(true);
    // Taken after the scan has started, so that only refreshes caused by its end are counted.
    const int before = screen->refreshes;
    changeScanning(false);
    // Stops just short of the delay: nothing at 1.9 s, and the further 0.1 s reaches 2.0 s and
    // runs the refresh.
    clock.advance(1.9);
    EXPECT_EQ(screen->refreshes, before);
    clock.advance(0.1);
    EXPECT_EQ(screen->refreshes, before + 1);

    // Disappearing cancels a pending one.
    changeScanning(true);
    changeScanning(false);
    screen->viewWillDisappear(false);
    // Well past the 2 s delay, so a refresh that was still pending would have shown up.
    clock.advance(3);
    EXPECT_EQ(screen->refreshes, before + 1);

    // Phone-local content: no refresh at all.
    auto local = list(8);
    appear(local);
    const int shown = local->refreshes;
    changeScanning(true);
    changeScanning(false);
    clock.advance(3);
    EXPECT_EQ(local->refreshes, shown);

    // The same SSID or address again: nothing; a new one: a refresh.
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->setPelloranSSID(std::string("home"));
    // The baseline is taken after the first SSID, so it does not matter whether that one
    // refreshed. Phone-local content skips the scan refresh but still follows a new SSID.
    const int atSsid = local->refreshes;
    connection->setPelloranSSID(std::string("home"));
    EXPECT_EQ(local->refreshes, atSsid);
    connection->setPelloranSSID(std::string("office"));
    EXPECT_EQ(local->refreshes, atSsid + 1);
}

TEST_F(ItemListCoreTest, AMemoryWarningReleasesOnlyAHiddenScreensViewsAndKeepsItsObservations) {
    auto screen = list();
    appear(screen);
    screen->didReceiveMemoryWarning();
    EXPECT_TRUE(screen->isViewLoaded()) << "visible: nothing happens";
    EXPECT_TRUE(screen->tableView());

    screen->viewWillDisappear(false);
    screen->didReceiveMemoryWarning();
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_FALSE(screen->tableView());
    EXPECT_FALSE(screen->indexView());
    EXPECT_FALSE(screen->activityOverlay());

    // The observations of creation still reach the screen.
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->setServiceOK(1);
    neighbours->calls.clear();
    // The screen is hidden and its views are gone, yet it still answers, so its observers must
    // cope with a missing table.
    connection->setServiceOK(0);
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "presentBrowseMenu"), 1);

    // The next appearance rebuilds the view.
    appear(screen);
    EXPECT_TRUE(screen->tableView());
}

TEST_F(ItemListCoreTest, AutoNavigationFollowsTheSavedStack) {
    auto stored = VLVideoItem::itemWithDictionary(
        itemtest::json(R"({"title":"Holidays","url":"/v/holidays","contentType":1})"), main());
    // Saved so that the item is in the store before the first step looks for its URL.
    ASSERT_TRUE(main()->save());
    auto device = VLPelloranNetworkItem::create();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->setCurrentDevice(device);
    // The URL is built from the title: "holidays" gives /v/holidays, exactly the stored item's
    // URL, although the stored title is written with a capital. The asset key is left out, not set
    // to false, for ordinary entries.
    auto entry = [](const std::string& title, long type, bool asset = false) {
        pf::Dictionary d;
        d.set(kVLNavigationItemsClassTypeKey, "VLVideoItem");
        d.set(kVLBaseItemTitle, title);
        d.set(kVLBaseItemUrl, "/v/" + title);
        d.set("contentType", type);
        if (asset) d.set(kVLBaseItemIsLibraryAsset, true);
        return d;
    };
    device->addNavigationItemToTheStack(entry("holidays", 1));
    device->addNavigationItemToTheStack(entry("Holidays", 3));  // found, but of another content type
    device->addNavigationItemToTheStack(entry("Unstored", 1));  // rebuilt from its entry
    device->addNavigationItemToTheStack(entry("Asset", 1, true));

    auto screen = list();
    screen->shouldAutoNavigate = true;
    // One call handles one entry, so four entries take four calls. The selections after the steps
    // number 1, 2, 3 and 3, and the check right after each call shows that nothing is selected
    // before the queue is drained.
    for (int step = 0; step < 4; ++step) {
        screen->attemptToAutoNavigate();
        EXPECT_TRUE(screen->selected.size() <= static_cast<std::size_t>(step)) << "runs on the next turn";
        pf::UITestDriver::runUntilIdle();
    }
    // The index also moves past the skipped asset, otherwise the navigation would stay stuck on
    // it.
    EXPECT_EQ(device->navigationStackIndex, 4);
    ASSERT_EQ(screen->selected.size(), 3u) << "the library asset is skipped";
    // Compares the objects, not their contents: the stored item itself has to be selected, not a
    // copy.
    EXPECT_EQ(screen->selected[0], stored) << "found by its URL";
    EXPECT_NE(screen->selected[1], stored) << "content type 3 wanted: made anew";
    EXPECT_EQ(screen->selected[1]->title(), std::optional<std::string>("Holidays"));
    EXPECT_EQ(screen->selected[2]->title(), std::optional<std::string>("Unstored"));
    // The index is already at the end of the stack, yet the flag still holds. The next attempt,
    // which finds no entry left, drops it.
    EXPECT_TRUE(screen->shouldAutoNavigate);

    // Past the end of the stack the flag drops.
    screen->attemptToAutoNavigate();
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(screen->shouldAutoNavigate);
    EXPECT_EQ(screen->selected.size(), 3u);
}

TEST_F(ItemListCoreTest, APoppedScreenGoesAwayAndHearsNothingAfterwards) {
    auto root = list();
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(root);
    std::weak_ptr<SelectingList> weak;
    std::shared_ptr<PagesFake> itsPages;
    {
        auto pushed = list();
        // `pages` belongs to the pushed list here. The copy lets its handler outlive the screen,
        // so that a late page can be delivered below.
        itsPages = pages;
        navigation->pushViewController(pushed, false);
        appear(pushed);
        // The test's own strong reference ends with this block, so the weak one tells whether
        // anything else still holds the screen.
        weak = pushed;
        pushed->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
    }
    // A queued turn may hold the last reference, so the queue is drained before the check.
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(weak.expired()) << "nothing holds a popped list";

    // Its late page reaches nothing.
    itsPages->deliver(pf::Array{}, 0);
    auto center = pf::NotificationCenter::defaultCenter();
    // An observer left behind by the popped list would be called here after its end. The posts
    // carry neither sender nor user info, so a listener that is still alive has to take them bare.
    for (const char* name :
         {kVLApplicationBecameActiveNotification, kVLRestablishConnectionWithSameDeviceFinishedNotification,
          kVLDocumentBecameAvailableNotification, kVLDocumentNotAvailableNotification,
          kVLDownloadedForSharingFinishedNotification, kVLPrepareForBackgroundNotification,
          kConnectedToADifferentPelloranNotification, kVLDownloadResumedNotification,
          kVLFileOperationGetProgressNotification, kVLFileOperationsFailedNotification,
          kVLFileOperationsFinishedNotification, kVLFileOperationStartedNotification,
          kVLRestoreDefaultActionBarNotification, kVLLanguageChangedNotification, kVLPrefetchModeChangedMotification})
        center->postNotificationName(name, nullptr);
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->setServiceOK(1);
    neighbours->calls.clear();
    connection->setServiceOK(0);
    // Only the root list, still alive, answers.
    EXPECT_EQ(std::count(neighbours->calls.begin(), neighbours->calls.end(), "presentBrowseMenu"), 1);
}

}  // namespace
