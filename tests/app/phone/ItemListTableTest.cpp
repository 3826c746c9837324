// The item list's table: rows per section for both list styles, the count
// text (also with more loaded than the total), row heights, editing moves and
// deletes handed on or dropped, and the filters header answers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

// Replaces the endpoints of a tap and of an edit with recorders. The base class still decides
// which endpoint is reached, and the order of entries in actions shows that decision.
class EditedList : public VLItemBaseViewControlleriPhone {
public:
    std::vector<pf::Array> handedOn;
    std::vector<std::string> actions;
    bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>&) override {
        actions.push_back("aggregate");
        return true;
    }
    void showOptionsForDownloadingItem(const std::shared_ptr<VLBaseItem>&, const std::optional<pf::IndexPath>&,
                                       const std::shared_ptr<pf::View>&) override {
        actions.push_back("options");
    }
    bool playItem(const std::shared_ptr<VLBaseItem>&, const std::shared_ptr<pf::View>&) override {
        actions.push_back("play");
        return true;
    }
    void handleDataEditingWithChanges() override {
        // Read at the moment of the call, so the copy shows the edited order. A source that is not
        // an array is recorded as an empty list, which keeps the number of calls right.
        const pf::Array* list = dataHelper().editableDataSource().array();
        handedOn.push_back(list ? *list : pf::Array{});
    }
};

// Reports a single url as being downloaded. An item without a url never matches.
class DownloadingNeighbours : public NullItemListNeighbours {
public:
    std::string downloading;
    bool isDownloadingItemWithURL(const std::optional<std::string>& url) const override {
        return url && *url == downloading;
    }
};

/// Never fetches: the tests put the items in themselves.
class QuietPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

class ItemListTableTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
    }
    void TearDown() override {
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Pending main-loop work is run out before the shared connection manager and the driver
        // are reset, so that it cannot spill into the next test.
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    // Content type, list style and the quiet handler are set before the view loads, so the table
    // is built for the right style and loading cannot bring in items of its own. The default type
    // 7 serves the tests that do not depend on the content type.
    std::shared_ptr<EditedList> list(long style, unsigned long type = 7) {
        auto screen = VLItemBaseViewControlleriPhone::create<EditedList>();
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(style);
        screen->setFetchContentHandler(std::make_shared<QuietPages>());
        screen->loadViewIfNeeded();
        return screen;
    }
    // Makes n distinct videos titled V0, V1 and so on, in the test's main context. They carry no
    // url.
    pf::Array videos(int n) {
        pf::Array items;
        for (int i = 0; i < n; ++i)
            items.push_back(pf::Value(
                VLVideoItem::itemWithDictionary(itemtest::json("{\"title\":\"V" + std::to_string(i) + "\"}"), main())));
        return items;
    }
    static long rows(const std::shared_ptr<EditedList>& screen) {
        // Asks the screen directly, not the table, so the answer needs no reload or layout.
        return screen->numberOfRowsInSection(screen->tableView(), 0);
    }
};

TEST_F(ItemListTableTest, RowsAreTheItemsOverItemsPerRowRoundedUpAndAtLeastOne) {
    struct Case {
        long style;
        int items;
        long rows;
    };
    // Style 2 puts one item in a row and style 1 puts three. Four items in style 1 need 4 / 3
    // rounded up, 2 rows; seven need 3, and nine fill 3 exactly. Zero items still give 1, the row
    // that carries the message for an empty list.
    for (const Case c : {Case{2, 0, 1}, Case{2, 1, 1}, Case{2, 7, 7}, Case{1, 0, 1}, Case{1, 1, 1}, Case{1, 3, 1},
                         Case{1, 4, 2}, Case{1, 7, 3}, Case{1, 9, 3}}) {
        auto screen = list(c.style);
        screen->dataHelper().setDataSource(pf::Value(videos(c.items)));
        EXPECT_EQ(rows(screen), c.rows) << "style " << c.style << ", " << c.items << " items";
    }
}

TEST_F(ItemListTableTest, AnEmptyListShowsOneNoContentsRowSixtyHigh) {
    for (long style : {1L, 2L}) {
        auto screen = list(style);
        // Row 0 exists although there are no items, so the cell and height methods must answer for
        // it without looking up an item.
        auto cell = screen->cellForRowAtIndexPath(screen->tableView(), pf::IndexPath{0, 0});
        ASSERT_TRUE(cell && cell->textLabel());
        EXPECT_EQ(cell->textLabel()->text(), "No contents available");
        EXPECT_EQ(screen->heightForRowAtIndexPath(screen->tableView(), pf::IndexPath{0, 0}), 60.0);
    }
    auto tiles = list(1);
    tiles->dataHelper().setDataSource(pf::Value(videos(2)));
    // Rows of tiles are 148 high once there are items. In style 2 the height is 60 with or without
    // items, so only style 1 shows that the empty case is handled apart.
    EXPECT_EQ(tiles->heightForRowAtIndexPath(tiles->tableView(), pf::IndexPath{0, 0}), 148.0);
    auto rowsList = list(2);
    rowsList->dataHelper().setDataSource(pf::Value(videos(2)));
    EXPECT_EQ(rowsList->heightForRowAtIndexPath(rowsList->tableView(), pf::IndexPath{0, 0}), 60.0);
}

