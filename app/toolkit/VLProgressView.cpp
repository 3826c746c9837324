/*
 * Draws one download either as a bordered bar or as a veil with a button over a thumbnail, and
 * passes taps on to a weakly held delegate. Both looks are built once as hidden subviews;
 * configureForType then unhides the set that fits the type, and the state calls swap the veil's
 * buttons. Progress and style are kept as plain values that turn into frames in setProgress,
 * changeDownloadProgressWithStyle and layoutSubviews. The state calls requeue themselves on the
 * main thread when needed, whereas the progress, style and type calls act on the calling thread.
 */
#include "app/toolkit/VLProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

namespace {

// Picks the veil over the bordered bar. Type 5 shares the look, but the downloading, paused,
// finished and waiting states below test for type 2 alone.
bool overlayLook(long type) {
    return type == 2 || type == 5;
}

// A null name yields a null image instead of a lookup; style 4 relies on this to give the
// indicator no picture.
pf::ImagePtr progressImageNamed(const char* name) {
    return name ? pf::Image::imageNamed(name) : nullptr;
}

}  // namespace

// Stores the type and nothing more, so the subview pointers are still null here. Most methods use
// them unchecked, which is why a view has to come from create.
VLProgressView::VLProgressView(const pf::Rect& frame, long type) : pf::View(frame), type_(type) {}

std::shared_ptr<VLProgressView> VLProgressView::create(const pf::Rect& frame, long type) {
    auto view = std::make_shared<VLProgressView>(frame, type);
    // Runs after make_shared because the button actions need a weak reference to the owning
    // pointer, which does not exist inside a constructor.
    view->setupDefaults();
    return view;
}

VLProgressView::~VLProgressView() {
    delegate_.reset();
}

void VLProgressView::setupDefaults() {
    createObjectIfNeeded();
    hideAllControls();
    // The constructor has already set type_ to this very value, so without the true flag the
    // unchanged-type test would return before any look was applied.
    configureForType(type_, true);
    changeDownloadProgressWithStyle(4);
    setProgress(0);
}

// Builds just the subviews that are still null, so repeated calls add no duplicates. The order of
// creation is also the stacking order: the empty track lies under the filled bar, and the veil
// under the three buttons that must stay visible on it.
void VLProgressView::createObjectIfNeeded() {
    std::weak_ptr<VLProgressView> weak = self<VLProgressView>();
    // Wraps a delegate method as a button action. The view owns the buttons and they hold the
    // actions, so a strong capture would form a cycle and keep the view alive. The delegate is
    // looked up at tap time, so one set after creation, or already gone, is handled.
    auto tell = [weak](void (VLProgressViewDelegate::*call)(VLProgressView&)) {
        return [weak, call] {
            auto me = weak.lock();
            if (!me) return;
            if (auto d = me->delegate_.lock()) ((*d).*call)(*me);
        };
    };
    const unsigned long flexible = pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight;
    auto button = [&](const char* normal, const char* down, std::function<void()> action) {
        auto b = pf::Button::buttonWithType(pf::ButtonType::Custom);
        b->setImage(progressImageNamed(normal), pf::kControlStateNormal);
        b->setImage(progressImageNamed(down), pf::kControlStateHighlighted);
        b->addTarget(std::move(action), pf::kControlEventTouchUpInside);
        b->setFrame(bounds());
        b->setAutoresizingMask(flexible);
        b->setHidden(true);
        addSubview(b);
        return b;
    };
    auto bar = [&](const char* image) {
        auto v = std::make_shared<pf::ImageView>(progressImageNamed(image));
        v->setFrame(bounds());
        v->setAutoresizingMask(flexible);
        v->setHidden(true);
        addSubview(v);
        return v;
    };
    if (!cancelButton_) {
        cancelButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
        if (auto bkg = progressImageNamed("progressbtnbkg"))
            cancelButton_->setBackgroundImage(bkg->stretchableImageWithLeftCapWidth(0, 0));
        cancelButton_->setTitle("x");
        cancelButton_->setTitleColor(pf::Color::colorWithRed(0.55, 0.55, 0.55, 1));
        cancelButton_->addTarget(tell(&VLProgressViewDelegate::cancelButtonPressed), pf::kControlEventTouchUpInside);
        cancelButton_->setHidden(true);
        addSubview(cancelButton_);
    }
    if (!emptyBar_) emptyBar_ = bar("download_background");
    if (!progressBar_) progressBar_ = bar("img_progressBar_active");
    if (!indicator_) indicator_ = bar("img_progressIndicator_active");
    if (!overlay_) {
        overlay_ = pf::View::create(bounds());
        overlay_->setBackgroundColor(pf::Color::colorWithWhite(1, 0.5));
        // The veil is decoration and takes no touches itself; taps are the buttons' business.
        overlay_->setUserInteractionEnabled(false);
        overlay_->setAutoresizingMask(flexible);
        overlay_->setHidden(true);
        addSubview(overlay_);
    }
    if (!downloadButton_)
        downloadButton_ = button("ico_content_overlay_pause_opaque", "ico_content_overlay_pause_opaque_down",
                                 tell(&VLProgressViewDelegate::talmetDownloadButtonPressed));
    if (!playButton_)
        playButton_ = button("ico_content_overlay_play_opaque", "ico_content_overlay_play_opaque_down",
                             tell(&VLProgressViewDelegate::talmetPlayButtonPressed));
    if (!waitingButton_)
        waitingButton_ = button("ico_content_overlay_waiting_opaque", "ico_content_overlay_waiting_opaque_down",
                                tell(&VLProgressViewDelegate::talmetWaitingButtonPressed));
}

