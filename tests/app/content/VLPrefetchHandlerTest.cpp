// The scroll decisions: when the next page, a previous page or a prefetch
// is asked for, the prefetch budget and the resets.
#include <gtest/gtest.h>

#include <memory>

#include "app/content/VLPrefetchHandler.h"

namespace {

/// A screen: settable scroll state, counted requests.
struct FakeScreen : VLPrefetchHandlerDelegate {
    // In these tests 4 is scrolling down and 3 is scrolling up.
    long direction = 4;
    // A fraction of the loaded items, not an offset in points: 0.75 of 420 items means that 315
    // lie above.
    double position = 0;
    // Two loaded pages of 210, so half a page is 105 items.
    long items = 420, size = 210;
    bool top = false, bottom = false, all = false, index = false, next = true, previous = true;
    bool starts = true;  // requests start
    int nextCalls = 0, previousCalls = 0, prefetchCalls = 0;

    // The comma operator counts the call before the answer is given, so a request that does not
    // start is counted too.
    bool getNextPage() override { return ++nextCalls, starts; }
    bool getPreviousPage() override { return ++previousCalls, starts; }
    bool prefetchPreviousPage() override { return ++prefetchCalls, starts; }
    bool nextPageAvailable() override { return next; }
    bool previousPageAvailable() override { return previous; }
    bool allItemsFetched() override { return all; }
    bool reachedTopOfView() override { return top; }
    bool reachedBottomOfView() override { return bottom; }
    long pageSize() override { return size; }
    long numberOfFetchedItems() override { return items; }
    long scrollDirection() override { return direction; }
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool) override { return index; }
    double positionInPage() override { return position; }

    /// The position with `pages` of loaded items left in the scroll direction.
    void leave(double pages) {
        double k = pages * static_cast<double>(size);
        // Turns the handler's distance around. Scrolling up, the items left lie above; scrolling
        // down, below. For half a page k is 105, which gives position 0.25 up and 0.75 down.
        position = direction == 3 ? k / static_cast<double>(items) : 1.0 - k / static_cast<double>(items);
    }
};

class PrefetchHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler.setPrefetchHandlerDelegate(screen);
        handler.setIsPrefetchEnabled(true);
    }
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    VLPrefetchHandler handler;
};

TEST_F(PrefetchHandlerTest, ScrollingDownFetchesTheNextPageInsideTheMarginPage) {
    // The window has two edges: 1.5 pages left is too early, and 0.2 is already past it.
    struct Case {
        double pagesLeft;
        int next;
    } cases[] = {{0.5, 1}, {0.2, 0}, {1.5, 0}, {0.9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pagesLeft);
        screen->nextCalls = 0;
        // Without the reset, the fetch started by the 0.5 case would still be in flight and hold
        // back the 0.9 case.
        handler.resetStatePrefetchFlags();
        screen->direction = 4;
        screen->leave(c.pagesLeft);
        handler.determinePrefetchRequirementForScrollState();
        EXPECT_EQ(screen->nextCalls, c.next);
    }
}

TEST_F(PrefetchHandlerTest, AFetchInFlightStartsNothingMoreUntilItsPageArrives) {
    screen->leave(0.5);
    handler.determinePrefetchRequirementForScrollState();
    // The position has not changed, so it is just the in-flight flag that holds these calls back.
    handler.determinePrefetchRequirementForScrollState();
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->nextCalls, 1);
    EXPECT_TRUE(handler.isPrefetching());
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_FALSE(handler.isPrefetching());
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->nextCalls, 2);
    // A fetch that did not start clears the flag at once.
    screen->starts = false;
    // This first clears the fetch left in flight above; the next call then tries to fetch and is
    // turned down.
    handler.determinePrefetchStateAfterPageObtained();
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_FALSE(handler.isPrefetching());
}

TEST_F(PrefetchHandlerTest, ScrollingUpWithTheIndexFetchesNearTheTopAndPrefetchesFurther) {
    screen->index = true;
    screen->direction = 3;
    screen->leave(0.2);
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->previousCalls, 1);
    EXPECT_EQ(screen->prefetchCalls, 0);
    // The previous-page fetch is still marked as in flight and would block the second half.
    handler.resetStatePrefetchFlags();
    screen->leave(0.5);
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->previousCalls, 1);
    EXPECT_EQ(screen->prefetchCalls, 1);
    EXPECT_EQ(handler.numberOfPrefetchedPages(), 1);
    // A prefetch is counted but does not stay flagged, so another may follow without waiting for
    // its page.
    EXPECT_FALSE(handler.isPrefetching());
}

