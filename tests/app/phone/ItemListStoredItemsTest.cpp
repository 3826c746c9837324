// Clearing the stored items before a first page, by content type (with the
// modal exception and the count above 20 on a top-level list), and the rename
// guard that skips the refetch of a folder being renamed without leaving its
// spinner up.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

// Accepts each page request without delivering anything and counts it, so a test sees only whether
// the list asked for a page and whether it cleared the handler's own stored items. Because no page
// ever arrives, a list stays in the state it had right after the request.
class ClearingPages : public VLContentHandler {
public:
    int fetches = 0, ownClears = 0;
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        ++fetches;
        return true;
    }
    void removePersistentItemsSpecificForContentHandler() override { ++ownClears; }
};

class ItemListStoredItemsTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
        // The fetch count is kept outside the screen, so it is zeroed before and after each test.
        // A leftover value above 20 would send the next first page down the path that drops every
        // stored item.
        storeOverallPersistentFetchCount(0);
    }
    void TearDown() override {
        storeOverallPersistentFetchCount(0);
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Queued main-loop work runs here, while the connection manager still exists, so that
        // nothing from this test is left to run in the next one.
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    // Builds a list of the given content type with a fresh counting handler. The pages member
    // follows the latest call, so counts must be read before another list is made. Type and
    // handler are set before the view loads, which lets anything started by loading go to the
    // counting handler.
    std::shared_ptr<VLItemBaseViewControlleriPhone> list(unsigned long type) {
        auto screen = VLItemBaseViewControlleriPhone::create();
        screen->displayProxy()->setContentType(type);
        // Recents and search screens show another type's items (their own type as the filter loops the title).
        if (type == 12 || type == 13) screen->displayProxy()->setFilteringContentType(1);
        pages = std::make_shared<ClearingPages>();
        screen->setFetchContentHandler(pages);
        screen->loadViewIfNeeded();
        return screen;
    }
    std::shared_ptr<ClearingPages> pages;
};

TEST_F(ItemListStoredItemsTest, TheFirstPageClearsTheListingsStoredItemsByContentType) {
    struct Case {
        unsigned long type;
        bool modal;
        bool force;
        int ownClears;
    };
    // Types 7, 8, 12, 13 and 14 clear when not modal. Type 42 shows the modal exception, and type
    // 34 shows the force flag overriding it. Type 1 does not clear in either form, because no
    // purge is due at that point.
    for (const Case c : {Case{7, false, false, 1}, Case{8, false, false, 1}, Case{12, false, false, 1},
                         Case{13, false, false, 1}, Case{14, false, false, 1}, Case{42, true, false, 0},
                         Case{34, true, true, 1}, Case{1, false, false, 0}, Case{1, true, false, 0}}) {
        auto screen = list(c.type);
        auto presenter = std::make_shared<pf::ViewController>();
        auto window = pf::UITestDriver::showRoot(presenter);
        if (c.modal) {
            presenter->presentViewController(screen, false, {});
            pf::UITestDriver::runUntilIdle();
            // Appearing fetched already; count from here.
            pages->fetches = 0;
            pages->ownClears = 0;
        }
        // Checks the setup itself: without a real presentation the modal cases would pass through
        // the non-modal path.
        ASSERT_EQ(screen->isModal(), c.modal);
        screen->forcePersistenceClearWhenModal = c.force;
        screen->fetchFirstPage();
        EXPECT_EQ(pages->ownClears, c.ownClears) << "type " << c.type << (c.modal ? " modal" : "");
        // Clearing and fetching are independent: exactly one page is requested whether or not the
        // items were cleared.
        EXPECT_EQ(pages->fetches, 1);
    }

    // Another type clears its own items only when a purge is due (set by every appearance).
    auto videos = list(1);
    videos->viewWillAppear(false);
    ASSERT_TRUE(videos->dataPurgeRequired());
    videos->fetchFirstPage();
    EXPECT_EQ(pages->ownClears, 1);
    // The fetch uses up the purge flag, so a second first page without another appearance has no
    // purge due.
    EXPECT_FALSE(videos->dataPurgeRequired());
}

TEST_F(ItemListStoredItemsTest, AboveTwentyFetchesATopLevelListDropsEveryStoredItem) {
    auto screen = list(1);
    // 21 is the first value above the limit. The overall drop does not go through the handler's
    // own clear, which is why ownClears stays 0 although the stored items went.
    storeOverallPersistentFetchCount(21);
    screen->fetchFirstPage();
    EXPECT_EQ(overallPersistentFetchCount(), 1) << "reset to 0, then this fetch counted";
    EXPECT_EQ(pages->ownClears, 0);

    storeOverallPersistentFetchCount(20);
    screen->fetchFirstPage();
    EXPECT_EQ(overallPersistentFetchCount(), 21) << "at the limit nothing is dropped";
}