void VLProgressView::setTableViewCellType(long type) {
    configureForType(type, false);
}

void VLProgressView::configureForType(long type, bool atInit) {
    // Setting the same type again must not disturb the state on show, for example a play button
    // would fall back to the waiting one.
    if (!atInit && type == type_) return;
    createObjectIfNeeded();
    // Both looks are wiped before one is applied. Going from type 4 to type 2 would otherwise
    // leave the bars, the 1 point border and the rounded corners around the thumbnail.
    hideAllControls();
    resetStyleDependentUI();
    if (overlayLook(type)) {
        overlay_->setHidden(false);
        // A veiled view starts out as waiting until a state call selects another button.
        waitingButton_->setHidden(false);
    } else {
        setClipsToBounds(true);
        layer()->setBorderColor(
            pf::Color::colorWithRed(static_cast<float>(0.8), static_cast<float>(0.79), static_cast<float>(0.79), 1));
        layer()->setBorderWidth(1);
        layer()->setCornerRadius(2);
        setBackgroundColor(pf::Color::whiteColor());
        for (pf::View* v : {static_cast<pf::View*>(cancelButton_.get()), static_cast<pf::View*>(emptyBar_.get()),
                            static_cast<pf::View*>(indicator_.get()), static_cast<pf::View*>(progressBar_.get())})
            v->setHidden(false);
    }
    type_ = type;
}

void VLProgressView::resetStyleDependentUI() {
    setClipsToBounds(false);
    layer()->setBorderColor(pf::Color::clearColor());
    layer()->setBorderWidth(0);
    layer()->setCornerRadius(0);
    setBackgroundColor(pf::Color::clearColor());
}

// Lets a method requeue itself: the caller passes its own pointer and returns on true. When the
// main thread runs the queued call, the same test answers false and the body goes ahead. If no
// shared owner can be had, nothing is queued and the answer is still true, so the body never runs
// off the main thread.
bool VLProgressView::handedToMain(void (VLProgressView::*method)()) {
    if (pf::RunLoop::isMainThread()) return false;
    // Kept alive until the main thread has run it; the caller does not wait.
    if (auto me = self<VLProgressView>()) pf::RunLoop::main().perform([me, method] { ((*me).*method)(); });
    return true;
}

// Hides the subviews but not the view itself, and leaves type, style and progress as they were.
void VLProgressView::returnControlsToDefault() {
    if (handedToMain(&VLProgressView::returnControlsToDefault)) return;
    hideAllControls();
}

