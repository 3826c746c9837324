// The moments content-screen base on the day grid and the timeline: what can
// be selected, the edit overlay's buttons, playing a selection, the delete
// with its confirmation and the device's answer, the download of the
// selection, the download watcher and what stays while a screen is covered.

#include <gtest/gtest.h>

#include "MomentsScreensSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLConstants.h"
#include "app/moments/VLMomentsCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

using momentstest::screensDay;
using momentstest::screensSummary;
using momentstest::waitOnMain;

// Puts a grid on a known day and drives it as a user and the device would. The delete takes two
// steps: deleteThrough stops once the confirmation is answered, and the device's answer comes only
// when the test calls postFinished. A test can therefore look at the pending state in between.
class MomentsScreenBaseTest : public momentstest::MomentsScreensTest {
protected:
    /// A day of three photos (and more when asked), all held.
    std::shared_ptr<VLMomentDetailsController> gridOfDay(long count = 3, long videos = 0,
                                                         const std::string& date = "2030-01-05") {
        // The day's count is passed both as its total and as the number held, so each item comes
        // with the answer. The date is part of the UID prefix, which keeps UIDs apart when one
        // test opens several days. The second day, 2030-01-04, is there to show that work on the
        // first leaves it alone.
        storeAnswer(
            screensSummary({screensDay(date, count, count, "G" + date, videos), screensDay("2030-01-04", 2, 2, "H")}),
            key());
        auto d = day(date);
        // An EXPECT and not an ASSERT, because a fatal assertion can only stand in a function
        // returning void.
        EXPECT_TRUE(d);
        auto grid = showGrid(d);
        EXPECT_EQ(grid->collectionView->numberOfItemsInSection(0), count);
        return grid;
    }
    static pf::IndexPath at(long item, long section = 0) { return pf::IndexPath::indexPathForItem(item, section); }

    // Posts the notification that ends a file operation, in place of the device's queue. The
    // completed count is derived from the rest: two items with failed = 2 give total 2, completed
    // 0, while two items with failed = 0 give completed 2.
    void postFinished(const std::vector<VLMomentsDateItemPtr>& items, long failed, bool asItems = false) {
        auto batch = VLBatchOperation::create();
        for (const auto& item : items) {
            // A batch entry can be the item object itself or its dictionary form; the flag lets a
            // test send either.
            if (asItems) {
                batch->items().push_back(pf::Value(std::static_pointer_cast<pf::Object>(item)));
            } else {
                batch->items().push_back(item->convertToDictionary());
            }
        }
        batch->setTotalOperations(static_cast<long>(items.size()));
        batch->setFailedOperations(failed);
        batch->setCompletedOperations(static_cast<long>(items.size()) - failed);
        pf::Dictionary info;
        info.set(kVLFileOperationBatchOperationKey, pf::Value(std::static_pointer_cast<pf::Object>(batch)));
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFileOperationsFinishedNotification, nullptr,
                                                                      info);
    }

    /// Selects the grid's items in selection mode, then deletes them through the confirmation.
    std::vector<VLMomentsDateItemPtr> deleteThrough(const std::shared_ptr<VLMomentDetailsController>& grid,
                                                    std::vector<long> items) {
        // Selection mode has to come first: outside it a tap on an item opens the slideshow
        // instead of selecting it.
        grid->editButtonAction();
        std::vector<VLMomentsDateItemPtr> out;
        for (long i : items) {
            EXPECT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(i)));
            // The item is fetched while its index path still points at it; after the delete the
            // same path may mean another item or none.
            out.push_back(grid->itemForIndexPath(at(i)));
        }
        grid->deleteSelectedItemsAction();
        // Lets the confirmation come up before its text is read and its button pressed.
        pf::UITestDriver::runUntilIdle();
        EXPECT_NE(pf::UITestDriver::screenText().find("Are you sure you want to delete the selected items?"),
                  std::string::npos);
        EXPECT_TRUE(pf::UITestDriver::answerAlert("OK"));
        return out;
    }
};

