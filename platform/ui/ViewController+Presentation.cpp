// Modal presentation and dismissal.

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/Orientation.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

namespace {

// Used by frameForPresented and cut down to the window where that is smaller. The form sheet and
// pop-over sizes give way to a preferredContentSize; the page sheet width does not.
constexpr Size kFormSheetSize{540, 620};
constexpr double kPageSheetWidth = 768;
constexpr Size kPopoverSize{320, 480};

// These styles let presentViewController stop climbing at a parent that defines a context, and let
// the new view go beside the presenter's view instead of into the window.
bool isContextStyle(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::CurrentContext || s == ModalPresentationStyle::OverCurrentContext;
}

std::string nameOf(const ViewController& c) {
    return c.className();
}

}  // namespace

// A child answers for its containers: with nothing presented of its own, it asks up the parent
// chain. The result may therefore have an ancestor as its presenter, not this controller.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    if (presented_) return presented_;
    if (auto p = parentViewController()) return p->presentedViewController();
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    if (auto p = parentViewController()) return p->presentingViewController();
    return nullptr;
}

// Follows this controller's own links only and does not ask the parents, so a child of a
// presenting container gets itself back.
std::shared_ptr<ViewController> ViewController::topmostPresented() {
    auto c = self<ViewController>();
    while (c && c->presented_) c = c->presented_;
    return c;
}

// Made on first request, and null whenever the style is not Popover, even if one was made before
// the style changed.
std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
    if (presentationStyle_ != ModalPresentationStyle::Popover) return nullptr;
    if (!popover_) popover_ = std::make_shared<PopoverPresentationController>(self<ViewController>());
    return popover_;
}

// Decides whether the presenter's view leaves the hierarchy when the presentation ends.
// dismissPresented asks again with the stored presentedAs_, so a view taken out by one is put back
// by the other.
bool ViewController::presentationKeepsPresenterVisible(ModalPresentationStyle style) const {
    return style != ModalPresentationStyle::FullScreen && style != ModalPresentationStyle::CurrentContext;
}

ModalPresentationStyle ViewController::resolvedStyle(const std::shared_ptr<ViewController>& presented) const {
    auto style = presented->modalPresentationStyle();
    if (style == ModalPresentationStyle::None) return ModalPresentationStyle::FullScreen;
    if (Device::currentDevice()->isPad()) return style;
    // A phone has no room for sheets and pop-overs: they adapt, unless the delegate keeps the pop-over.
    if (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet)
        return ModalPresentationStyle::FullScreen;
    if (style == ModalPresentationStyle::Popover) {
        auto pp = presented->popoverPresentationController();
        // An answer of None from the delegate means no adapting, so the pop-over stays one on a
        // phone. Another answer is used as given, and no answer at all ends in full screen.
        if (auto d = pp ? pp->delegate() : nullptr)
            if (auto answer = d->adaptivePresentationStyleForPresentationController(pp))
                return *answer == ModalPresentationStyle::None ? ModalPresentationStyle::Popover : *answer;
        return ModalPresentationStyle::FullScreen;
    }
    return style;
}

// The context view must be in a window, as the window is used without a check;
// presentViewController makes sure of that first.
Rect ViewController::frameForPresented(const std::shared_ptr<ViewController>& presented, ModalPresentationStyle style,
                                       const std::shared_ptr<View>& contextView) const {
    auto window = contextView->window();
    Rect wb = window->bounds();
    Size preferred = presented->preferredContentSize();
    bool hasPreferred = preferred.width > 0 && preferred.height > 0;
    switch (style) {
        case ModalPresentationStyle::CurrentContext:
        case ModalPresentationStyle::OverCurrentContext:
            // A presenter with a parent hosts the new view in the superview of its own view, so
            // that view's frame is already in the right coordinates. A presenter without one uses
            // the window.
            return parentViewController() ? contextView->frame() : wb;
        case ModalPresentationStyle::FormSheet: {
            Size s = hasPreferred ? preferred : kFormSheetSize;
            s.width = std::min(s.width, wb.width());
            s.height = std::min(s.height, wb.height());
            // In a 1024 by 768 window the 540 by 620 sheet lands at x = 512 - 270 = 242 and y =
            // 384 - 310 = 74.
            return Rect(wb.midX() - s.width / 2, wb.midY() - s.height / 2, s.width, s.height);
        }
        case ModalPresentationStyle::PageSheet: {
            double w = std::min(kPageSheetWidth, wb.width());
            return Rect(wb.midX() - w / 2, 0, w, wb.height());
        }
        case ModalPresentationStyle::Popover: {
            Size s = hasPreferred ? preferred : kPopoverSize;
            s.width = std::min(s.width, wb.width());
            s.height = std::min(s.height, wb.height());
            // Stands in when there is no source view, as with a bar button item. In a 1024 wide
            // window a 320 wide pop-over gets its anchor at x = 704, so its left edge comes out at
            // 704 - 160 = 544.
            Rect anchor(wb.maxX() - s.width, 64, 0, 0);
            if (auto pp = presented->popover_) {
                if (auto source = pp->sourceView()) anchor = source->convertRectToView(pp->sourceRect(), nullptr);
            }
            // Centred under the anchor, then pushed back inside the window: with a width of 320 in
            // 1024, an anchor centred at 1000 gives 840, which is clamped to 704. The size was
            // capped to the window above, so the upper limit cannot fall below zero, as std::clamp
            // requires.
            double x = std::clamp(anchor.midX() - s.width / 2, 0.0, wb.width() - s.width);
            double y = std::clamp(anchor.maxY(), 0.0, wb.height() - s.height);
            return Rect(x, y, s.width, s.height);
        }
        default:
            return wb;
    }
}

