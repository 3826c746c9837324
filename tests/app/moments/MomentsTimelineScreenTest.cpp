// The timeline screen against the simulated device: day headers and their
// links, cells of days not held yet, what a knob drag holds back, the
// tablet's kept screen, and the fast scroller's knob.

#include <gtest/gtest.h>

#include "MomentsScreensSupport.h"
#include "app/moments/VLMomentsCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace {

using momentstest::waitOnMain;
using State = pf::GestureRecognizer::State;

// Feeds dated photos to a simulated device, opens the timeline screen on it and reads back
// headers, cells and knob constraints. Photos go in before showTimeline, or are followed by a pull
// to refresh when the screen is already open. Knob drags are played by calling the screen's pan
// handler with a y from yForSection, and animations and timers move with the manual clock, while
// device answers are waited for on the main loop. The device's request log is shared by the
// helpers, so a test that checks for silence clears it first.
class MomentsTimelineScreenTest : public momentstest::MomentsScreensTest {
protected:
    /// A photo file of the sample library, so that thumbnails are real images.
    std::string samplePhoto() {
        // Takes the file of the library's first photo. The library must hold at least one, which
        // the generated sample does.
        const pf::Value lib = device.library();
        return lib["metadata"]["photos"][0]["file"].stringValue();
    }
    /// Adds `count` photos on each of the days to the device.
    void addDays(const std::vector<std::pair<std::string, long>>& days) {
        // All photos go out in one change, so the device moves from the old library to the new one
        // in a single step. The index keeps titles apart within a day: a count of 12 on 2030-01-06
        // gives 2030-01-06-0 to 2030-01-06-11.
        pf::Array add;
        const std::string file = samplePhoto();
        for (const auto& [date, count] : days)
            for (long i = 0; i < count; ++i)
                add.push_back(pf::Dictionary{
                    {"kind", "photos"}, {"title", date + "-" + std::to_string(i)}, {"file", file}, {"date", date}});
        momentsControl({{"add", add}});
    }
    std::shared_ptr<VLMomentsSectionHeaderView> header(long section) {
        // A missing view or one of another class comes back as null, so callers assert the result
        // before they use it.
        return std::dynamic_pointer_cast<VLMomentsSectionHeaderView>(
            timeline->collectionView->supplementaryViewForElementKind(pf::kCollectionElementKindSectionHeader,
                                                                      pf::IndexPath::indexPathForItem(0, section)));
    }
    std::shared_ptr<VLMomentsCell> cell(long item, long section) {
        return std::dynamic_pointer_cast<VLMomentsCell>(
            timeline->collectionView->cellForItemAtIndexPath(pf::IndexPath::indexPathForItem(item, section)));
    }
    long thumbnailRequests() {
        // Counts over the device's current log, whatever asked for the image; clear the log first
        // to count from a given moment.
        long n = 0;
        for (const auto& r : device.requests())
            if (r.query.find("thumb=1") != std::string::npos) ++n;
        return n;
    }
    /// The finger's y in the screen's view that lands on the section.
    double yForSection(long section) {
        // The track is cut into one equal band for each day and the finger aims at the middle of
        // the band. With a track of 340 and 17 days a band is 20 high, so section 4 gives 4.5 * 20
        // = 90. Half the scroller's height and the top view's height then turn that into a y of
        // the screen's view. It needs at least one day, since the count is the divisor.
        const double track = timeline->trackLength();
        const double n = static_cast<double>(timeline->managedObjectDates.size());
        return (static_cast<double>(section) + 0.5) * track / n + timeline->fastScrollerHeightConstraint * 0.5 +
               timeline->topViewHeightConstraint;
    }
};

