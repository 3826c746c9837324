/*
 * Shows a vertical strip of index titles that slides in, hides itself after a delay, and reports
 * the title on which a long press ends. During the press a flag beside the strip, joined to it by
 * a small bridge, shows the current title. Touches go from userPressedDown through indexOfPoint to
 * moveFlagToIndex, with flagIndex_ carrying the choice until the finger lifts. show and hide slide
 * between two remembered rectangles, and a single delayed request on the main run loop, keyed by
 * this view, drives the automatic hiding.
 */
#include "app/toolkit/VLTableIndexView.h"

#include <algorithm>
#include <cmath>

#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

VLTableIndexView::VLTableIndexView(std::vector<std::string> titles, double fontSize)
    : pf::View(pf::Rect{}), fontSize_(fontSize), indexTitles_(std::move(titles)) {}

std::shared_ptr<VLTableIndexView> VLTableIndexView::create(std::vector<std::string> titles, double fontSize) {
    auto view = std::make_shared<VLTableIndexView>(std::move(titles), fontSize);
    // Set-up needs the shared owner for the recogniser's weak reference, so it cannot be part of
    // the constructor.
    view->setup();
    return view;
}

std::shared_ptr<VLTableIndexView> VLTableIndexView::create() {
    return create({}, 17);
}

VLTableIndexView::~VLTableIndexView() {
    // The pending request is keyed by this raw address, so it is withdrawn before the address can
    // be reused by another object.
    cancelHide();
    delegate_.reset();
}

void VLTableIndexView::setup() {
    isVisible_ = true;
    ignoreFrameSetting_ = false;
    setupDisplayAndHidePositions();
    if (!innerView_) {
        innerView_ = pf::View::create();
        innerView_->setBackgroundColor(pf::Color::clearColor());
        innerView_->setClipsToBounds(true);
        innerView_->layer()->setCornerRadius(15);
        addSubview(innerView_);
    }
    // The titles are passed by value, so setupTitles works on a copy while it replaces the member.
    // innerView_ must exist by now, since the labels are added to it.
    setupTitles(indexTitles_, fontSize_);
    if (!longPressRecognizer_) {
        std::weak_ptr<VLTableIndexView> weak = self<VLTableIndexView>();
        // The view keeps the recogniser and the recogniser keeps this closure, so a strong capture
        // would stop the view from ever being freed.
        longPressRecognizer_ = pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
            if (auto me = weak.lock()) me->userPressedDown(r);
        });
        longPressRecognizer_->setMinimumPressDuration(0.1);
    }
    if (!flagView_) {
        flagView_ = pf::View::create();
        flagView_->setClipsToBounds(true);
        flagView_->layer()->setCornerRadius(5);
        flagView_->setBackgroundColor(UIControlsHighlightBackgroundColor());
        addSubview(flagView_);
    }
    if (!flagLabel_) {
        flagLabel_ = std::make_shared<pf::Label>(pf::Rect{});
        flagLabel_->setTextColor(UIControlsHighlightTextColor());
        flagLabel_->setBackgroundColor(UIControlsHighlightBackgroundColor());
        flagLabel_->setTextAlignment(pf::TextAlignment::Center);
        flagView_->addSubview(flagLabel_);
    }
    if (!bridgeView_) {
        bridgeView_ = pf::View::create();
        bridgeView_->setBackgroundColor(UIControlsHighlightBackgroundColor());
        addSubview(bridgeView_);
    }
    flagIndex_ = 0;
    addGestureRecognizer(longPressRecognizer_);
    hideFlagView();
}

// Remembers where the strip rests and where it hides, one full width to the right. A frame at x
// 290 and 30 wide hides at x 320.
void VLTableIndexView::setupDisplayAndHidePositions() {
    displayRect_ = frame();
    hideRect_ = frame().offsetBy(frame().width(), 0);
}

void VLTableIndexView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    // While a slide is under way, a frame set from outside must not be taken as the new resting
    // place.
    if (!ignoreFrameSetting_) setupDisplayAndHidePositions();
}

void VLTableIndexView::setupTitles(std::vector<std::string> titles, double fontSize) {
    // The old labels leave the superview before the list is cleared; otherwise they would stay on
    // screen under the new ones.
    for (auto& label : indexViews_) label->removeFromSuperview();
    indexViews_.clear();
    for (const auto& title : titles) {
        auto label = std::make_shared<pf::Label>(pf::Rect{});
        label->setText(title);
        label->setFont(pf::Font::systemFontOfSize(fontSize));
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setBackgroundColor(pf::Color::clearColor());
        label->setTextColor(UIControlsDefaultTextColor());
        innerView_->addSubview(label);
        indexViews_.push_back(label);
    }
    indexTitles_ = std::move(titles);
    // Layout is forced at once, so the new labels have their frames when this returns and a touch
    // can be matched to them.
    setNeedsLayout();
    layoutIfNeeded();
}