// Picks the presenter, checks it, links the two controllers and then hands the view work to a
// transition. A refused call returns before anything is linked, and its completion does not run.
void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    auto me = self<ViewController>();
    if (!controller || controller == me) return;
    if (controller->presenting_.lock() || controller->parentViewController()) {
        UIRuntime::warn("Application tried to present " + nameOf(*controller) +
                        ", which is already presented or is a child controller");
        return;
    }
    auto style = controller->modalPresentationStyle();
    auto presenter = me;
    // Containers present on behalf of their children, so the climb goes to the outermost parent
    // unless a context style meets a controller that defines a context. It tests the style asked
    // for, because the resolved one depends on the presenter found here.
    while (auto parent = presenter->parentViewController()) {
        if (isContextStyle(style) && presenter->definesContext_) break;
        presenter = parent;
    }
    if (presenter->presented_) {
        UIRuntime::warn("Attempt to present " + nameOf(*controller) + " on " + nameOf(*presenter) +
                        " which is already presenting " + nameOf(*presenter->presented_));
        return;
    }
    if (presenter->transition_ && !presenter->transition_->isDone()) {
        UIRuntime::warn("Attempt to present " + nameOf(*controller) + " on " + nameOf(*presenter) +
                        " while a presentation is in progress");
        return;
    }
    // Reads the field, not view(), so that a refused presentation does not load the presenter's
    // view. A view not yet loaded counts as not being in a window.
    auto contextView = presenter->view_;
    auto window = contextView ? contextView->window() : nullptr;
    if (!window) {
        UIRuntime::warn("Attempt to present " + nameOf(*controller) + " on " + nameOf(*presenter) +
                        " whose view is not in the window hierarchy");
        return;
    }
    auto resolved = presenter->resolvedStyle(controller);
    if (resolved == ModalPresentationStyle::Popover) {
        auto pp = controller->popoverPresentationController();
        if (!pp->sourceView() && !pp->barButtonItem()) {
            UIRuntime::warn("A pop-over of " + nameOf(*controller) + " needs a source view or a bar button item");
            return;
        }
        // Runs before frameForPresented reads the source view and rectangle, so what the delegate
        // changes there still counts for the placement.
        if (auto d = pp->delegate()) d->prepareForPopoverPresentation(pp);
    }
    bool covers = !controller->presentationKeepsPresenterVisible(resolved);
    bool inContext = isContextStyle(resolved) && presenter->parentViewController();
    std::shared_ptr<View> host = inContext ? contextView->superview() : window;
    if (!host) host = window;
    Rect frame = presenter->frameForPresented(controller, resolved, contextView);

    // The presenter owns the presented controller and the link back is weak, which avoids a cycle.
    // Both are set before the transition runs, so a second presentation tried meanwhile is
    // refused.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    // Kept because the style resolved now could come out differently at dismissal, and the
    // dismissal has to undo what was done here.
    controller->presentedAs_ = resolved;
    controller->beingPresented_ = true;
    controller->noteAttached();

    internal::Transition::Steps steps;
    steps.from = covers ? presenter : nullptr;
    steps.to = controller;
    steps.animated = animated;
    steps.setUp = [controller, host, contextView, frame, inContext] {
        auto v = controller->view();
        v->setFrame(frame);
        // A view that fills its host follows the host's size, as on rotation. For other frames the
        // mask stays as the view has it.
        if (frame == host->bounds()) v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        if (inContext)
            host->insertSubviewAboveSubview(v, contextView);
        else
            host->addSubview(v);
    };
    std::weak_ptr<ViewController> weakPresenter = presenter;
    steps.finish = [controller, weakPresenter, contextView, covers] {
        controller->beingPresented_ = false;
        // The screen now on top may take the orientation the device was turned to, as the phone's does.
        if (covers) internal::attemptRotationToDeviceOrientation(false);
        auto p = weakPresenter.lock();
        // Dismissed before its presentation ended: the presenter's view stays.
        if (!covers || !p || p->presented_ != controller || !contextView->superview()) return;
        // The presenter's view is taken out only now, so it is still there behind the new one
        // while the transition runs. The strong reference in coveredView_ and the recorded place
        // let restoreCovered put it back.
        auto parent = contextView->superview();
        auto& subs = parent->subviews();
        p->coveredSuperview_ = parent;
        // Has to be read before the removal below. With subviews [A, context, new] the index is 1,
        // and inserting there on dismissal puts the view back under the new one.
        p->coveredIndex_ = static_cast<std::size_t>(std::find(subs.begin(), subs.end(), contextView) - subs.begin());
        p->coveredView_ = contextView;
        contextView->removeFromSuperview();
    };
    steps.completion = std::move(completion);
    presenter->transition_ = internal::Transition::run(std::move(steps));
}