TEST_F(MomentsTimelineScreenTest, ADayOfTwelveOnAPhoneShowsNineAndTheLinkToThreeMore) {
    // One day above the phone's limit of nine and one exactly at it, so that both sides of the
    // link's condition are seen.
    addDays({{"2030-01-06", 12}, {"2030-01-05", 9}});
    showTimeline();
    ASSERT_GE(timeline->managedObjectDates.size(), 2u);
    EXPECT_EQ(timeline->managedObjectDates[0]->dateString(), "2030-01-06");
    // The cells stop at nine, while the header keeps the day's full count of 12; the link's number
    // is the difference, 12 - 9 = 3.
    EXPECT_EQ(timeline->collectionView->numberOfItemsInSection(0), 9);
    EXPECT_EQ(timeline->collectionView->numberOfItemsInSection(1), 9);
    auto first = header(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->showAllButton->isHidden());
    EXPECT_EQ(first->showAllButton->titleForState(pf::kControlStateNormal), "Show 3 more");
    EXPECT_EQ(first->sectionTitleLabel->text(), "2030-01-06");
    EXPECT_EQ(first->sectionItemsCount, 12);
    const std::string text = pf::UITestDriver::screenText();
    EXPECT_NE(text.find("Show 3 more"), std::string::npos) << text;

    // Item 8 is the last of the nine cells of the first day. With it at the top, the second day's
    // header comes into view and can be looked up.
    timeline->collectionView->scrollToItemAtIndexPath(pf::IndexPath::indexPathForItem(8, 0),
                                                      pf::kCollectionViewScrollPositionTop, false);
    auto second = header(1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->showAllButton->isHidden()) << "nine of nine: no link";
    EXPECT_EQ(second->sectionItemsCount, 9);

    // The link opens the day grid with the day and the screen's proxy.
    timeline->collectionView->setContentOffset({0, 0}, false);
    // The header is looked up again after scrolling back, so that the link used is the one now
    // shown for section 0.
    first = header(0);
    ASSERT_TRUE(first);
    first->showAllAction();
    // Opening the grid gets a second of manual clock time before the top controller is read.
    pf::UITestDriver::advance(1);
    auto grid = std::dynamic_pointer_cast<VLMomentDetailsController>(nav->topViewController());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->dateSummary, timeline->managedObjectDates[0]);
    EXPECT_EQ(grid->momentsProxy, proxy);
}

TEST_F(MomentsTimelineScreenTest, ADayNotHeldSpinsItsCellsAndIsFetchedLazily) {
    addDays({{"2030-01-06", 4}});
    // Set before the screen opens, so that its first batch meets the refusal. The list of days has
    // an endpoint of its own and still arrives, which gives days without items.
    device.refuse("getMomentsSummaryDetails.psp");
    showTimeline();
    ASSERT_FALSE(timeline->managedObjectDates.empty()) << "a failed batch keeps the days";
    auto spinning = cell(0, 0);
    ASSERT_TRUE(spinning);
    EXPECT_TRUE(spinning->activityIndicator->isAnimating());
    EXPECT_FALSE(spinning->coreDataItem);
    // The refused batch left the days without items; the cells ask for them when they show again.
    timeline->reloadData();
    // The refused batch is the first of the two; the second is the one the reloaded cells bring
    // about.
    ASSERT_TRUE(waitOnMain([&] { return requestsTo("getMomentsSummaryDetails.psp").size() >= 2; }));
    settleTimeline();
    // Layout is run on each turn and the cell is looked up anew, because the cell may be missing
    // or replaced while the answer is being shown.
    ASSERT_TRUE(waitOnMain([&] {
        timeline->collectionView->layoutIfNeeded();
        auto c = cell(0, 0);
        return c && !c->activityIndicator->isAnimating();
    }));
    auto c = cell(0, 0);
    ASSERT_TRUE(c && c->coreDataItem);
    // An absent date becomes an empty string and fails the comparison instead of throwing. The
    // first ten characters are the day, without the time that follows it.
    EXPECT_EQ(c->coreDataItem->dateString().value_or("").substr(0, 10), "2030-01-06");
}