TEST_F(MomentsScreenBaseTest, TheShareButtonServesOneItemAndTheCounterFollowsTheSelection) {
    auto grid = gridOfDay();
    grid->editButtonAction();
    EXPECT_FALSE(grid->shareButton->isEnabled());
    EXPECT_FALSE(grid->playButton->isEnabled());

    // Share needs exactly one selected item, so this test walks the selection through 0, 1, 2, 1
    // and 0 items and checks the buttons on the way.
    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(0)));
    EXPECT_TRUE(grid->shareButton->isEnabled());
    EXPECT_TRUE(grid->deleteButton->isEnabled());
    // The label's text has two spaces on either side of the number, and the comparison includes
    // them.
    EXPECT_EQ(grid->selectedItemsCounterLabel->text(), "  1  ");

    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(1)));
    EXPECT_FALSE(grid->shareButton->isEnabled()) << "two items: no share";
    EXPECT_TRUE(grid->playButton->isEnabled());
    EXPECT_TRUE(grid->downloadButton->isEnabled());
    EXPECT_EQ(grid->selectedItemsCounterLabel->text(), "  2  ");

    // A second tap on a selected item takes it out of the selection; the path of item 0 stays in
    // the list.
    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(1)));
    EXPECT_TRUE(grid->shareButton->isEnabled()) << "back to one: share again";
    EXPECT_EQ(grid->selectedIndexes, (std::vector<pf::IndexPath>{at(0)}));

    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(0)));
    EXPECT_TRUE(grid->selectedItemsCounterLabel->isHidden());
    EXPECT_FALSE(grid->deleteButton->isEnabled());
}

TEST_F(MomentsScreenBaseTest, ALongPressStartsSelectionModeOnceAndDoesNothingInIt) {
    auto grid = gridOfDay();
    auto cell0 = grid->collectionView->cellForItemAtIndexPath(at(0));
    auto cell2 = grid->collectionView->cellForItemAtIndexPath(at(2));
    // Both cells must exist before the gesture, since the press is sent to the cell and not to an
    // index path.
    ASSERT_TRUE(cell0 && cell2);
    // The press does two things at once: it enters selection mode and selects the pressed item.
    ASSERT_TRUE(pf::UITestDriver::longPress(cell0));
    EXPECT_TRUE(grid->isInSelectionMode());
    EXPECT_EQ(grid->selectedIndexes, (std::vector<pf::IndexPath>{at(0)}));
    EXPECT_TRUE(cell0->isSelected());

    ASSERT_TRUE(pf::UITestDriver::longPress(cell2));
    EXPECT_EQ(grid->selectedIndexes, (std::vector<pf::IndexPath>{at(0)}))
        << "a long press in selection mode does nothing";
    EXPECT_FALSE(cell2->isSelected());

    grid->cancelEditAction();
    EXPECT_FALSE(grid->isInSelectionMode());
    EXPECT_TRUE(grid->selectedIndexes.empty());
    // Leaving the mode also has to turn multiple selection off in the collection view, not just
    // empty the grid's own list.
    EXPECT_FALSE(grid->collectionView->allowsMultipleSelection());
}

TEST_F(MomentsScreenBaseTest, PlayingASelectionOffersTheSlideshowForTwoPhotosOrMoreWithoutAVideo) {
    struct Case {
        long count, videos;
        std::vector<long> picked;
        bool slideshow;
    };
    // Three photos or two photos qualify. In the third case item 0 is a video, because screensDay
    // makes the first items the videos, and that one video rules the slideshow out. The last case
    // has a single photo, below the minimum of two.
    const std::vector<Case> cases{
        {3, 0, {0, 1, 2}, true}, {2, 0, {0, 1}, true}, {3, 1, {0, 1, 2}, false}, {3, 0, {1}, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picked.size() << " picked, " << c.videos << " video");
        // Each case gets a day of its own, 2030-02-01 to 2030-02-04, so nothing cached for one
        // case reaches the next. The "0" put before the number keeps the dates well formed for up
        // to nine cases.
        auto grid = gridOfDay(c.count, c.videos, "2030-02-0" + std::to_string(++n));
        grid->editButtonAction();
        // Paths go straight into the grid's selection list, without taps, because only the
        // hand-over to the slideshow is under test.
        for (long i : c.picked) grid->selectedIndexesArrayAddIndexPath(at(i));
        auto slideshow = std::make_shared<VLMomentSlideshowController>();
        // Called directly, so the controller is filled in without a transition and can be examined
        // at once.
        grid->prepareMomentsSegue(kVLMomentsPlayDateItemsSegue, slideshow, nullptr);
        EXPECT_EQ(slideshow->slideshowAvailable, c.slideshow);
        EXPECT_EQ(slideshow->slideshowEnabled, c.slideshow);
        ASSERT_TRUE(slideshow->managedObjectItems);
        EXPECT_EQ(slideshow->managedObjectItems->size(), c.picked.size());
        EXPECT_EQ(slideshow->tappedItem, slideshow->managedObjectItems->front());
        EXPECT_EQ(slideshow->momentsProxy, proxy);
        // Newest first.
        const auto& items = *slideshow->managedObjectItems;
        // Dates are compared as text, which follows time order because year comes first and the
        // numbers are zero-padded. Equal dates pass, and a missing date counts as the empty
        // string, so it may only come last. With one item the loop does not run.
        for (std::size_t i = 1; i < items.size(); ++i)
            EXPECT_GE(items[i - 1]->dateString().value_or(""), items[i]->dateString().value_or(""));
        // The fixture's TearDown runs once per test, not per case, so the screen is let go here
        // before the next one is shown.
        nav.reset();
        pf::UITestDriver::reset();
    }
}

