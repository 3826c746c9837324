/*
 * Slides a label into view by the bar's own height and slides it back after a delay or a tap.
 * Showing a hint sets and fits the text, restarts the hide timer and moves the bar only if it was
 * hidden. The hintBarHidden_ flag pairs each downward move with one upward move, which matters
 * because the moves are relative to the current frame.
 */
#include "app/actionbar/VLHintBarView.h"

#include <cmath>
#include <limits>

#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Seconds, counted from the latest hint rather than from when the bar first appeared.
constexpr double kHintBarAutoHideDelay = 4.0;
constexpr double kHintBarSlideDuration = 0.4;
constexpr float kHintBarLabelAlpha = 0.85f;
constexpr double kHintBarLineSpacing = 5;
// A shrunk hint stays readable at least as a 1-pt font, never 0 or less.
constexpr float kHintBarSmallestFontSize = 1.0f;

}  // namespace

VLHintBarView::VLHintBarView(const pf::Rect& frame) : pf::View(frame) {}

// Setup runs after make_shared because setUp calls shared_from_this, which does not work inside
// the constructor.
std::shared_ptr<VLHintBarView> VLHintBarView::initWithFrame(const pf::Rect& frame) {
    auto bar = std::make_shared<VLHintBarView>(frame);
    bar->setUp();
    return bar;
}

void VLHintBarView::setUp() {
    // The frame given at creation is taken as the hidden position, so the first show moves the bar
    // down from there.
    hintBarHidden_ = true;
    hintBarlabel_ = VLAttributedLabel::create(bounds());
    hintBarlabel_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    hintBarlabel_->setBackgroundColor(hintBarColor());
    hintBarlabel_->setAlpha(kHintBarLabelAlpha);
    hintBarlabel_->setTextColor(defaultTextColor());
    hintBarlabel_->setHighlightedTextColor(defaultTextColor());
    hintBarlabel_->setFont(defaultHintTextFont());
    hintBarlabel_->setHorizontalTextAlignment(2);
    hintBarlabel_->setVerticalTextAlignment(1);
    hintBarlabel_->setNonOverflowLineBreakMode(0);
    hintBarlabel_->setOverflowLineBreakMode(3);
    hintBarlabel_->setLineSpacing(kHintBarLineSpacing);
    hintBarlabel_->setNumberOfLines(0);
    addSubview(hintBarlabel_);

    // The bar owns the recognizer, so a strong capture here would form a cycle and keep both
    // alive.
    std::weak_ptr<VLHintBarView> weak = std::static_pointer_cast<VLHintBarView>(shared_from_this());
    hintBarTapRecognizer_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto bar = weak.lock()) bar->handleTapFrom(recognizer);
    });
    addGestureRecognizer(hintBarTapRecognizer_);
}

void VLHintBarView::showHintBarWithText(const std::vector<std::shared_ptr<VLAttributedElement>>& elements,
                                        bool animated) {
    hintBarlabel_->setElements(elements);
    // Back to full size before measuring, or a hint that follows a shrunken one would keep the
    // small font.
    hintBarlabel_->setFont(defaultHintTextFont());
    // The practically unlimited width gives the text's natural width without wrapping. With a bar
    // 300 wide, insets of 10 on each side, a measured width of 400 and a 16-point font, the new
    // size is floor(280 / 400 * 16) = 11.
    const pf::Size measured =
        hintBarlabel_->sizeThatFits(pf::Size{std::numeric_limits<double>::max(), bounds().height()});
    const double barWidth = bounds().width();
    if (measured.width > barWidth) {
        const pf::EdgeInsets insets = hintBarlabel_->contentInsets();
        const auto font = hintBarlabel_->font();
        const float size = std::floor(
            static_cast<float>((barWidth - (insets.left + insets.right)) / measured.width * font->pointSize()));
        hintBarlabel_->setFont(font->fontWithSize(std::max(size, kHintBarSmallestFontSize)));
    }
    hintBarlabel_->setNeedsDisplay();
    setNeedsDisplay();
    showHintBarWithAnimation(animated);
}

void VLHintBarView::showHintBarWithPlainText(const std::string& text, bool animated) {
    auto element = VLAttributedElement::textElementWithText(text);
    element->textColor = defaultTextColor();
    showHintBarWithText({element}, animated);
}

void VLHintBarView::showHintBarWithAnimation(bool animated) {
    pf::RunLoop& loop = pf::RunLoop::main();
    // Drops the hide still pending from an earlier hint. If a second hint arrives 3 seconds after
    // the first, the bar hides at 7 seconds, not at 4.
    loop.cancelPreviousPerformRequests(this);
    std::weak_ptr<VLHintBarView> weak = std::static_pointer_cast<VLHintBarView>(shared_from_this());
    loop.after(kHintBarAutoHideDelay, this, "hideHintBarWithAnimation:", pf::Value(true), [weak] {
        if (auto bar = weak.lock()) bar->hideHintBarWithAnimation(true);
    });
    // The timer is already renewed at this point; moving a visible bar again would push it down by
    // a second height.
    if (!hintBarHidden_) return;
    hintBarHidden_ = false;
    moveBy(frame().height(), animated);
}

void VLHintBarView::hideHintBarWithAnimation(bool animated) {
    // Also covers the timer firing after a tap has already hidden the bar, which would otherwise
    // move it up twice.
    if (hintBarHidden_) return;
    hintBarHidden_ = true;
    moveBy(-frame().height(), animated);
}

// Shifts the frame by dy instead of setting a fixed position. A bar 40 high at y -40 goes to 0 and
// back to -40, which works out only if its height stays the same between show and hide.
void VLHintBarView::moveBy(double dy, bool animated) {
    std::weak_ptr<VLHintBarView> weak = std::static_pointer_cast<VLHintBarView>(shared_from_this());
    auto move = [weak, dy] {
        auto bar = weak.lock();
        if (!bar) return;
        pf::Rect moved = bar->frame();
        moved.origin.y += dy;
        bar->setFrame(moved);
    };
    if (animated)
        pf::View::animateWithDuration(kHintBarSlideDuration, move);
    else
        move();
    // Called for both directions, whether or not the move is animated.
    if (auto d = delegate()) d->hintBarDidMove(animated);
}

void VLHintBarView::handleTapFrom(pf::GestureRecognizer& recognizer) {
    if (recognizer.state() != pf::GestureRecognizer::State::Ended) return;
    hideHintBarWithAnimation(true);
    // Posted only for a tap, so observers can tell a user's dismissal from the timed one. The bar
    // is already marked hidden when they run.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLHintBarClosedByUserNotifications, nullptr,
                                                                  pf::Dictionary());
}