void VLTableIndexView::layoutSubviews() {
    const double w = bounds().width(), h = bounds().height();
    // The strip is 30 wide and centred, which with its corner radius of 15 gives it round ends.
    innerView_->setFrame(pf::Rect(w * 0.5 - 15, 0, 30, h));
    const double H = innerView_->frame().height();
    const auto n = static_cast<double>(indexViews_.size());
    if (n > 0) {
        // Leaves 15 points free at each end and shares out the rest in whole points. Rounding up
        // can overshoot, and top spreads the excess over both ends: for a height of 500 and 27
        // titles, 470 / 27 becomes 18, the rows need 486, and top is -8 + 15 = 7.
        const double row = std::ceil((H - 30) / n);
        const double top = std::floor((H - 30 - row * n) * 0.5) + 15;
        for (std::size_t i = 0; i < indexViews_.size(); ++i) {
            indexViews_[i]->setFont(pf::Font::systemFontOfSize(fontSize_));
            indexViews_[i]->setFrame(pf::Rect(0, top + row * static_cast<double>(i), innerView_->frame().width(), row));
        }
    }
    // During set-up the labels are laid out before the flag exists.
    if (!flagView_ || !flagLabel_ || !bridgeView_) return;
    // The flag follows its label, so it is placed after the labels have their new frames.
    moveFlagToIndex(flagIndex_);
    flagLabel_->setFrame(flagView_->bounds());
}

// Maps a touch in this view's coordinates to a title by height alone; the horizontal position is
// ignored. A touch above the first label gives 0, and so does an empty strip, so callers still
// check the result against the number of titles.
unsigned long VLTableIndexView::indexOfPoint(pf::Point point) const {
    if (indexViews_.empty()) return 0;
    const pf::Point p = convertPointToView(point, innerView_.get());
    // Below the top of the last label: the last index (the strip's own count, not a fixed 27).
    if (p.y >= indexViews_.back()->frame().minY()) return static_cast<unsigned long>(indexViews_.size() - 1);
    for (std::size_t i = 0; i < indexViews_.size(); ++i) {
        const pf::Rect f = indexViews_[i]->frame();
        if (p.y >= f.minY() && p.y < f.maxY()) return static_cast<unsigned long>(i);
    }
    return 0;
}

void VLTableIndexView::moveFlagToIndex(unsigned long index) {
    // The strip must not slide away while the finger is moving over it. The countdown starts again
    // when the gesture ends or is cancelled.
    cancelHide();
    const pf::Rect inner = innerView_->frame();
    flagView_->setFrame(
        pf::Rect(inner.minX() - flagViewSize_.width - 10, 0, flagViewSize_.width, flagViewSize_.height));
    // With an index out of range the flag gets its size and horizontal place, but no height to
    // point at.
    if (index < indexViews_.size()) {
        const pf::Rect label = indexViews_[index]->frame();
        // The label's centre is in the inner strip's coordinates while the flag belongs to this
        // view, so it is converted before it is used.
        const pf::Point centre = innerView_->convertPointToView({label.midX(), label.midY()}, this);
        flagView_->setCenter({flagView_->center().x, centre.y});
        flagLabel_->setFrame(flagView_->bounds());
        const pf::Rect flag = flagView_->frame();
        bridgeView_->setFrame(pf::Rect(flag.minX() + flag.height(), flag.midY() - 8, 10, 16));
    }
}

void VLTableIndexView::setFlagTitleForIndex(unsigned long index) {
    if (index < indexTitles_.size()) flagLabel_->setText(indexTitles_[index]);
}

void VLTableIndexView::showFlagView() {
    flagView_->setHidden(false);
    bridgeView_->setHidden(false);
}

void VLTableIndexView::hideFlagView() {
    flagView_->setHidden(true);
    bridgeView_->setHidden(true);
}

void VLTableIndexView::setDarkColor() {
    innerView_->setBackgroundColor(UIControlsHighlightBackgroundColor());
    for (auto& label : indexViews_) label->setTextColor(UIControlsHighlightTextColor());
}

void VLTableIndexView::setLightColor() {
    innerView_->setBackgroundColor(pf::Color::clearColor());
    for (auto& label : indexViews_) label->setTextColor(UIControlsDefaultTextColor());
}

// Flips the titles and rewrites the existing labels in place, so no new layout is needed. An empty
// strip is left as it is.
void VLTableIndexView::reverseTitles() {
    if (indexViews_.empty()) return;
    std::reverse(indexTitles_.begin(), indexTitles_.end());
    for (std::size_t i = 0; i < indexViews_.size() && i < indexTitles_.size(); ++i)
        indexViews_[i]->setText(indexTitles_[i]);
}