TEST_F(MomentsScreenBaseTest, ATapOutsideSelectionModeOpensTheSlideshowOnTheTappedItemAndItsDay) {
    auto grid = gridOfDay();
    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(1)));
    // The presentation runs on the manual clock, so time must be moved before the slideshow counts
    // as presented.
    pf::UITestDriver::advance(1);
    auto slideshow = std::dynamic_pointer_cast<VLMomentSlideshowController>(grid->presentedViewController());
    ASSERT_TRUE(slideshow);
    EXPECT_EQ(slideshow->tappedItem, grid->itemForIndexPath(at(1)));
    // Shared pointers compare by identity: the slideshow must get the grid's own day object, not
    // an equal copy.
    EXPECT_EQ(slideshow->currentDate, grid->dateSummary);
    EXPECT_FALSE(slideshow->slideshowAvailable) << "an opening on a tapped item never runs the slideshow";
    EXPECT_TRUE(grid->selectedIndexes.empty());
}

TEST_F(MomentsScreenBaseTest, TheDownloadTakesTheCurrentSelectionNotItemsFlaggedBefore) {
    auto grid = gridOfDay();
    auto stale = grid->itemForIndexPath(at(2));
    // Selection is recorded in two places, a flag on the item and the grid's list of index paths.
    // Item 2 has only the flag, so a download driven by the flag would take it along with item 0.
    stale->setSelected(true);  // left by an earlier play or delete
    grid->editButtonAction();
    ASSERT_TRUE(pf::UITestDriver::selectItem(grid->collectionView, at(0)));
    auto wanted = grid->itemForIndexPath(at(0));
    grid->downloadSelectedItemsAction(nullptr);
    // The download's records are written on the threaded context: let that work end here.
    inThreaded([] {});
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(wanted->downloading());
    EXPECT_FALSE(stale->downloading()) << "only the selection is downloaded";
    EXPECT_FALSE(grid->isInSelectionMode());
    // Starting the download also starts the watcher, and does so once.
    EXPECT_EQ(grid->watcherStarts, 1);
}

TEST_F(MomentsScreenBaseTest, TwoDeletedItemsLowerTheDayByTwoAfterBothDelayedUpdates) {
    auto grid = gridOfDay();
    auto d = grid->dateSummary;
    auto gone = deleteThrough(grid, {0, 2});
    // The mark is set as soon as the confirmation is accepted, before the device has answered.
    for (const auto& item : gone) EXPECT_TRUE(item->deleting());
    EXPECT_EQ(grid->itemsToDelete.size(), 2u);
    // One entry as the device's batch writes it (a dictionary), the other as an item.
    postFinished({gone[0]}, 0);
    // Two separate answers, each with one item, give two delayed updates. Both fall due at the
    // same moment, so the day must go from 3 to 1; if one overwrote the other it would end at 2.
    postFinished({gone[1]}, 0, true);
    // 4.9 seconds is just short of the delay, and the further 0.2 brings the clock to 5.1, just
    // past it.
    pf::UITestDriver::advance(4.9);
    EXPECT_EQ(d->itemsCount(), 3) << "the cache changes only five seconds after the answer";
    pf::UITestDriver::advance(0.2);
    EXPECT_EQ(d->itemsCount(), 1);
    EXPECT_TRUE(grid->itemsToDelete.empty());
    auto left = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 1u);
    EXPECT_TRUE(day("2030-01-05")) << "the day stays while it has an item";
}

TEST_F(MomentsScreenBaseTest, DeletingEveryItemOfADayRemovesTheDay) {
    auto grid = gridOfDay(2);
    auto gone = deleteThrough(grid, {0, 1});
    // Here one batch carries both items, so a single update takes the count from 2 to 0, and with
    // it the day.
    postFinished(gone, 0);
    pf::UITestDriver::advance(5.1);
    EXPECT_FALSE(day("2030-01-05"));
    EXPECT_TRUE(day("2030-01-04"));
}

