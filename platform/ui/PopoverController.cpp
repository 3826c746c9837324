/*
 * Shows a content controller's view inside a PopoverView added to the window. Both present methods
 * reduce their source to an anchor rectangle in window coordinates and call show(), which sizes
 * and places the container and runs a transition; dismissal runs another that removes the views. A
 * non-null container_ is what marks the pop-over as visible, and transition_ holds the latest
 * presentation or dismissal so that it can be finished early.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

namespace {

constexpr Size kDefaultSize{320, 480};
// Where a bar item's pop-over points: under the navigation bar, at the right edge.
constexpr double kBarItemAnchorY = 64;

}  // namespace

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
    // The transition is finished first, while the container is still in place.
    if (transition_) transition_->finishNow();
    if (container_) container_->removeFromSuperview();
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool) {
    if (content == content_) return;
    if (container_) {
        auto old = content_;
        content_ = std::move(content);
        internal::Transition::Steps steps;
        steps.from = old;
        steps.to = content_;
        // The steps capture their own pointers rather than this controller, so they stay valid if
        // its members change or it is destroyed before they run.
        auto container = container_;
        auto incoming = content_;
        steps.setUp = [container, incoming] {
            if (!incoming) return;
            auto v = incoming->view();
            v->setFrame(container->bounds());
            container->addSubview(v);
        };
        steps.finish = [old] {
            // The loaded check avoids creating a view merely to remove it.
            if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
        };
        internal::Transition::run(std::move(steps));
        return;
    }
    // While hidden the content is only stored; show() attaches its view later.
    content_ = std::move(content);
}

Size PopoverController::popoverContentSize() const {
    // An explicit size counts only when both sides are positive, so 300 by 0 falls through to the
    // preferred size.
    if (contentSize_.width > 0 && contentSize_.height > 0) return contentSize_;
    if (content_) {
        Size p = content_->preferredContentSize();
        if (p.width > 0 && p.height > 0) return p;
    }
    return kDefaultSize;
}

void PopoverController::setPopoverContentSize(Size size, bool) {
    contentSize_ = size;
    if (!container_) return;
    Rect f = container_->frame();
    container_->setFrame(Rect(f.origin, size));
    if (content_ && content_->isViewLoaded()) content_->view()->setFrame(container_->bounds());
}

void PopoverController::presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view,
                                               unsigned long arrows, bool animated) {
    auto window = view ? view->window() : nullptr;
    if (!window) {
        UIRuntime::warn("Popovers cannot be presented from a view which does not have a window");
        return;
    }
    show(view->convertRectToView(rect, nullptr), window, arrows, animated);
}

void PopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                        unsigned long arrows, bool animated) {
    auto window = Application::sharedApplication()->keyWindow();
    if (!window || !item) {
        UIRuntime::warn("Popovers cannot be presented without a key window");
        return;
    }
    // A 44 point square ending at the right edge: in a window 1024 wide it spans x 980 to 1024 and
    // y 20 to 64. A custom view that is in a window replaces it with its own bounds.
    Rect anchor(window->bounds().maxX() - 44, kBarItemAnchorY - 44, 44, 44);
    if (auto v = item->customView(); v && v->window()) anchor = v->convertRectToView(v->bounds(), nullptr);
    show(anchor, window, arrows, animated);
}

void PopoverController::show(const Rect& anchor, const std::shared_ptr<Window>& window, unsigned long arrows,
                             bool animated) {
    // An earlier container is taken down without animation, so that container_ is not overwritten
    // while its view is still on screen.
    if (container_) dismissPopoverAnimated(false);
    Size s = popoverContentSize();
    Rect wb = window->bounds();
    // Shrinking to the window first keeps the upper limits of the clamps below from going
    // negative, which std::clamp does not allow.
    s.width = std::min(s.width, wb.width());
    s.height = std::min(s.height, wb.height());
    // Centred under the anchor, then pushed inside the window: 320 wide with an anchor centre of
    // 1002 in a 1024 window gives 842, clamped to 704.
    double x = std::clamp(anchor.midX() - s.width / 2, 0.0, wb.width() - s.width);
    double y = std::clamp(anchor.maxY(), 0.0, wb.height() - s.height);
    // Up wins if allowed, then down, left and right in that order; with none of them it stays
    // unknown. The choice is only recorded and does not move the frame computed above.
    arrow_ = arrows & kPopoverArrowDirectionUp ? kPopoverArrowDirectionUp : kPopoverArrowDirectionUnknown;
    if (arrow_ == kPopoverArrowDirectionUnknown)
        for (unsigned long d : {kPopoverArrowDirectionDown, kPopoverArrowDirectionLeft, kPopoverArrowDirectionRight})
            if (arrows & d) {
                arrow_ = d;
                break;
            }
    container_ = std::make_shared<PopoverView>(Rect(x, y, s.width, s.height));
    // A weak link, since the controller already owns the container and a strong one would form a
    // cycle.
    container_->controller_ = weak_from_this();
    auto container = container_;
    auto content = content_;
    internal::Transition::Steps steps;
    steps.to = content;
    steps.animated = animated;
    steps.setUp = [container, content, window] {
        window->addSubview(container);
        if (!content) return;
        auto v = content->view();
        v->setFrame(container->bounds());
        // Makes the content follow later changes of the container's size.
        v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        container->addSubview(v);
    };
    if (content) content->noteAttached();
    transition_ = internal::Transition::run(std::move(steps));
}

void PopoverController::dismissPopoverAnimated(bool animated) {
    if (!container_) return;
    // A presentation still running is finished before the dismissal starts, so the two do not
    // overlap.
    if (transition_) transition_->finishNow();
    // Clearing the member makes isPopoverVisible() false at once, even during an animated
    // dismissal; the finish step keeps the view alive until it is removed.
    auto container = std::move(container_);
    container_.reset();
    internal::Transition::Steps steps;
    steps.from = content_;
    steps.animated = animated;
    auto content = content_;
    steps.finish = [container, content] {
        if (content && content->isViewLoaded()) content->view()->removeFromSuperview();
        container->removeFromSuperview();
    };
    transition_ = internal::Transition::run(std::move(steps));
}

bool PopoverController::dismissByUser() {
    if (!container_) return false;
    // Needs a shared_ptr owner, and keeps the controller alive if a delegate call releases the
    // last other reference.
    auto me = shared_from_this();
    auto d = delegate();
    // Without a delegate nothing can refuse, and the dismissal goes ahead.
    if (d && !d->popoverControllerShouldDismissPopover(me)) return false;
    dismissPopoverAnimated(false);
    // Told after the dismissal, so the delegate already sees the pop-over as not visible and may
    // present it again.
    if (d) d->popoverControllerDidDismissPopover(me);
    return true;
}

}  // namespace pf