// The null test lets this run before the subviews have been built.
void VLProgressView::hideAllControls() {
    for (pf::View* v : {static_cast<pf::View*>(downloadButton_.get()), static_cast<pf::View*>(playButton_.get()),
                        static_cast<pf::View*>(waitingButton_.get()), static_cast<pf::View*>(overlay_.get()),
                        static_cast<pf::View*>(cancelButton_.get()), static_cast<pf::View*>(progressBar_.get()),
                        static_cast<pf::View*>(indicator_.get()), static_cast<pf::View*>(emptyBar_.get())})
        if (v) v->setHidden(true);
    setNeedsDisplay();
}

void VLProgressView::setProgress(double progress) {
    // A value past 1 would draw the bar wider than its track.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    const pf::Rect b = bounds();
    // The veil shrinks from the bottom while its top edge stays put. At a height of 80 and a
    // progress of 0.25 it is 80 - 20 = 60 high, and at 1 it is gone. Style 1 also leaves here, so
    // its fixed bar frames are not overwritten.
    if (type_ == 2 || style_ == 1) {
        overlay_->setFrame(pf::Rect(b.minX(), b.minY(), b.width(), b.height() - std::floor(b.height() * progress_)));
        return;
    }
    // The bar is measured against the track's current frame and rounded down to whole points: a
    // track 200 wide at 0.333 gives 66. The 3 point marker then starts where the bar ends, here at
    // 66.
    const pf::Rect t = emptyBar_->frame();
    progressBar_->setFrame(pf::Rect(t.minX(), t.minY(), std::floor(t.width() * progress_), t.height()));
    indicator_->setFrame(pf::Rect(progressBar_->frame().maxX(), 0, 3, b.height()));
}

void VLProgressView::setBarImages(const char* empty, const char* filled, const char* indicator) {
    emptyBar_->setImage(progressImageNamed(empty));
    progressBar_->setImage(progressImageNamed(filled));
    indicator_->setImage(progressImageNamed(indicator));
}

// Styles 0, 2 and 3 swap pictures and leave the frames to setProgress and layoutSubviews. Styles 1
// and 4 also set frames of their own.
void VLProgressView::changeDownloadProgressWithStyle(long style) {
    const pf::Rect b = bounds();
    switch (style) {
        case 0:
            style_ = 0;
            setBarImages("download_background", "img_progressBar_active", "img_progressIndicator_active");
            break;
        case 1:
            // Progress is not shown in this style: the bar fills the whole view, the track is
            // collapsed and the marker rests at the left edge. layoutSubviews repeats these frames
            // so that they survive a resize.
            style_ = 1;
            setBarImages("img_progressBar_indeterminate", "img_progressBar_indeterminate",
                         "img_progressIndicator_paused");
            progressBar_->setFrame(pf::Rect(0, 0, b.width(), b.height()));
            emptyBar_->setFrame(pf::Rect{});
            indicator_->setFrame(pf::Rect(0, 0, 3, b.height()));
            break;
        case 2:
            style_ = 2;
            setBarImages("download_background", "img_progressBar_error", "img_progressIndicator_error");
            break;
        case 3:
            style_ = 3;
            setBarImages("download_background", "img_progressBar_paused", "img_progressIndicator_paused");
            break;
        case 4:
            style_ = 4;
            // The filled and empty parts share one picture and the marker has none, so the bar
            // looks like a bare track.
            setBarImages("download_background", "download_background", nullptr);
            progressBar_->setFrame(pf::Rect(0, 0, b.width(), b.height()));
            emptyBar_->setFrame(pf::Rect{});
            break;
        default:
            break;
    }
}

void VLProgressView::setDownloadingState() {
    if (handedToMain(&VLProgressView::setDownloadingState)) return;
    if (type_ != 2) return;
    setHidden(false);
    overlay_->setHidden(false);
    // The same button serves downloading and paused with different icons, and both report
    // talmetDownloadButtonPressed. The delegate has to know from its own state which of the two
    // was tapped.
    downloadButton_->setImage(progressImageNamed("ico_content_overlay_pause_opaque"), pf::kControlStateNormal);
    downloadButton_->setImage(progressImageNamed("ico_content_overlay_pause_opaque_down"),
                              pf::kControlStateHighlighted);
    downloadButton_->setHidden(false);
    playButton_->setHidden(true);
    waitingButton_->setHidden(true);
    setNeedsDisplay();
}