TEST_F(ItemListTableTest, TheCountShowsVisibleNumbersAndNeverATotalBelowTheLoadedItems) {
    auto screen = list(2);
    screen->setStatusCount();
    EXPECT_EQ(screen->displayProxy()->displayCount(), "0 - 0 of 0") << "no visible rows";

    // The count comes from the rows that are visible, so the table needs a frame, a reload and a
    // layout before setStatusCount can find any.
    screen->view()->setFrame(pf::Rect(0, 0, 320, 480));
    screen->tableView()->setFrame(pf::Rect(0, 50, 320, 430));
    screen->dataHelper().setDataSource(pf::Value(videos(30)));
    screen->dataHelper().setAllCount(100);
    screen->reloadData();
    pf::UITestDriver::runUntilIdle();
    screen->tableView()->layoutIfNeeded();
    screen->setStatusCount();
    const std::string shown = screen->displayProxy()->displayCount();
    // Numbers shown start at 1, not at row index 0. The upper number is left open: 430 points hold
    // a little over seven rows of 60, and how a partly visible row counts is not fixed here.
    EXPECT_EQ(shown.rfind("1 - ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" of 100"), std::string::npos) << shown;

    // A total below what is loaded: the loaded number stands as the total.
    screen->dataHelper().setAllCount(10);
    screen->setStatusCount();
    EXPECT_NE(screen->displayProxy()->displayCount().find(" of 30"), std::string::npos)
        << screen->displayProxy()->displayCount();
}

TEST_F(ItemListTableTest, EditingMovesAndDeletesAreHandedOnOrDroppedByTheFlush) {
    auto screen = list(2);
    const pf::Array items = videos(3);
    screen->dataHelper().setDataSource(pf::Value(items));
    EXPECT_EQ(screen->canMoveRowAtIndexPath(screen->tableView(), {0, 0}), false) << "not editing";
    EXPECT_EQ(screen->editingStyleForRowAtIndexPath(screen->tableView(), {0, 0}), pf::TableViewCellEditingStyle::None);

    // Entering editing turns on moving and deleting. The edits that follow go to the editable
    // list, while the shown data source keeps its order.
    screen->setEditing(true, false);
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->canMoveRowAtIndexPath(screen->tableView(), {0, 0}), true);
    EXPECT_EQ(screen->editingStyleForRowAtIndexPath(screen->tableView(), {0, 0}),
              pf::TableViewCellEditingStyle::Delete);
    EXPECT_EQ(screen->titleForDeleteConfirmationButtonForRowAtIndexPath(screen->tableView(), {0, 0}), "Remove");
    // Starting from items 0, 1, 2, the move gives 1, 2, 0. Deleting the first row then leaves 2,
    // 0, and the delete at row 7 is ignored because the list has no such row.
    screen->moveRowAtIndexPath(screen->tableView(), {0, 0}, {0, 2});
    screen->commitEditingStyle(screen->tableView(), pf::TableViewCellEditingStyle::Delete, {0, 0});
    screen->commitEditingStyle(screen->tableView(), pf::TableViewCellEditingStyle::Delete, {0, 7});  // outside
    // Leaving editing this way calls handleDataEditingWithChanges once, with the edited list.
    screen->setEditing(false, false);
    ASSERT_EQ(screen->handedOn.size(), 1u);
    EXPECT_EQ(screen->handedOn[0], (pf::Array{items[2], items[0]})) << "moved 0 to 2, then removed the first";
    EXPECT_EQ(screen->dataHelper().dataSource(), pf::Value(items)) << "the shown list is left to the subclass";

    // One entry: no reorder. Leaving through the flush drops the changes.
    screen->dataHelper().setDataSource(pf::Value(pf::Array{items[0], items[1]}));
    screen->viewWillAppear(false);
    screen->setEditing(true, false);
    screen->commitEditingStyle(screen->tableView(), pf::TableViewCellEditingStyle::Delete, {0, 0});
    EXPECT_EQ(screen->canMoveRowAtIndexPath(screen->tableView(), {0, 0}), false) << "one entry left";
    // The flush ends editing as well, but without the call that hands the edited list on, so
    // handedOn keeps only the entry from the first half.
    screen->flushSelectionsAndReturnToDefault();
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(screen->handedOn.size(), 1u) << "dropped, not handed on";
}

TEST_F(ItemListTableTest, TheFiltersHeaderFlagReachesTheHandlerAndClearingRefetches) {
    auto screen = list(1, 1);
    // Held so the flag can be read from the handler itself, which shows that the screen passes it
    // on.
    auto handler = screen->fetchContentHandler();
    screen->setShouldAddFiltersHeader(true);
    EXPECT_TRUE(handler->contentFilterApplied());
    EXPECT_TRUE(screen->isMetadataFilterApplied()) << "the index strip hides itself";
    // Installed by hand so that there is a header whose removal can be checked after clearing.
    screen->tableView()->setTableHeaderView(screen->filtersHintBar()->view());

    // Clearing takes the flag off the handler, removes the header and marks the data for purge and
    // refresh. The screen was never shown, so the refetch is only noted.
    screen->didPressClearFilters();
    EXPECT_FALSE(handler->contentFilterApplied());
    EXPECT_FALSE(screen->isMetadataFilterApplied());
    EXPECT_FALSE(screen->tableView()->tableHeaderView());
    EXPECT_TRUE(screen->dataPurgeRequired());
    EXPECT_TRUE(screen->datasourceShouldRefresh()) << "hidden: refetched when shown";
}

TEST_F(ItemListTableTest, ATapActsByTheBarState) {
    auto neighbours = std::make_shared<DownloadingNeighbours>();
    neighbours->downloading = "/v/busy";
    VLItemListNeighboursProvider::setCurrent(neighbours);
    auto screen = list(2);
    auto bar = screen->sharedOrOwnActionBarProxy();
    auto video = VLVideoItem::itemWithDictionary(itemtest::json(R"({"title":"V","url":"/v/free"})"), main());
    auto busy = VLVideoItem::itemWithDictionary(itemtest::json(R"({"title":"B","url":"/v/busy"})"), main());
    auto aggregate = VLMediaCategoryItem::itemWithDictionary(itemtest::json(R"({"title":"Genres"})"), main());
    aggregate->setItemContentType(45);
    // The tap is routed by content type, so this confirms the item really reports the type set on
    // it before the routing is tested.
    ASSERT_EQ(aggregate->contentType(), 45u);

    // State 0: play, options for a downloading item, aggregates to their handler.
    EXPECT_TRUE(screen->handleItemSelection(nullptr, std::nullopt, nullptr)) << "no item: dealt with";
    EXPECT_TRUE(screen->handleItemSelection(video, std::nullopt, nullptr));
    EXPECT_TRUE(screen->handleItemSelection(busy, std::nullopt, nullptr));
    EXPECT_TRUE(screen->handleItemSelection(aggregate, std::nullopt, nullptr));
    // Three entries for four taps: the call without an item is answered with true but reaches no
    // endpoint.
    EXPECT_EQ(screen->actions, (std::vector<std::string>{"play", "options", "aggregate"}));
    // Any operation in progress on the item would do for this check; it is put back to 0 below so
    // that it does not absorb the selection taps as well.
    video->setCurrentExecutingFileOperation(3);
    EXPECT_TRUE(screen->handleItemSelection(video, std::nullopt, nullptr)) << "operated on: absorbed";
    EXPECT_EQ(screen->actions.size(), 3u);
    video->setCurrentExecutingFileOperation(0);

    // State 1: toggles the item in the selection list; a folder that may not be picked is refused.
    auto data = VLDataManager::sharedInstance();
    // The selection list belongs to a shared manager, so it is emptied first to make the sizes
    // below start from 0.
    data->flushPlaylistLocal();
    bar->layoutForState(1);
    EXPECT_TRUE(screen->handleItemSelection(video, std::nullopt, nullptr));
    EXPECT_TRUE(video->selected());
    // The item's selected flag and its place in the list change together: the first tap adds it,
    // the second takes it out again.
    EXPECT_EQ(data->localPlaylists().size(), 1u);
    EXPECT_TRUE(screen->handleItemSelection(video, std::nullopt, nullptr));
    EXPECT_FALSE(video->selected());
    EXPECT_TRUE(data->localPlaylists().empty());
    auto upOneLevel = VLFolderItem::itemWithDictionary(itemtest::json(R"({"title":".."})"), main());
    upOneLevel->setMoveCopyOperationNavigationFolder(true);
    // A refused folder still counts as dealt with, so the answer is true; only the flag and the
    // list tell a refusal from a selection.
    EXPECT_TRUE(screen->handleItemSelection(upOneLevel, std::nullopt, nullptr));
    EXPECT_FALSE(upOneLevel->selected()) << "refused";
    EXPECT_TRUE(data->localPlaylists().empty());

    // State 2: a delete being set up absorbs every tap; a move or copy answers NO.
    bar->layoutForState(2);
    screen->fileOperationProxy()->setFileOperationType(VLFileOperationProxyDelete);
    EXPECT_TRUE(screen->handleItemSelection(video, std::nullopt, nullptr));
    screen->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    EXPECT_FALSE(screen->handleItemSelection(video, std::nullopt, nullptr));
    // Still the three entries from state 0: neither the selection taps nor the taps during a file
    // operation opened or played anything.
    EXPECT_EQ(screen->actions.size(), 3u);
    // The operation type and the bar are put back to idle before the screen goes away.
    screen->fileOperationProxy()->setFileOperationType(VLFileOperationProxyNone);
    bar->layoutForState(0);
}

}  // namespace
