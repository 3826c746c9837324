// The viewer's pages and slots, page changes, the title and the batches it
// asks of its delegate, and how it ends.

#include "app/viewer/ViewerTestSupport.h"

#include "app/foundation/VLCastingServices.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"

namespace {

using viewertest::ItemPtr;
using viewertest::ViewerTest;

// Drives a photo viewer presented over a root controller and checks how three reused page views
// stand in for a longer list. A typical test builds items with photos(), opens the viewer on one
// of them with present(), scrolls to slot 0, 1 or 2 with dragToSlot(), then reads the viewer, the
// shared cache manager's current item and the delegate's record. The viewer, root and delegate
// belong to the fixture, so a test that opens several viewers in a loop dismisses each one and
// settles before the next.
class VLImageViewerViewControllerTest : public ViewerTest {};

TEST_F(VLImageViewerViewControllerTest, TheContainerIsWiderThanTheScreenByTheGap) {
    auto list = photos(3);
    present(list, list[0]);
    const pf::Rect screen = pf::Screen::mainScreen()->bounds();
    const pf::Rect container = viewer->containerView()->frame();
    // The page keeps the screen's width while the container is 20 wider, so one paging step leaves
    // a gap of 20 between neighbouring photos. A screen 1000 wide would give a container of 1020
    // and a content width of 3060.
    EXPECT_EQ(container.width(), screen.width() + 20);
    EXPECT_EQ(viewer->containerView()->contentSize().width, 3 * container.width());
    EXPECT_EQ(viewer->currentPageView()->frame().width(), screen.width());
    EXPECT_TRUE(viewer->containerView()->isPagingEnabled());
    EXPECT_TRUE(viewer->containerView()->isScrollEnabled());
}

TEST_F(VLImageViewerViewControllerTest, SlotsForTheFirstAMiddleAndTheLastPhoto) {
    struct Case {
        int first;
        long current, next, prev, offsetSlot;
    };
    // A middle photo sits in slot 1 between its neighbours. The first photo has nothing before it,
    // so it takes slot 0 and the unused previous page waits in slot 2. The last photo mirrors
    // this: it takes slot 2, and the unused next page waits in slot 0.
    for (const Case& c : {Case{0, 0, 1, 2, 0}, Case{2, 1, 2, 0, 1}, Case{4, 2, 0, 1, 2}}) {
        auto list = photos(5);
        present(list, list[c.first]);
        EXPECT_EQ(slotOf(viewer->currentPageView()), c.current) << c.first;
        EXPECT_EQ(slotOf(viewer->nextPageView()), c.next) << c.first;
        EXPECT_EQ(slotOf(viewer->prevPageView()), c.prev) << c.first;
        // This index is a slot, not a place in the list: for the photo at index 2 it is 1, while
        // the title counts list places from one and reads "3-5".
        EXPECT_EQ(viewer->indexOfCurrentPage(), static_cast<unsigned long>(c.current));
        EXPECT_EQ(viewer->currentPage(), c.offsetSlot) << "scrolled to the current page";
        EXPECT_EQ(title(), std::to_string(c.first + 1) + "-5");
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VLImageViewerViewControllerTest, PagingForwardAndBackRotatesThePagesAndMovesTheFeed) {
    auto list = photos(5);
    present(list, list[1]);
    // Kept before the drag, because the page change hands the same three views new roles and the
    // accessors then answer differently.
    auto oldPrev = viewer->prevPageView(), oldCurrent = viewer->currentPageView(), oldNext = viewer->nextPageView();
    // From index 1, slot 2 holds the next photo, so this lands on index 2.
    dragToSlot(2);
    EXPECT_EQ(viewer->currentItem(), list[2]);
    EXPECT_EQ(VLCacheManager::sharedInstance()->currentItem(), list[2]);
    EXPECT_EQ(viewer->currentPageView(), oldNext);
    EXPECT_EQ(viewer->prevPageView(), oldCurrent);
    EXPECT_EQ(viewer->nextPageView(), oldPrev) << "the old previous page is reused as the next";
    EXPECT_EQ(viewer->nextItem(), list[3]);
    EXPECT_EQ(title(), "3-5");
    EXPECT_EQ(viewer->currentPage(), 1) << "centred again";

    dragToSlot(0);
    EXPECT_EQ(viewer->currentItem(), list[1]);
    EXPECT_EQ(title(), "2-5");
    // This drag reaches index 0, which has no previous photo, so the current page stays in slot 0
    // instead of being centred in slot 1.
    dragToSlot(0);
    EXPECT_EQ(viewer->currentItem(), list[0]);
    EXPECT_EQ(slotOf(viewer->currentPageView()), 0);
    EXPECT_EQ(title(), "1-5");
}

TEST_F(VLImageViewerViewControllerTest, BatchesAreAskedNearEitherEndOfTheList) {
    struct Case {
        int from;
        long slot;
        // The delegate's record in order: true for a request for the next batch, false for the
        // previous one, empty when nothing was asked.
        std::vector<bool> asked;
    };
    // With 10 photos: landing on index 6 asks for the next batch, 5 does not; 3 the previous, 4 does not.
    for (const Case& c : {Case{5, 2, {true}}, Case{4, 2, {}}, Case{4, 0, {false}}, Case{5, 0, {}}}) {
        auto list = photos(10);
        // Cleared before the viewer opens, so a request made on opening would also show up in the
        // comparison.
        delegate->batches.clear();
        present(list, list[c.from]);
        dragToSlot(c.slot);
        EXPECT_EQ(delegate->batches, c.asked) << c.from << " to slot " << c.slot;
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VLImageViewerViewControllerTest, ACustomListNeverAsksForBatches) {
    // The moves that ask for batches in a screen's list (onto index 6, back onto index 3).
    for (const auto& [from, slot] : std::vector<std::pair<int, long>>{{5, 2}, {4, 0}}) {
        auto list = photos(10);
        // Built here rather than through present(), so that the custom flag is set before the
        // viewer is on screen.
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleBrowse, list[from], list);
        viewer->setImageViewerDelegate(delegate);
        viewer->setIsCustomSlideshow(true);
        root->presentViewController(viewer, false);
        settle();
        dragToSlot(slot);
        // Proves that the page really changed. Without it, a drag that did nothing would also
        // leave the batches empty and the test would pass.
        EXPECT_EQ(viewer->currentItem(), list[slot == 2 ? from + 1 : from - 1]);
        root->dismissViewControllerAnimated(false);
        settle();
    }
    // The record is not cleared between the two passes, so this one check covers both directions.
    EXPECT_TRUE(delegate->batches.empty());
}

TEST_F(VLImageViewerViewControllerTest, AChangeEndingOnTheSameSlotChangesNothing) {
    auto list = photos(5);
    present(list, list[2]);
    const auto current = viewer->currentPageView();
    auto container = viewer->containerView();
    // Slot 1 begins at offset w and slot 2 at 2w, so an offset of w + w / 3 is still nearer to
    // slot 1.
    const double w = container->frame().width();
    // A drag that comes back to where it began (a little off, still covering the same slot).
    ASSERT_TRUE(pf::UITestDriver::scrollTo(container, {w + w / 3, 0}));
    settle();
    ASSERT_TRUE(pf::UITestDriver::scrollTo(container, {w, 0}));
    settle();
    EXPECT_EQ(viewer->currentItem(), list[2]);
    EXPECT_EQ(VLCacheManager::sharedInstance()->currentItem(), list[2]);
    EXPECT_EQ(viewer->currentPageView(), current);
    EXPECT_EQ(title(), "3-5");
    EXPECT_TRUE(delegate->batches.empty());
}

TEST_F(VLImageViewerViewControllerTest, ACurrentItemNotInTheListLeavesTheTitleAndAsksNothing) {
    auto list = photos(10);
    auto stranger = photos(1, "x")[0];
    present(list, stranger);
    EXPECT_EQ(title(), "");
    // It has no neighbours in the feed: no page change can happen either.
    EXPECT_EQ(viewer->nextItem(), nullptr);
    EXPECT_EQ(viewer->prevItem(), nullptr);
    dragToSlot(1);
    EXPECT_EQ(viewer->currentItem(), stranger);
    // A failed lookup must not be taken for an index close to one end of the list, which would ask
    // for a batch.
    EXPECT_TRUE(delegate->batches.empty());
}

TEST_F(VLImageViewerViewControllerTest, AListOfOnePhotoDoesNotScroll) {
    auto list = photos(1);
    present(list, list[0]);
    EXPECT_FALSE(viewer->containerView()->isScrollEnabled());
    // Moving by code does not depend on the user being able to scroll, so the viewer itself has to
    // refuse a page that has no photo.
    viewer->moveToPage(2, true);
    settle();
    EXPECT_EQ(viewer->currentPage(), 0);
    EXPECT_EQ(title(), "1-1");
}

TEST_F(VLImageViewerViewControllerTest, DoneEndsTheViewerUnlessAPageChangeAnimates) {
    auto list = photos(3);
    present(list, list[0]);
    // Animated and not followed by settle(), so the press below arrives in the middle of the
    // change.
    viewer->moveToPage(1, true);
    ASSERT_TRUE(viewer->isAnimating());
    viewer->doneButtonPressed(viewer->doneButton());
    EXPECT_TRUE(delegate->done.empty()) << "ignored while the page changes";
    settle();
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(viewer->isAnimating());
    // The ignored press does not cancel the change either: the viewer still arrives at the second
    // photo.
    EXPECT_EQ(viewer->currentItem(), list[1]);

    viewer->doneButtonPressed(nullptr);
    EXPECT_TRUE(delegate->done.empty()) << "only the Done item ends it";
    ASSERT_TRUE(viewer->doneButton()->tap());
    pf::UITestDriver::advance(1);
    settle();
    // One entry only, so the two refused presses were dropped and not kept for later.
    EXPECT_EQ(delegate->done, std::vector<bool>{true});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(VLCacheManager::sharedInstance()->currentItem(), nullptr) << "the feed is ended";
    EXPECT_EQ(pf::Application::sharedApplication()->statusBarStyle(), pf::StatusBarStyle::Default);
}

TEST_F(VLImageViewerViewControllerTest, ANewDataSourceKeepsTheCurrentPhotoAndItsPlace) {
    auto list = photos(4);
    present(list, list[3]);
    EXPECT_EQ(title(), "4-4");
    EXPECT_EQ(viewer->nextItem(), nullptr);
    // The delegate's next batch: more photos after the current one.
    auto more = list;
    // The longer list begins with the same item objects, so the current photo can still be found
    // at index 3.
    for (const auto& p : photos(3, "q")) more.push_back(p);
    viewer->setDataSource(more);
    settle();
    EXPECT_EQ(viewer->nextItem(), more[4]);
    // Index 3 was the last of four and sat in slot 2. Among seven it has a neighbour on both
    // sides, so its page moves to slot 1 and the scroll offset must follow, or another page would
    // be in view.
    EXPECT_EQ(slotOf(viewer->currentPageView()), 1);
    EXPECT_EQ(viewer->currentPage(), 1);
    dragToSlot(2);
    EXPECT_EQ(viewer->currentItem(), more[4]);
    EXPECT_EQ(title(), "5-7");
}

}  // namespace

TEST_F(VLImageViewerViewControllerTest, TheRootScreenKnowsASlideshowIsShowing) {
    // Two delegates are in play: delegate_ answers whether a slideshow is showing, starting from
    // the screen registered here, and delegate receives the viewer's own reports.
    delegate_->setMainViewControllerScreen(root);
    auto list = photos(3);
    viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleSlideshow, list[0], list);
    viewer->setImageViewerDelegate(delegate);
    root->presentViewController(viewer, false);
    settle();
    // With false the question is whether the viewer is up at all; with true it must also be
    // running.
    EXPECT_TRUE(delegate_->isDisplayingPhotoSlideshowAndFilterActiveState(false));
    EXPECT_TRUE(delegate_->isDisplayingPhotoSlideshowAndFilterActiveState(true)) << "the slideshow runs";
    EXPECT_TRUE(pf::Application::sharedApplication()->isIdleTimerDisabled());
    // Stopped by a tap: still the viewer, no longer a running slideshow.
    viewer->userTap();
    EXPECT_TRUE(delegate_->isDisplayingPhotoSlideshowAndFilterActiveState(false));
    EXPECT_FALSE(delegate_->isDisplayingPhotoSlideshowAndFilterActiveState(true));
    ASSERT_TRUE(viewer->doneButton()->tap());
    pf::UITestDriver::advance(1);
    settle();
    EXPECT_FALSE(delegate_->isDisplayingPhotoSlideshowAndFilterActiveState(false));
    delegate_->setMainViewControllerScreen(nullptr);
}

TEST_F(VLImageViewerViewControllerTest, TheCastButtonFollowsTheCastingManagersRule) {
    // The connection answer is fixed and only show changes, so a different result below can only
    // come from the display rule.
    class Casting : public VLCastingServices {
    public:
        bool isConnected() const override { return false; }
        bool shoudDisplayStreamingButton() const override { return show; }
        bool show = false;
    };
    auto casting = std::make_shared<Casting>();
    auto list = photos(2);
    present(list, list[0]);
    // Asks for the toolbar items anew on each call, so a change made after the viewer opened is
    // seen.
    auto hasCastButton = [&] {
        const auto items = viewer->toolbarItemsForCurrentState();
        return std::find(items.begin(), items.end(), viewer->chromecastBarButton()) != items.end();
    };
    EXPECT_FALSE(hasCastButton()) << "no casting manager";
    VLCastingServicesProvider::setCurrent(casting);
    EXPECT_FALSE(hasCastButton()) << "the manager found no receiver";
    casting->show = true;
    EXPECT_TRUE(hasCastButton());
    // The provider is shared by the whole process, so the manager is taken out again before the
    // test ends.
    VLCastingServicesProvider::setCurrent(nullptr);
}