TEST_F(MomentsTimelineScreenTest, CellsNotHeldCannotBeSelectedAndSelectAllSkipsThem) {
    addDays({{"2030-01-06", 4}, {"2030-01-05", 3}});
    // Refused from the start, so that no day holds items when the cells are laid out. The three
    // items used below come from storeAnswer.
    device.refuse("getMomentsSummaryDetails.psp", std::nullopt, std::nullopt, 1000);
    showTimeline();
    ASSERT_GE(timeline->managedObjectDates.size(), 2u);
    auto c = cell(0, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->activityIndicator->isAnimating());

    // Only the second day's items arrive.
    storeAnswer(
        pf::Dictionary{{"items", pf::Array{pf::Dictionary{
                                     {"date", "2030-01-05"},
                                     {"itemsCount", 3},
                                     {"momentDetailsCheckValue", 1},
                                     {"momentItems",
                                      pf::Array{momentstest::screensItem("X1", "2030-01-05 10:00:00", "x1.png"),
                                                momentstest::screensItem("X2", "2030-01-05 09:00:00", "x2.png"),
                                                momentstest::screensItem("X3", "2030-01-05 08:00:00", "x3.png")}}}}},
                       {"count", 1}},
        key());
    // storeAnswer writes through the persistencer, past the screen, so the test has to reload the
    // cells itself.
    timeline->reloadData();
    pf::UITestDriver::runUntilIdle();
    // Selection belongs to the edit mode, so this comes before any cell is selected.
    timeline->editButtonAction();
    // The driver may report that it delivered the selection; what counts is that the screen did
    // not keep it. The check fails just when both are true.
    EXPECT_FALSE(pf::UITestDriver::selectItem(timeline->collectionView, pf::IndexPath::indexPathForItem(0, 0)) &&
                 !timeline->selectedIndexes.empty())
        << "a cell whose item is not held is not selected";
    EXPECT_TRUE(timeline->selectedIndexes.empty());
    timeline->selectDeselectAll();
    // Section 0 has four cells without items and section 1 has three with them, so selecting all
    // gives 3 and not 7.
    EXPECT_EQ(timeline->selectedIndexes.size(), 3u);
    for (const auto& p : timeline->selectedIndexes) EXPECT_EQ(p.section, 1);
    // The counter's text carries two spaces on each side of the number.
    EXPECT_EQ(timeline->selectedItemsCounterLabel->text(), "  3  ");
}

TEST_F(MomentsTimelineScreenTest, AKnobDragAsksForNoThumbnailAndNoItemsUntilItEnds) {
    addDays({{"2030-01-06", 3}, {"2030-01-05", 3}});
    device.refuse("getMomentsSummaryDetails.psp", std::nullopt, std::nullopt, 1000);
    showTimeline();
    settleTimeline();
    // Began and then Changed at the same place: a drag is in progress although the finger has not
    // moved to another day.
    timeline->handleFastScrollerPan(State::Began, yForSection(0), 10);
    timeline->handleFastScrollerPan(State::Changed, yForSection(0), 10);
    ASSERT_TRUE(timeline->dragInProgress);
    // Clears what opening the screen asked for, so that the log holds the drag's requests alone.
    device.clearRequests();
    // Laying out cells without items is what normally brings a lazy fetch, so this would send one
    // if the drag did not hold it back.
    timeline->reloadData();
    timeline->collectionView->layoutIfNeeded();
    pf::UITestDriver::runUntilIdle();
    // The condition is never met, so this runs the main loop for the full half second and its
    // false result is ignored. A request sent by mistake needs that time to reach the log.
    waitOnMain([] { return false; }, 0.5);
    EXPECT_TRUE(requestsTo("getMomentsSummaryDetails.psp").empty()) << "no fetch while the knob moves";

    // Items arrive while the finger still moves: their cells show placeholders only.
    storeAnswer(
        pf::Dictionary{
            {"items", pf::Array{pf::Dictionary{{"date", "2030-01-06"},
                                               {"itemsCount", 3},
                                               {"momentItems", pf::Array{momentstest::screensItem(
                                                                   "Y1", "2030-01-06 10:00:00", samplePhoto())}}}}},
            {"count", 1}},
        key());
    timeline->reloadData();
    timeline->collectionView->layoutIfNeeded();
    pf::UITestDriver::runUntilIdle();
    waitOnMain([] { return false; }, 0.5);
    // Y1 names a real photo of the sample, so a thumbnail could be asked for; it is the drag that
    // prevents it.
    EXPECT_EQ(thumbnailRequests(), 0);
    auto c = cell(0, 0);
    // The cell does have its item by now, which shows that the zero above is not due to an empty
    // cell.
    ASSERT_TRUE(c && c->coreDataItem);

    // The same finger position as before, so it is the end of the drag and not a new day that lets
    // the fetch go.
    timeline->handleFastScrollerPan(State::Ended, yForSection(0), 10);
    EXPECT_FALSE(timeline->dragInProgress);
    ASSERT_TRUE(waitOnMain([&] { return !requestsTo("getMomentsSummaryDetails.psp").empty(); }))
        << "lifting the finger asks for the days around it";
    // Another reload and layout makes the cells ask for their images, now that no drag holds them
    // back.
    timeline->reloadData();
    timeline->collectionView->layoutIfNeeded();
    ASSERT_TRUE(waitOnMain([&] { return thumbnailRequests() > 0; })) << "thumbnails load again after the drag";
}

