// The timeline's fast scroller: a knob at the right edge that follows the
// scrolling, slides in when scrolling starts and off when it stops, and can
// be dragged; while dragged it names the month under the finger and the
// timeline jumps from month to month. Lifting the finger fetches the items
// around the day reached.

#include <algorithm>
#include <cmath>

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/moments/VLMomentsViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace {

constexpr double kFastScrollerSlideDuration = 1.0;
constexpr double kFastScrollerTrackDuration = 0.5;
constexpr double kFastScrollerWidenDuration = 0.3;
// Each pan event stops the knob from following the list for this many seconds. The jumps a drag
// causes also report scrolling, which would otherwise pull the knob away from the finger.
constexpr double kFastScrollerDragPause = 5;
constexpr double kFastScrollerTrackPause = 0.5;
constexpr double kFastScrollerHideAfterScroll = 3;
constexpr double kFastScrollerCornerRadius = 20;

// Moves the shadow between two views: the knob alone has it at rest, the whole strip while
// dragged. Off resets all four properties.
void fastScrollerShadow(pf::Layer& layer, bool on) {
    layer.setShadowColor(on ? pf::Color::darkGrayColor() : pf::Color::clearColor());
    layer.setShadowOffset(on ? pf::Size{0, 3} : pf::Size{0, 0});
    layer.setShadowOpacity(on ? 0.7 : 0);
    layer.setShadowRadius(on ? 3 : 0);
}

}  // namespace

// The knob's free travel: a 700 point high view with a 64 point top bar and a 50 point knob leaves
// 586.
double VLMomentsViewController::trackLength() {
    return view()->bounds().size.height - (fastScrollerHeightConstraint + topViewHeightConstraint);
}

// Keeps the initial top as a margin at both ends: were it 10, a track of 500 would give 10 for y =
// 0 and 490 for y = 500. The upper bound is applied last, so it wins on a track too short for both
// margins.
double VLMomentsViewController::adjustedYPositionMaxAllowed(double y, double maxAllowed) const {
    return std::min(maxAllowed - kVLFastScrollerInitialTop, std::max(y, kVLFastScrollerInitialTop));
}

// Turns the constraint values into frames, so a caller changes a value first and then calls this,
// inside an animation block if the change should slide. The trailing value is subtracted, so a
// negative one pushes the scroller towards and past the right edge.
void VLMomentsViewController::layoutFastScroller() {
    if (!fastScrollerInfoView || !isViewLoaded()) return;
    const double width = view()->bounds().size.width;
    fastScrollerInfoView->setFrame(pf::Rect{{width - fastScrollerWidthConstraint - fastScrollerTrailingConstraint,
                                             topViewHeightConstraint + fastScrollerTopConstraint},
                                            {fastScrollerWidthConstraint, fastScrollerHeightConstraint}});
    fastScrollerThumbImage->setFrame(pf::Rect{{fastScrollerWidthConstraint - scrollerKnobWidthConstraint, 0},
                                              {scrollerKnobWidthConstraint, fastScrollerHeightConstraint}});
    fastScrollLabel->setFrame(pf::Rect{
        {8, 0},
        {std::max(0.0, fastScrollerWidthConstraint - scrollerKnobWidthConstraint - 8), fastScrollerHeightConstraint}});
}

void VLMomentsViewController::updateFastScrollerVisibility(long days) {
    const bool hidden = days < kVLFastScrollerMinimumDays;
    for (const auto& v :
         std::vector<std::shared_ptr<pf::View>>{fastScrollerInfoView, fastScrollLabel, fastScrollerThumbImage})
        if (v) v->setHidden(hidden);
}

// The canHide flag is read when the delay ends, not when the call is made, so a scroll that starts
// meanwhile holds back a pending hide.
void VLMomentsViewController::updateFastScrollerAfterDelayMoveOffScreen(double seconds, bool off) {
    std::weak_ptr<VLMomentsViewController> weak = strongTimeline();
    pf::DispatchQueue::main().after(seconds, [weak, off] {
        auto me = weak.lock();
        if (!me) return;
        // The scroller is already in place, so there is nothing to do unless this is a hide that
        // is allowed now.
        if (me->fastScrollerTrailingConstraint == 0 && (!me->canHide || !off)) return;
        if (off && me->canHide) {
            if (me->filtersHintBar) me->filtersHintBar->moveCloseButtonToOffset(0);
            me->fastScrollerTrailingConstraint = -kVLFastScrollerWidth;
        } else {
            if (me->filtersHintBar)
                me->filtersHintBar->moveCloseButtonToOffset(std::floor(me->scrollerKnobWidthConstraint));
            me->fastScrollerTrailingConstraint = 0;
        }
        pf::View::animateWithDuration(kFastScrollerSlideDuration, 0, 0.9, 1.0, 0, [weak] {
            if (auto s = weak.lock()) s->layoutFastScroller();
        });
    });
}