void VLTableIndexView::userPressedDown(pf::GestureRecognizer& recognizer) {
    using State = pf::GestureRecognizer::State;
    switch (recognizer.state()) {
        case State::Began:
        case State::Changed: {
            // The dark look is applied once, when the press begins; later moves change the flag
            // alone.
            if (recognizer.state() == State::Began) {
                setDarkColor();
                showFlagView();
            }
            const pf::Point p = recognizer.locationInView(this);
            if (bounds().containsPoint(p)) {
                flagIndex_ = indexOfPoint(p);
                moveFlagToIndex(flagIndex_);
                setFlagTitleForIndex(flagIndex_);
                // Shown again on each move inside the strip, and hidden together with its bridge
                // once the finger leaves.
                showFlagView();
            } else {
                hideFlagView();
                // Off and on again: the gesture is cancelled.
                recognizer.setEnabled(false);
                recognizer.setEnabled(true);
            }
            break;
        }
        case State::Ended: {
            setLightColor();
            hideFlagView();
            // A selection is reported once, when the finger lifts, and not for each title passed
            // on the way. It is the last index stored by a touch inside the strip.
            if (auto d = delegate_.lock()) d->indexViewDidSelectIndex(*this, flagIndex_);
            scheduleHide();
            break;
        }
        case State::Cancelled:
        case State::Failed:
            setLightColor();
            hideFlagView();
            scheduleHide();
            break;
        case State::Possible:
            break;
    }
}

// Calls the base setter directly, so a slide to the hidden place does not overwrite the remembered
// rectangles.
void VLTableIndexView::moveTo(const pf::Rect& frame) {
    pf::View::setFrame(frame);
}

void VLTableIndexView::show(bool animated) {
    cancelHide();
    auto d = delegate_.lock();
    // With a metadata filter applied the strip is not offered: a request to show it turns into
    // hiding it, and the delegate hears indexViewWillHide instead of indexViewWillShow.
    if (d && d->isMetadataFilterApplied()) {
        hide(true);
        return;
    }
    // Told even if the strip is already visible; in that case the call just restarts the
    // countdown.
    if (d) d->indexViewWillShow();
    bool started = false;
    if (!isVisible_) {
        isVisible_ = true;
        ignoreFrameSetting_ = true;
        if (animated) {
            started = true;
            std::weak_ptr<VLTableIndexView> weak = self<VLTableIndexView>();
            const pf::Rect target = displayRect_;
            pf::View::animateWithDuration(
                1,
                [weak, target] {
                    if (auto me = weak.lock()) me->moveTo(target);
                },
                [weak](bool) {
                    if (auto me = weak.lock()) {
                        me->ignoreFrameSetting_ = false;
                        // The countdown starts when the slide has finished, so the 1 second of
                        // movement is not taken out of the visible time.
                        me->scheduleHide();
                    }
                });
        } else {
            moveTo(displayRect_);
            ignoreFrameSetting_ = false;
        }
    }
    // Covers the unanimated show and the strip that was already visible; an animated one schedules
    // itself on completion.
    if (!started) scheduleHide();
}

void VLTableIndexView::hide(bool animated) {
    cancelHide();
    // Comes before the visibility test, so the delegate hears of each call, even when the strip is
    // already hidden.
    if (auto d = delegate_.lock()) d->indexViewWillHide();
    if (!isVisible_) return;
    // Set before the slide ends, so a second hide during the movement does not start another
    // animation.
    isVisible_ = false;
    ignoreFrameSetting_ = true;
    if (animated) {
        std::weak_ptr<VLTableIndexView> weak = self<VLTableIndexView>();
        const pf::Rect target = hideRect_;
        pf::View::animateWithDuration(
            1,
            [weak, target] {
                if (auto me = weak.lock()) me->moveTo(target);
            },
            [weak](bool) {
                if (auto me = weak.lock()) me->ignoreFrameSetting_ = false;
            });
    } else {
        moveTo(hideRect_);
        ignoreFrameSetting_ = false;
    }
}

void VLTableIndexView::scheduleHide() {
    // Dropping the earlier request first leaves at most one pending, and each call restarts the
    // full delay. The request holds the view weakly and so does not prolong its life.
    cancelHide();
    std::weak_ptr<VLTableIndexView> weak = self<VLTableIndexView>();
    pf::RunLoop::main().after(kAutoHideDelay, this, [weak] {
        if (auto me = weak.lock()) me->hide(true);
    });
}

void VLTableIndexView::cancelHide() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}
