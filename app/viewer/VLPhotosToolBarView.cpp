/*
 * Provides the slideshow's playback bar and a view that hosts a player layer. Button presses reach
 * the bar's own methods, which pass them to the delegate if there is one. The play/pause state
 * lives in playButtonState_; changing it only requests a layout, and layoutSubviews then puts the
 * matching button into the toolbar.
 */
#include "app/viewer/VLPhotosToolBarView.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"

VLPhotosToolBarView::VLPhotosToolBarView(const pf::Rect& frame) : pf::View(frame) {
    toolbar_ = pf::Toolbar::create();
    toolbar_->setFrame(bounds());
    toolbar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    toolbar_->setBarStyle(pf::BarStyle::Black);
    toolbar_->setTranslucent(true);
    toolbar_->setUserInteractionEnabled(true);
    toolbar_->setAlpha(0.8f);
    // The view owns its buttons, and clears their actions when it goes.
    auto press = [this](void (VLPhotosToolBarView::*action)()) { return [this, action] { (this->*action)(); }; };
    // Each action holds a raw pointer to this view, so it is valid only during the view's
    // lifetime.
    previousButton_ = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::Rewind,
                                                        press(&VLPhotosToolBarView::previousButtonPressed));
    nextButton_ = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FastForward,
                                                    press(&VLPhotosToolBarView::nextButtonPressed));
    playButton_ = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::Play,
                                                    press(&VLPhotosToolBarView::playButtonPressed));
    // Play and pause share one handler, which decides by playButtonState_ and not by the button
    // pressed.
    pauseButton_ = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::Pause,
                                                     press(&VLPhotosToolBarView::playButtonPressed));
    auto flexible = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, {});
    auto fixed = pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FixedSpace, {});
    fixed->setWidth(kFixedSpaceWidth);
    // The play/pause slot is index 5 of these 11 items. layoutSubviews finds it by
    // kPlayPauseIndex, so adding or moving items before it means changing that constant too.
    toolbar_->setItems({flexible, fixed, previousButton_, fixed, flexible, pauseButton_, flexible, fixed, nextButton_,
                        fixed, flexible});
    addSubview(toolbar_);
    setPlayButtonState(kPlaying);
}

VLPhotosToolBarView::~VLPhotosToolBarView() {
    delegate_.reset();
    // Items outliving the view must not call into it.
    for (const auto& item : {previousButton_, nextButton_, playButton_, pauseButton_}) item->setAction({});
}

std::shared_ptr<VLPhotosToolBarView> VLPhotosToolBarView::create(const pf::Rect& frame) {
    return std::make_shared<VLPhotosToolBarView>(frame);
}

void VLPhotosToolBarView::setPlayButtonState(long state) {
    playButtonState_ = state;
    setNeedsLayout();
}

void VLPhotosToolBarView::layoutSubviews() {
    pf::View::layoutSubviews();
    toolbar_->setFrame(bounds());
    auto items = toolbar_->items();
    if (items.size() <= kPlayPauseIndex) return;
    // The button shows what a press will do: play while paused, pause in any other state. The list
    // is a local copy, so it has to be set back on the toolbar.
    items[kPlayPauseIndex] = playButtonState_ == kPaused ? playButton_ : pauseButton_;
    toolbar_->setItems(items);
}

void VLPhotosToolBarView::playButtonPressed() {
    auto d = delegate();
    if (playButtonState_ == kPlaying) {
        // The state changes before the delegate is called, so a delegate that sets the state
        // itself has the last word. In a state other than kPlaying or kPaused a press does
        // nothing.
        setPlayButtonState(kPaused);
        if (d) d->pauseButtonWasPressed();
    } else if (playButtonState_ == kPaused) {
        setPlayButtonState(kPlaying);
        if (d) d->playButtonWasPressed();
    }
}

void VLPhotosToolBarView::nextButtonPressed() {
    // Moving to another photo leaves the play/pause state alone.
    if (auto d = delegate()) d->nextButtonWasPressed();
}

void VLPhotosToolBarView::previousButtonPressed() {
    if (auto d = delegate()) d->previousButtonWasPressed();
}

VLPlayerView::VLPlayerView(const pf::Rect& frame) : pf::View(frame), playerLayer_(pf::PlayerLayer::layer()) {
    playerLayer_->setFrame(bounds());
    layer()->addSublayer(playerLayer_);
}

void VLPlayerView::layoutSubviews() {
    pf::View::layoutSubviews();
    // The player layer is a plain sublayer and does not follow the view's size by itself, so each
    // layout pass fits it to the bounds again.
    playerLayer_->setFrame(bounds());
}