void VLMomentsViewController::scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>&) {
    // Cleared first, because the hide scheduled by an earlier scroll may still be pending and must
    // find it false.
    canHide = false;
    updateFastScrollerAfterDelayMoveOffScreen(0, false);
}

void VLMomentsViewController::scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>&) {
    canHide = true;
    updateFastScrollerAfterDelayMoveOffScreen(kFastScrollerHideAfterScroll, true);
}

// Also reached after the animated jumps of a knob drag. Cells drawn during a drag don't ask for
// their items, so this asks for them where the jump ended.
void VLMomentsViewController::scrollViewDidEndScrollingAnimation(const std::shared_ptr<pf::ScrollView>&) {
    fetchDetailsIfNeededForSection(sectionOfFirstVisibleItem());
}

// The visible paths come in no promised order, so the smallest is taken. With no visible item the
// list counts as being at its top.
long VLMomentsViewController::sectionOfFirstVisibleItem() {
    auto paths = collectionView->indexPathsForVisibleItems();
    if (paths.empty()) return 0;
    return std::min_element(paths.begin(), paths.end())->section;
}

void VLMomentsViewController::scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>&) {
    if (animating || (fastScrollPanGesture && fastScrollPanGesture->state() != pf::GestureRecognizer::State::Possible))
        return;
    const long n = static_cast<long>(managedObjectDates.size());
    if (n == 0) return;  // no days, no track to follow
    const long h = sectionOfFirstVisibleItem();
    const double track = trackLength();
    // The position goes by day, not by content offset: with a track of 600 and 30 days, day 12
    // puts the knob at 240.
    const double y = track / static_cast<double>(n) * static_cast<double>(h);
    // Scroll events come much faster than the half-second move, so later ones are skipped until
    // the pause ends.
    animating = true;
    std::weak_ptr<VLMomentsViewController> weak = strongTimeline();
    pf::DispatchQueue::main().after(kFastScrollerTrackPause, [weak] {
        if (auto me = weak.lock()) me->animating = false;
    });
    fastScrollerTopConstraint = adjustedYPositionMaxAllowed(y, track);
    pf::View::animateWithDuration(kFastScrollerTrackDuration, 0, 1.0, 1.0, 0, [weak] {
        if (auto me = weak.lock()) me->layoutFastScroller();
    });
}

void VLMomentsViewController::scrollToSectionAnimated(long section, bool animated) {
    // Checked against the collection view's own counts, since it can't scroll to a path it doesn't
    // have. An empty section has no item 0 to scroll to.
    if (section < 0 || section >= collectionView->numberOfSections()) return;
    if (collectionView->numberOfItemsInSection(section) <= 0) return;
    collectionView->scrollToItemAtIndexPath(pf::IndexPath::indexPathForItem(0, section),
                                            pf::kCollectionViewScrollPositionCenteredVertically, animated);
}

bool VLMomentsViewController::knobFingerMoving() const {
    return dragInProgress ||
           (fastScrollPanGesture && fastScrollPanGesture->state() == pf::GestureRecognizer::State::Changed);
}

// The two heights answer different questions: the one in the screen's view places the knob on the
// track, the one in the knob's own view tells when the finger has slid above it.
void VLMomentsViewController::fastScrollerPanGesture(pf::GestureRecognizer& recognizer) {
    const double inView = recognizer.locationInView(view().get()).y;
    const double inOwn = recognizer.locationInView(recognizer.view().get()).y;
    handleFastScrollerPan(recognizer.state(), inView, inOwn);
}

