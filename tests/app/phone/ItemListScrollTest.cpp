// The item list's scroll tracking: the 10-point reversal hysteresis inside
// the content and its absence beyond the edges, and a scroll that cancels
// the scan end's pending refresh but no other delayed call of the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentHandler.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

class CountingRefreshList : public VLItemBaseViewControlleriPhone {
public:
    int refreshes = 0;
    void refreshView() override { ++refreshes; }
};

class ItemListScrollTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
        screen = VLItemBaseViewControlleriPhone::create<CountingRefreshList>();
        screen->displayProxy()->setContentType(1);
        screen->loadViewIfNeeded();
        table = screen->tableView();
        table->setFrame(pf::Rect(0, 50, 320, 430));
        // 100 rows of 60 points: the table's own content height is 6000.
        screen->displayProxy()->setListStyle(2);
        pf::Array items;
        for (int i = 0; i < 100; ++i)
            items.push_back(pf::Value(
                VLVideoItem::itemWithDictionary(itemtest::json("{\"title\":\"S" + std::to_string(i) + "\"}"), main())));
        screen->dataHelper().setDataSource(pf::Value(items));
        table->reloadData();
        table->layoutIfNeeded();
        ASSERT_GE(table->contentSize().height, 1000);
    }
    void TearDown() override {
        screen.reset();
        table.reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    void scrollTo(double y) { table->setContentOffset(pf::Point{0, y}); }

    std::shared_ptr<CountingRefreshList> screen;
    std::shared_ptr<pf::TableView> table;
};

TEST_F(ItemListScrollTest, SmallReversalsInsideTheContentAreIgnoredButNotBeyondTheEdges) {
    struct Step {
        double y;
        long direction;
        double reference;
    };
    const Step steps[] = {
        {100, 4, 100},  // down
        {95, 4, 100},   // back 5: a wobble, ignored
        {90, 4, 100},   // back 10: still within the band
        {89, 3, 89},    // back 11: a reversal
        {95, 3, 89},    // forward 6: ignored
        {2, 3, 2},      // up to the top
        {-3, 3, -3},    // bouncing past the top, same way
        {-1, 4, -1},    // a 2-point turn above the top counts
    };
    for (const Step& s : steps) {
        scrollTo(s.y);
        SCOPED_TRACE("offset " + std::to_string(s.y));
        EXPECT_EQ(screen->scrollDirection(), s.direction);
        EXPECT_EQ(screen->lastScrollOffset.y, s.reference);
    }

    // Suspended scroll actions move nothing.
    screen->shouldSkipScrollBasedActions = true;
    scrollTo(600);
    EXPECT_EQ(screen->scrollDirection(), 4);
    EXPECT_EQ(screen->lastScrollOffset.y, -1);
}

TEST_F(ItemListScrollTest, AScrollCancelsOnlyTheScanEndRefresh) {
    pf::test::ManualClockScope clock;
    int later = 0;
    // Another delayed call aimed at the screen (the one-shot refreshes after file operations are such).
    pf::RunLoop::main().after(3, screen.get(), "refreshAfterOperation", pf::Value(), [&later] { ++later; });
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->setIsScanning(true);
    connection->setIsScanning(false);
    clock.advance(1);
    scrollTo(40);
    clock.advance(2.5);
    EXPECT_EQ(screen->refreshes, 0) << "the scan end's refresh went with the scroll";
    EXPECT_EQ(later, 1) << "the other delayed call still ran";

    // Without a scroll it comes 2 s after the scan.
    connection->setIsScanning(true);
    connection->setIsScanning(false);
    clock.advance(2);
    EXPECT_EQ(screen->refreshes, 1);
}

}  // namespace