TEST_F(MomentsTimelineScreenTest, ATabletReopeningReturnsToTheTopAndShowsTheNewDevicesDays) {
    // The device kind is set before the screen opens, because the loader takes its limits from it
    // in viewDidLoad.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    addDays({{"2030-01-06", 20}, {"2030-01-05", 20}, {"2030-01-04", 20}});
    showTimeline();
    // Three added days and the sample's nine make at least twelve, a count that cannot be mistaken
    // for the second device's three.
    const auto firstDays = timeline->managedObjectDates.size();
    ASSERT_GE(firstDays, 12u);
    EXPECT_EQ(timeline->collectionView->numberOfItemsInSection(0), 18) << "a tablet shows eighteen a day";
    timeline->collectionView->setContentOffset({0, 400}, false);

    // Covered, then opened again with a proxy for another device.
    pftest::SimDevice other(pftest::SimDevice::Options{}, {"photos=12,days=3"});
    ASSERT_TRUE(other.running());
    auto cover = std::make_shared<pf::ViewController>();
    // Covering the screen and uncovering it makes the same controller appear a second time, with
    // its old days and scroll offset still in place.
    timeline->presentViewController(cover, false);
    pf::UITestDriver::runUntilIdle();
    proxy = VLMomentsProxy::initWithZrvDeviceBaseURL(other.baseURL(), "SERIAL-2");
    // The new proxy and the scroll request are set while the screen is covered, so that they are
    // in place when it appears again.
    timeline->momentsProxy = proxy;
    timeline->setShouldScrollToTop(true);
    timeline->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(timeline->collectionView->contentOffset().y, 0);
    // The request is used up by one appearance; left set, it would throw the user back to the top
    // the next time too.
    EXPECT_FALSE(timeline->shouldScrollToTop);
    ASSERT_TRUE(waitOnMain([&] { return timeline->managedObjectDates.size() == 3u; }));
    settleTimeline();
    // Checked again after settling, so that a late answer cannot have put the first device's days
    // back.
    EXPECT_EQ(timeline->managedObjectDates.size(), 3u) << "the other device's days, not the first one's";
}

TEST_F(MomentsTimelineScreenTest, TheBackButtonClosesThePhonesTimelineAndOpensTheTabletsBrowseMenu) {
    showTimeline();
    auto root = std::make_shared<pf::ViewController>();
    // On a phone the module is presented: the back button dismisses it.
    pf::UITestDriver::showRoot(root);
    // The navigation controller must be presented from another controller, or there would be
    // nothing for the back button to dismiss.
    root->presentViewController(nav, false);
    pf::UITestDriver::runUntilIdle();
    // A real tap: the button has a frame on the top bar, clear of the others.
    for (const auto& other : {timeline->moreMenuButton, timeline->notificationsButton, timeline->castButton})
        EXPECT_FALSE(timeline->browseMenuButton->frame().intersects(other->frame()));
    ASSERT_TRUE(pf::UITestDriver::tap(timeline->browseMenuButton));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(neighbours->count("setSearchContentType 0"), 1);

    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // The phone part dismissed the module, so it is presented again before the tablet's behaviour
    // is tried.
    root->presentViewController(nav, false);
    pf::UITestDriver::runUntilIdle();
    timeline->backButtonAction(nullptr);
    EXPECT_EQ(neighbours->count("showBrowseMenu"), 1);
    EXPECT_EQ(root->presentedViewController(), nav) << "the tablet's timeline stays";
    // The count runs over the whole test: one from the phone and one from the tablet.
    EXPECT_EQ(neighbours->count("setSearchContentType 0"), 2);
}

// ---- The fast scroller

class MomentsFastScrollerTest : public MomentsTimelineScreenTest {};