void VLMomentsViewController::handleFastScrollerPan(pf::GestureRecognizer::State state, double yInView,
                                                    double yInOwnView) {
    using State = pf::GestureRecognizer::State;
    const long n = static_cast<long>(managedObjectDates.size());
    if (n == 0) return;  // nothing to drag through
    canHide = false;
    dragInProgress = true;
    const bool ended = state == State::Ended || state == State::Cancelled || state == State::Failed;
    if (ended) {
        canHide = true;
        updateFastScrollerAfterDelayMoveOffScreen(kFastScrollerHideAfterScroll, true);
    }
    fastScrollerTrailingConstraint = 0;
    animating = true;
    std::weak_ptr<VLMomentsViewController> weak = strongTimeline();
    pf::DispatchQueue::main().after(kFastScrollerDragPause, [weak] {
        if (auto me = weak.lock()) me->animating = false;
    });
    const double track = trackLength();
    // Puts the knob's centre under the finger: with a 64 point top bar and a 50 point knob, a
    // finger at 364 gives 364 - (25 + 64) = 275.
    double v = yInView - (fastScrollerHeightConstraint * 0.5 + topViewHeightConstraint);
    if (v < 1) v = 0;
    if (v > track) v = track;
    fastScrollerTopConstraint = adjustedYPositionMaxAllowed(v, track);
    layoutFastScroller();
    if (yInOwnView < 0 && fastScrollPanGesture && !ended) {
        // A finger that leaves the top of the knob cancels the drag.
        fastScrollPanGesture->setEnabled(false);
        fastScrollPanGesture->setEnabled(true);
        state = State::Cancelled;
    }
    // Maps the track to the days: on a track of 586 with 30 days, 275 gives 14.08, so day 14. At
    // the very end the quotient is 30, which the minimum turns into 29, the last index. It uses v
    // without the margins, so the first and last day can both be reached.
    const long i = track > 0 ? std::min(n - 1, static_cast<long>(v * static_cast<double>(n) / track)) : 0;
    if (state == State::Changed || state == State::Began) {
        setupFastScrollKnobWithLabel(managedObjectDates[static_cast<std::size_t>(std::max(0L, i))]);
        // The label call above has just set monthChanged if the text differs. Day 0 passes as
        // well, because dragging back to it within its own month doesn't change the text.
        if (i == 0 || monthChanged) {
            monthChanged = false;
            scrollToSectionAnimated(i, true);
        }
        return;
    }
    if (state == State::Ended || state == State::Cancelled || state == State::Failed) {
        setupSimpleFastScrollKnob();
        fastScrollReleasedAtSection(std::max(0L, i));
        dragInProgress = false;
    }
}

void VLMomentsViewController::fastScrollReleasedAtSection(long section) {
    fetchDetailsIfNeededForSection(section);
}

void VLMomentsViewController::setupFastScrollKnobWithLabel(const VLMomentsDateSummaryPtr& day) {
    const std::string text = day && day->dateString() ? dateForFastScrollLabel(*day->dateString()).value_or("") : "";
    // The label itself remembers the last month, so it is compared before the new text is set. A
    // missing day or date gives an empty text, which counts as a change if a month was shown.
    if (text != fastScrollLabel->text()) monthChanged = true;
    fastScrollLabel->setText(text);
    // The pan handler calls this on every move. The width test limits the restyling to the first
    // call after the scroller was narrow.
    if (fastScrollerWidthConstraint != kVLFastScrollerWidth) {
        fastScrollerInfoView->setBackgroundColor(pf::Color::whiteColor());
        fastScrollLabel->setTextColor(pf::Color::darkGrayColor());
        fastScrollerShadow(*fastScrollerInfoView->layer(), true);
        fastScrollerInfoView->layer()->setMasksToBounds(false);
        fastScrollerShadow(*fastScrollerThumbImage->layer(), false);
        fastScrollerThumbImage->setClipsToBounds(true);
        fastScrollerWidthConstraint = kVLFastScrollerWidth;
        std::weak_ptr<VLMomentsViewController> weak = strongTimeline();
        pf::View::animateWithDuration(kFastScrollerWidenDuration, [weak] {
            if (auto me = weak.lock()) me->layoutFastScroller();
        });
    }
}

// Returns to the resting look. The width shrinks first; background, text and shadows change in the
// completion, so the strip keeps its look while it narrows.
void VLMomentsViewController::setupSimpleFastScrollKnob() {
    fastScrollerInfoView->layer()->setCornerRadius(kFastScrollerCornerRadius);
    fastScrollerWidthConstraint = kVLFastScrollerKnobWidth;
    std::weak_ptr<VLMomentsViewController> weak = strongTimeline();
    pf::View::animateWithDuration(
        kFastScrollerWidenDuration,
        [weak] {
            if (auto me = weak.lock()) me->layoutFastScroller();
        },
        [weak](bool) {
            auto me = weak.lock();
            // A drag that started meanwhile keeps its tag.
            if (!me || me->dragInProgress) return;
            me->fastScrollerInfoView->setBackgroundColor(pf::Color::clearColor());
            me->fastScrollLabel->setText("");
            fastScrollerShadow(*me->fastScrollerInfoView->layer(), false);
            me->fastScrollerInfoView->layer()->setMasksToBounds(false);
            me->fastScrollerThumbImage->layer()->setCornerRadius(kFastScrollerCornerRadius);
            fastScrollerShadow(*me->fastScrollerThumbImage->layer(), true);
            me->fastScrollerThumbImage->layer()->setMasksToBounds(false);
        });
}