void VLProgressView::setPausedState() {
    if (handedToMain(&VLProgressView::setPausedState)) return;
    if (type_ != 2) return;
    setHidden(false);
    overlay_->setHidden(false);
    downloadButton_->setImage(progressImageNamed("ico_content_overlay_download_opaque"), pf::kControlStateNormal);
    downloadButton_->setImage(progressImageNamed("ico_content_overlay_download_opaque_down"),
                              pf::kControlStateHighlighted);
    downloadButton_->setHidden(false);
    playButton_->setHidden(true);
    waitingButton_->setHidden(true);
    setNeedsDisplay();
}

void VLProgressView::setDownloadFinishedState() {
    if (handedToMain(&VLProgressView::setDownloadFinishedState)) return;
    if (type_ != 2) return;
    setHidden(false);
    // A finished item shows its thumbnail without the veil, with just the play button on top.
    overlay_->setHidden(true);
    downloadButton_->setHidden(true);
    playButton_->setHidden(false);
    waitingButton_->setHidden(true);
    setNeedsDisplay();
}

void VLProgressView::setWaitingState() {
    if (handedToMain(&VLProgressView::setWaitingState)) return;
    if (type_ != 2) return;
    setHidden(false);
    overlay_->setHidden(false);
    downloadButton_->setHidden(true);
    playButton_->setHidden(true);
    waitingButton_->setHidden(false);
    setNeedsDisplay();
}

// Hides the view as a whole as well as the veil and its buttons. The bar parts keep their own
// flags, so they reappear as soon as the view is shown again.
void VLProgressView::setClearState() {
    if (handedToMain(&VLProgressView::setClearState)) return;
    setHidden(true);
    overlay_->setHidden(true);
    downloadButton_->setHidden(true);
    playButton_->setHidden(true);
    waitingButton_->setHidden(true);
    setNeedsDisplay();
}

// Expects to be on the main thread, which its callers see to. Buttons are left alone, so whichever
// was visible stays, and the veil keeps the height that the last progress gave it.
void VLProgressView::showOverlayForFileOperation() {
    setHidden(false);
    overlay_->setHidden(false);
    setNeedsDisplay();
}

void VLProgressView::setMovingItemsState() {
    // This and the next three calls look the same on screen. Each passes its own pointer, so the
    // replay on the main thread enters the method that was called.
    if (handedToMain(&VLProgressView::setMovingItemsState)) return;
    showOverlayForFileOperation();
}

void VLProgressView::setDeletingItemsState() {
    if (handedToMain(&VLProgressView::setDeletingItemsState)) return;
    showOverlayForFileOperation();
}

void VLProgressView::setCopyingItemsState() {
    if (handedToMain(&VLProgressView::setCopyingItemsState)) return;
    showOverlayForFileOperation();
}

void VLProgressView::setWaitingForFileOperationItemsState() {
    if (handedToMain(&VLProgressView::setWaitingForFileOperationItemsState)) return;
    showOverlayForFileOperation();
}

void VLProgressView::layoutSubviews() {
    pf::View::layoutSubviews();
    cancelButton_->setHidden(true);
    const pf::Rect b = bounds();
    if (style_ == 1) {
        progressBar_->setFrame(b);
        emptyBar_->setFrame(pf::Rect{});
        indicator_->setFrame(pf::Rect(0, 0, 3, b.height()));
        return;
    }
    // The track takes the full bounds first and the bar is recomputed from the stored progress, so
    // a resize needs no new setProgress: 320 wide at 0.5 gives a bar of 160. The veil is not
    // placed here; its autoresizing mask and the next setProgress look after it.
    emptyBar_->setFrame(b);
    progressBar_->setFrame(pf::Rect(b.minX(), b.minY(), std::floor(b.width() * progress_), b.height()));
    indicator_->setFrame(pf::Rect(progressBar_->frame().maxX(), 0, 3, b.height()));
}