TEST_F(MomentsFastScrollerTest, NineDaysShowNoKnobTenDo) {
    showTimeline();
    // The sample alone has nine days, one short of what the knob needs.
    ASSERT_EQ(timeline->managedObjectDates.size(), 9u);
    EXPECT_TRUE(timeline->fastScrollerInfoView->isHidden());
    EXPECT_TRUE(timeline->fastScrollerThumbImage->isHidden());
    addDays({{"2030-01-06", 1}});
    // The screen is already open, so the added day reaches it through a refresh.
    timeline->collectionViewRefresh(nullptr);
    ASSERT_TRUE(waitOnMain([&] { return timeline->managedObjectDates.size() == 10u; }));
    settleTimeline();
    EXPECT_FALSE(timeline->fastScrollerInfoView->isHidden());
    EXPECT_FALSE(timeline->fastScrollLabel->isHidden());
}

TEST_F(MomentsFastScrollerTest, DraggingScrollsOnAMonthChangeAndAlwaysAtTheTop) {
    // Days of three months, then the sample's older ones.
    addDays({{"2030-03-20", 1},
             {"2030-03-10", 1},
             {"2030-03-01", 1},
             {"2030-02-20", 1},
             {"2030-02-10", 1},
             {"2030-02-01", 1},
             {"2030-01-20", 1},
             {"2030-01-10", 1}});
    showTimeline();
    const long n = static_cast<long>(timeline->managedObjectDates.size());
    // Eight added days and the sample's nine. Sections 0 to 2 are March, 3 to 5 February, 6 and 7
    // January.
    ASSERT_EQ(n, 17);
    pf::UITestDriver::advance(1);
    // Section 1 is 2030-03-10, so the drag starts in March but not on the first day, which follows
    // a rule of its own.
    timeline->handleFastScrollerPan(State::Began, yForSection(1), 10);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->fastScrollLabel->text(), "MAR 2030");
    EXPECT_EQ(timeline->fastScrollerWidthConstraint, kVLFastScrollerWidth) << "the knob shows its tag";
    const double atMarch = timeline->collectionView->contentOffset().y;

    // Within March: no scroll.
    timeline->handleFastScrollerPan(State::Changed, yForSection(2), 10);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->collectionView->contentOffset().y, atMarch);

    // Into February: the timeline jumps to that day.
    timeline->handleFastScrollerPan(State::Changed, yForSection(4), 10);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->fastScrollLabel->text(), "FEB 2030");
    const double atFebruary = timeline->collectionView->contentOffset().y;
    EXPECT_GT(atFebruary, atMarch);

    // Back in March, then to the first day within March: the first day scrolls without a month change.
    timeline->handleFastScrollerPan(State::Changed, yForSection(1), 10);
    pf::UITestDriver::advance(1);
    // Moves the timeline by hand, away from where the drag left it. If the next step did not
    // scroll, the offset would stay at 300.
    timeline->collectionView->setContentOffset({0, 300}, false);
    // Fifty points above the middle of the first band still count as the first day, and the label
    // stays in March.
    timeline->handleFastScrollerPan(State::Changed, yForSection(0) - 50, 10);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->fastScrollLabel->text(), "MAR 2030");
    EXPECT_LT(timeline->collectionView->contentOffset().y, 300) << "the first day is always scrolled to";

    timeline->handleFastScrollerPan(State::Ended, yForSection(0), 10);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->fastScrollerWidthConstraint, kVLFastScrollerKnobWidth) << "the small knob returns";
    EXPECT_FALSE(timeline->dragInProgress);
}

TEST_F(MomentsFastScrollerTest, AFingerAboveTheKnobCancelsTheDrag) {
    addDays({{"2030-01-06", 1}, {"2030-01-05", 1}});
    showTimeline();
    timeline->handleFastScrollerPan(State::Began, yForSection(3), 10);
    EXPECT_TRUE(timeline->dragInProgress);
    // The last argument turns negative, which stands for a finger above the knob's top edge. No
    // Ended follows, so the screen has to close the drag by itself.
    timeline->handleFastScrollerPan(State::Changed, yForSection(2), -4);
    EXPECT_FALSE(timeline->dragInProgress) << "the drag ended";
    // A gesture left disabled would make this the last drag the screen accepts.
    EXPECT_TRUE(timeline->fastScrollPanGesture->isEnabled());
    pf::UITestDriver::advance(1);
    EXPECT_EQ(timeline->fastScrollerWidthConstraint, kVLFastScrollerKnobWidth);
}