TEST_F(MomentsScreenBaseTest, AFailedDeviceDeleteRestoresTheItems) {
    auto grid = gridOfDay();
    auto d = grid->dateSummary;
    auto gone = deleteThrough(grid, {0, 1});
    // Both of the two operations are reported as failed, so none completed.
    postFinished(gone, 2);
    // Waits past the five-second delay, so that a cache update scheduled in spite of the failure
    // would show in the counts below.
    pf::UITestDriver::advance(6);
    EXPECT_EQ(d->itemsCount(), 3);
    for (const auto& item : gone) EXPECT_FALSE(item->deleting()) << "the pending-delete mark goes";
    auto left = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size(), 3u);
    EXPECT_TRUE(grid->itemsToDelete.empty());
    auto cell = std::dynamic_pointer_cast<VLMomentsCell>(grid->collectionView->cellForItemAtIndexPath(at(0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->fileOperationImageView->isHidden());
}

TEST_F(MomentsScreenBaseTest, ABatchOfAnotherScreenOnlyLeavesItsRecord) {
    auto grid = gridOfDay();
    // The item is one this grid shows, yet the grid did not ask for its deletion. Being in the
    // batch is not enough: the day's count stays at 3 even after the delay.
    postFinished({grid->itemForIndexPath(at(0))}, 0);  // nothing pending here
    pf::UITestDriver::advance(6);
    EXPECT_EQ(grid->dateSummary->itemsCount(), 3);
}

TEST_F(MomentsScreenBaseTest, TheWatcherFollowsDownloadsThenClearsTheFlags) {
    // The answer is stored by hand instead of through gridOfDay, because the flags and the running
    // downloads must be in place before the grid appears.
    storeAnswer(screensSummary({screensDay("2030-01-05", 3, 3, "G")}), key());
    auto d = day("2030-01-05");
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    ASSERT_TRUE(items);
    auto item = items->front();
    item->setDownloading(true);
    (*items)[1]->setDownloading(true);
    // Running downloads are matched to items by URL. Only the first item is listed; the second is
    // flagged as downloading without a running download behind it.
    neighbours->downloads = {{*item->url(), 0.25}};
    auto grid = showGrid(d);
    EXPECT_EQ(grid->watcherStarts, 1);
    pf::UITestDriver::advance(0.6);
    EXPECT_DOUBLE_EQ(item->progress(), 0.25);
    // With the list empty, the next tick of the watcher clears both flags, the unlisted item's
    // too, and stops the timer.
    neighbours->downloads.clear();
    pf::UITestDriver::advance(0.6);
    EXPECT_FALSE(item->downloading());
    EXPECT_FALSE((*items)[1]->downloading());
    EXPECT_FALSE(grid->downloadWatcherTimer->isValid());
}

TEST_F(MomentsScreenBaseTest, AScreenShownWithoutDownloadsClearsTheFlags) {
    storeAnswer(screensSummary({screensDay("2030-01-05", 3, 3, "G")}), key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    ASSERT_TRUE(items);
    // Flags without any running download are leftovers; showing the screen must clear them without
    // starting a watcher.
    for (const auto& i : *items) i->setDownloading(true);
    auto grid = showGrid(day("2030-01-05"));
    EXPECT_EQ(grid->watcherStarts, 0);
    for (const auto& i : *items) EXPECT_FALSE(i->downloading());
}

TEST_F(MomentsScreenBaseTest, ObserversAndWatcherAreNotDoubledWhenTheScreenIsShownAgain) {
    storeAnswer(screensSummary({screensDay("2030-01-05", 3, 3, "G")}), key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    // The download stays in the list for the whole test, so the watcher has no reason to stop by
    // itself.
    neighbours->downloads = {{*items->front()->url(), 0.5}};
    auto grid = showGrid(day("2030-01-05"));
    // Two rounds of covering and uncovering make the grid appear three times in all, while both
    // counters below must stay at 1.
    for (int i = 0; i < 2; ++i) {
        auto cover = std::make_shared<pf::ViewController>();
        grid->presentViewController(cover, false);
        pf::UITestDriver::runUntilIdle();
        grid->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    EXPECT_EQ(grid->observerRegistrations(), 1);
    EXPECT_EQ(grid->watcherStarts, 1);
    EXPECT_TRUE(grid->downloadWatcherTimer->isValid()) << "the watcher ran on while the screen was covered";
}

TEST_F(MomentsScreenBaseTest, PlaceholdersFollowTheItemKind) {
    // Two items of which one is a video, so the loop meets both kinds.
    storeAnswer(screensSummary({screensDay("2030-01-05", 2, 2, "G", 1)}), key());
    auto items = VLMomentsPersistencer::sortedDateItemsForDate("2030-01-05", key());
    ASSERT_TRUE(items);
    for (const auto& item : *items) {
        const auto name = VLMomentsPlayerController::defaultImageNameForMomentsItem(item);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, item->type() == "VIDEO" ? "timeline_homevideo" : "timeline_photo");
    }
    // A null item gives no name at all, not the photo placeholder.
    EXPECT_FALSE(VLMomentsPlayerController::defaultImageNameForMomentsItem(nullptr));
}

}  // namespace