// Closes what the nearest controller, from this one up through its parents, has presented. Only
// when none has presented anything does it close the presentation this controller belongs to, so a
// call on a middle screen closes those above it and leaves it open.
void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> presenter;
    for (auto c = self<ViewController>(); c; c = c->parentViewController())
        if (c->presented_) {
            presenter = c;
            break;
        }
    if (!presenter) presenter = presentingViewController();
    if (!presenter) {
        // Nothing to dismiss; the caller still hears back, on the next turn.
        if (completion) UIRuntime::after(0, nullptr, std::move(completion));
        return;
    }
    presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    // Finishing one transition can start the next (a screen presented once
    // another is dismissed): each ends before the dismissal starts.
    while (transition_ && !transition_->isDone()) transition_->finishNow();
    // Read after the loop above, since a transition that finishes may set or clear presented_.
    auto target = presented_;
    if (!target) {
        if (completion) UIRuntime::after(0, nullptr, std::move(completion));
        return;
    }
    // Empties the record as it reads it, so a second call does nothing. The index is capped
    // because siblings may have gone since it was taken.
    auto restoreCovered = [](const std::shared_ptr<ViewController>& p) {
        auto parent = p->coveredSuperview_.lock();
        auto view = std::move(p->coveredView_);
        p->coveredView_.reset();
        p->coveredSuperview_.reset();
        if (parent && view) parent->insertSubviewAtIndex(view, std::min(p->coveredIndex_, parent->subviews().size()));
    };
    // The caller must hold its own reference to the controller: resetting presented_ may drop the
    // last other one while the body still uses it.
    auto unlink = [](const std::shared_ptr<ViewController>& presented) {
        if (auto p = presented->presenting_.lock()) p->presented_.reset();
        presented->presenting_.reset();
        presented->beingDismissed_ = false;
        if (presented->view_) presented->view_->removeFromSuperview();
    };
    // The chain from the target up: the top one leaves in the transition, those between go at once.
    std::vector<std::shared_ptr<ViewController>> chain{target};
    while (chain.back()->presented_) chain.push_back(chain.back()->presented_);
    auto top = chain.back();
    // Starts just below the top and works down. For a chain A, B, C it dismisses B and stops at A
    // after ending A's pending transition; for a chain of one it does nothing.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        auto c = *it;
        // This is the transition that brings in the screen above c. It has to end first, so that
        // its finish step does not cover c's view after the links are undone.
        if (c->transition_ && !c->transition_->isDone()) c->transition_->finishNow();
        if (c == target) break;
        c->beingDismissed_ = true;
        internal::Transition::Steps steps;
        steps.from = c;
        steps.finish = [c, restoreCovered, unlink] {
            restoreCovered(c);
            unlink(c);
        };
        internal::Transition::run(std::move(steps));
    }
    auto me = self<ViewController>();
    bool covered = !target->presentationKeepsPresenterVisible(target->presentedAs_);
    for (auto& c : chain) c->beingDismissed_ = true;
    internal::Transition::Steps steps;
    steps.from = top;
    steps.to = covered ? me : nullptr;
    steps.animated = animated;
    // Puts the presenter's view back before the top screen leaves, so that it is there to be
    // uncovered.
    steps.setUp = [me, covered, restoreCovered] {
        if (covered) restoreCovered(me);
    };
    steps.finish = [top, target, restoreCovered, unlink, covered] {
        // With several screens the target was itself a presenter, so its covered view is put back
        // and its record cleared before unlink takes that view out. The captured references keep
        // both controllers alive up to here.
        if (top != target) {
            restoreCovered(target);
            unlink(top);
        }
        unlink(target);
        if (covered) internal::attemptRotationToDeviceOrientation(true);
    };
    steps.completion = std::move(completion);
    transition_ = internal::Transition::run(std::move(steps));
}

}  // namespace pf