TEST_F(MomentsFastScrollerTest, TheKnobSlidesOffThreeSecondsAfterScrollingStops) {
    addDays({{"2030-01-06", 1}, {"2030-01-05", 1}});
    showTimeline();
    pf::UITestDriver::advance(1.5);
    // A trailing constraint of minus the full width puts the scroller just past the edge; 0 puts
    // it fully in view.
    EXPECT_EQ(timeline->fastScrollerTrailingConstraint, -kVLFastScrollerWidth) << "off a second after appearing";

    timeline->scrollViewWillBeginDragging(timeline->collectionView);
    pf::UITestDriver::advance(0.1);
    EXPECT_EQ(timeline->fastScrollerTrailingConstraint, 0) << "in when the finger scrolls";
    timeline->scrollViewDidEndDecelerating(timeline->collectionView);
    // The manual clock stops at 2.8 s, still inside the three seconds, and the next step takes it
    // to 3.1 s.
    pf::UITestDriver::advance(2.8);
    EXPECT_EQ(timeline->fastScrollerTrailingConstraint, 0);
    pf::UITestDriver::advance(0.3);
    EXPECT_EQ(timeline->fastScrollerTrailingConstraint, -kVLFastScrollerWidth);

    // A new drag before the three seconds keeps it in.
    timeline->scrollViewWillBeginDragging(timeline->collectionView);
    pf::UITestDriver::advance(0.1);
    timeline->scrollViewDidEndDecelerating(timeline->collectionView);
    pf::UITestDriver::advance(2);
    timeline->scrollViewWillBeginDragging(timeline->collectionView);
    // By now 2 + 1.5 = 3.5 s have passed since scrolling stopped, so the earlier countdown would
    // have run out if the new drag had not cancelled it.
    pf::UITestDriver::advance(1.5);
    EXPECT_EQ(timeline->fastScrollerTrailingConstraint, 0) << "still scrolling";
}

TEST_F(MomentsFastScrollerTest, ScrollingMovesTheKnobAlongTheTrack) {
    addDays({{"2030-01-06", 1}, {"2030-01-05", 1}, {"2030-01-04", 1}});
    showTimeline();
    const double before = timeline->fastScrollerTopConstraint;
    EXPECT_EQ(before, kVLFastScrollerInitialTop);
    // Twelve days exist, so section 8 lies well down the timeline and the knob has to leave its
    // starting place.
    timeline->collectionView->scrollToItemAtIndexPath(pf::IndexPath::indexPathForItem(0, 8),
                                                      pf::kCollectionViewScrollPositionTop, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_GT(timeline->fastScrollerTopConstraint, before);
    EXPECT_LE(timeline->fastScrollerTopConstraint, timeline->trackLength() - kVLFastScrollerInitialTop);
}

TEST_F(MomentsFastScrollerTest, NoDaysNoTracking) {
    // Replaced before the screen opens. A dates check value of 0 means that there are no days to
    // show.
    device.replaceData("getMomentsChecksum.psp",
                       pf::Dictionary{{"momentsDatesCheckValue", 0}, {"momentsAllCheckValue", ""}}, 10);
    showTimeline();
    ASSERT_TRUE(timeline->managedObjectDates.empty());
    EXPECT_FALSE(timeline->noContentAvailableLabel->isHidden());
    // Scrolling and dragging both work out places from the number of days, so each has to do
    // nothing when it is zero. The y values are plain numbers because yForSection would divide by
    // that zero.
    timeline->scrollViewDidScroll(timeline->collectionView);
    timeline->handleFastScrollerPan(State::Began, 200, 10);
    timeline->handleFastScrollerPan(State::Changed, 300, 10);
    timeline->handleFastScrollerPan(State::Ended, 300, 10);
    EXPECT_EQ(timeline->fastScrollerTopConstraint, kVLFastScrollerInitialTop);
    EXPECT_FALSE(timeline->dragInProgress);
}

}  // namespace