TEST_F(PrefetchHandlerTest, PrefetchingStopsAtTheBudgetUntilAReset) {
    screen->index = true;
    screen->direction = 3;
    screen->leave(0.5);
    // Each round may prefetch at once, so 15 rounds run into the budget of 10 and the last five
    // add nothing.
    for (int i = 0; i < 15; ++i) handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(screen->prefetchCalls, 10);
    EXPECT_EQ(handler.numberOfPrefetchedPages(), 10);
    // Reversing the direction resets the count.
    screen->direction = 4;
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(handler.numberOfPrefetchedPages(), 0);
    // The position is still 0.25, which leaves 1.5 pages below. A scroll would not fetch there,
    // but the page-obtained call does.
    EXPECT_EQ(screen->nextCalls, 1);
    screen->direction = 3;
    handler.determinePrefetchStateAfterPageObtained();  // the next page came
    // With a fetch in flight the page-obtained call just clears the flag; with none it decides
    // anew. Hence two calls before the eleventh prefetch.
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(screen->prefetchCalls, 11);
    // With prefetch off nothing is prefetched, but fetches on demand still happen.
    handler.resetStatePrefetchFlags();
    handler.setIsPrefetchEnabled(false);
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(screen->prefetchCalls, 11);
    // Moves from the prefetch range at 0.5 into the range near the top, where the previous page is
    // fetched on demand.
    screen->leave(0.2);
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->previousCalls, 1);
}

TEST_F(PrefetchHandlerTest, ReachingTheTopOrBottomResetsTheBudget) {
    screen->index = true;
    screen->direction = 3;
    screen->leave(0.5);
    handler.determinePrefetchStateAfterPageObtained();
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(handler.numberOfPrefetchedPages(), 2);
    // The position stays at half a page; the top flag alone turns the prefetch into a fetch.
    screen->top = true;
    handler.determinePrefetchStateAfterPageObtained();
    EXPECT_EQ(screen->previousCalls, 1);  // at the top: the previous page is fetched
    EXPECT_EQ(handler.numberOfPrefetchedPages(), 0);
}

TEST_F(PrefetchHandlerTest, WithoutTheIndexScrollingUpNeverFetches) {
    screen->direction = 3;
    // Near, middle and far distances, tried through both entry points, as either could start a
    // request.
    for (double left : {0.1, 0.5, 2.0}) {
        screen->leave(left);
        handler.determinePrefetchRequirementForScrollState();
        handler.determinePrefetchStateAfterPageObtained();
    }
    EXPECT_EQ(screen->previousCalls + screen->prefetchCalls + screen->nextCalls, 0);
    EXPECT_FALSE(handler.isPrefetching());
}

TEST_F(PrefetchHandlerTest, NothingIsFetchedOnceEverythingIsLoadedOrNothingIsLeft) {
    screen->all = true;
    // Half a page is where a fetch normally starts, so the missing request is due to the flags and
    // not to the distance.
    screen->leave(0.5);
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->nextCalls, 0);
    screen->all = false;
    screen->next = false;
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_EQ(screen->nextCalls, 0);
    EXPECT_FALSE(handler.isPrefetching());
    // Up with no previous page: the in-flight flag stays until the next reset.
    screen->index = true;
    screen->direction = 3;
    screen->previous = false;
    handler.determinePrefetchRequirementForScrollState();
    EXPECT_TRUE(handler.isPrefetching());
    handler.resetStatePrefetchFlags();
    EXPECT_FALSE(handler.isPrefetching());
}

TEST_F(PrefetchHandlerTest, AContentSkipPrefetchesAPreviousPageFirst) {
    screen->index = true;
    screen->direction = 4;
    // Position 0 leaves two full pages below, yet the page-obtained call asks for the next one.
    handler.determinePrefetchStateAfterPageObtained();
    handler.determinePrefetchStateAfterPageObtained();  // its page came
    EXPECT_EQ(screen->nextCalls, 1);
    handler.prepareStateForContentSkip();
    EXPECT_TRUE(handler.isContentSkipped());
    handler.determinePrefetchStateAfterPageObtained();
    // The direction is still down: the skip mark takes precedence over it and is used up by this
    // one prefetch.
    EXPECT_EQ(screen->prefetchCalls, 1);
    EXPECT_FALSE(handler.isContentSkipped());
}

TEST_F(PrefetchHandlerTest, DistancesInPages) {
    screen->direction = 4;
    screen->position = 0.75;  // 315 of 420 items: 105 left below, half a page
    EXPECT_DOUBLE_EQ(handler.percentageOfPagesFromOffsetToMargin(), 0.5);
    EXPECT_DOUBLE_EQ(handler.normalizedScrollOffsetInMarginPage(), 0.5);
    screen->position = 0.1;
    // 378 of 420 items are left below, or 1.8 pages. That is outside the margin page, which is
    // reported as -1.
    EXPECT_DOUBLE_EQ(handler.normalizedScrollOffsetInMarginPage(), -1);
    screen->direction = 3;
    // Scrolling up, the items above count: 0.1 of 420 is 42, a fifth of a page.
    EXPECT_DOUBLE_EQ(handler.percentageOfPagesFromOffsetToMargin(), 42.0 / 210.0);
    screen->direction = 0;
    // With neither direction the plain position comes back, not a distance in pages.
    EXPECT_DOUBLE_EQ(handler.percentageOfPagesFromOffsetToMargin(), 0.1);
    screen->size = 0;  // counts as 1
    screen->direction = 3;
    // With a page size of 1, the 42 items above are 42 pages.
    EXPECT_DOUBLE_EQ(handler.percentageOfPagesFromOffsetToMargin(), 42);
    EXPECT_EQ(handler.numberOfFetchedPages(), 420);
}

}  // namespace