TEST_F(ItemListStoredItemsTest, TheRenameGuardSkipsTheFetchAndHidesItsSpinner) {
    auto device = VLPelloranNetworkItem::create();
    VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(device);
    auto folder = VLFolderItem::itemWithDictionary(itemtest::json(R"({"title":"Trips","url":"/Trips"})"), main());
    auto screen = list(7);
    screen->setReferenceItem(folder);
    screen->viewWillAppear(false);

    // The guard needs both the screen type and the folder's url to match. With the screen type
    // made equal here, the url alone decides the next two fetches.
    device->renameInProgressScreen = device->retreiveLastAccsessedMainScreenType();
    pf::Dictionary renamed;
    renamed.set(kVLBaseItemUrl, "/Other");
    device->renameInProgressItem = renamed;
    // Taken after the appearance, which may have fetched by itself.
    const int before = pages->fetches;
    screen->fetchFirstPage();
    EXPECT_EQ(pages->fetches, before + 1) << "another folder is being renamed";

    renamed.set(kVLBaseItemUrl, "/Trips");
    device->renameInProgressItem = renamed;
    EXPECT_TRUE(screen->avoidFtechItemsIfRenameInProgress());
    screen->fetchFirstPage();
    EXPECT_EQ(pages->fetches, before + 1) << "skipped";
    EXPECT_FALSE(screen->activityOverlay()->superview()) << "no spinner left up";

    // The renamed item still names this folder, so a screen type that no longer matches is enough
    // to lift the guard.
    device->renameInProgressScreen = -1;
    EXPECT_FALSE(screen->avoidFtechItemsIfRenameInProgress());
}

// Each variant uses a list of its own and takes its baseline just before the pull, since making
// the list also replaces the handler whose counts are read.
TEST_F(ItemListStoredItemsTest, PullToRefreshVariants) {
    auto refreshControl = std::make_shared<pf::RefreshControl>();
    // Selection mode: the control only ends refreshing.
    auto selecting = list(7);
    selecting->viewWillAppear(false);
    selecting->sharedOrOwnActionBarProxy()->layoutForState(1);
    int before = pages->fetches;
    selecting->pullToRefresh(refreshControl);
    EXPECT_EQ(pages->fetches, before);
    selecting->sharedOrOwnActionBarProxy()->layoutForState(0);

    // An empty list drops its stored items and refreshes.
    auto empty = list(7);
    empty->viewWillAppear(false);
    before = pages->fetches;
    int clears = pages->ownClears;
    empty->pullToRefresh(refreshControl);
    // The checks ask for more than before, not for an exact number, so the refresh is free to
    // clear or fetch more than once.
    EXPECT_GT(pages->ownClears, clears);
    EXPECT_GT(pages->fetches, before);
    EXPECT_FALSE(empty->wasPullToRefreshPerformed);

    // A list with items keeps them until the page arrives.
    auto filled = list(7);
    filled->viewWillAppear(false);
    pf::Array items{pf::Value(VLFolderItem::itemWithDictionary(itemtest::json(R"({"title":"A"})"), main()))};
    filled->dataHelper().setDataSource(pf::Value(items));
    before = pages->fetches;
    clears = pages->ownClears;
    filled->pullToRefresh(refreshControl);
    EXPECT_EQ(pages->fetches, before + 1);
    EXPECT_EQ(pages->ownClears, clears);
    // The flag stays set because the counting handler never delivers the page that the list is
    // waiting for. That also keeps the old items in place for the next check.
    EXPECT_TRUE(filled->wasPullToRefreshPerformed);
    EXPECT_EQ(filled->dataHelper().dataSource(), pf::Value(items));

    // Under the filters header: a plain refresh.
    auto filtered = list(1);
    filtered->viewWillAppear(false);
    filtered->dataHelper().setDataSource(pf::Value(items));
    // Having the hint bar as the table header is what selects this variant; the list holds the
    // same kind of filled data as the one before.
    filtered->tableView()->setTableHeaderView(filtered->filtersHintBar()->view());
    before = pages->fetches;
    filtered->pullToRefresh(refreshControl);
    EXPECT_EQ(pages->fetches, before + 1);
    EXPECT_FALSE(filtered->wasPullToRefreshPerformed);
    EXPECT_EQ(filtered->dataHelper().totalNumberOfDataSourceItems(), 0) << "a refresh empties the list first";
}

}  // namespace
