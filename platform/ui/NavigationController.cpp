/*
 * Keeps a stack of child controllers and shows the last one's view together with a navigation bar
 * and a toolbar. Once past their early checks, push, pop and replacement link children that have
 * no parent yet and end a running transition, then edit children_ and finish in showTop. That
 * hands a Transition the steps that refresh the bars, swap the views and close the parent
 * callbacks. layoutContent places the bars and the child views when the container lays out, a bar
 * is shown or hidden, or the top changes. The stored closures hold the controller weakly and do
 * nothing once it is gone.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/ContainerView.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

NavigationController::NavigationController() : NavigationController(nullptr, nullptr) {}

NavigationController::NavigationController(std::shared_ptr<NavigationBar> bar, std::shared_ptr<Toolbar> toolbar)
    : bar_(bar ? std::move(bar) : NavigationBar::create()),
      toolbar_(toolbar ? std::move(toolbar) : Toolbar::create()),
      popGesture_(std::make_shared<PanGestureRecognizer>()) {}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : NavigationController() {
    // Not shared yet: the root is linked to its parent on the first use of the stack.
    if (root) children_.push_back(std::move(root));
}

// Links children that were stored before this object was shared. It does nothing while self() is
// still null and skips children already linked here, so it can be called before every stack
// change.
void NavigationController::adoptPendingChildren() {
    auto me = self<NavigationController>();
    if (!me) return;
    // Loops over a copy because the move callbacks may change children_. parent_ is set between
    // the two callbacks, so didMove already sees the new parent.
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_)) {
        if (c->parent_.lock() == me) continue;
        c->willMoveToParentViewController(me);
        c->parent_ = me;
        c->noteAttached();
        c->didMoveToParentViewController(me);
    }
}

NavigationController::~NavigationController() = default;

// The object is shared before the root is set, so setViewControllers can link the root at once
// instead of leaving it pending.
std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({std::move(root)});
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return children_.empty() ? nullptr : children_.back();
}

// A presentation found through this controller wins; the top of the stack is returned only when
// presentedViewController() is null.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (auto p = presentedViewController()) return p->topmostPresented();
    return top;
}

// Only the top controller takes part in appearance calls; covered ones do not. The isViewLoaded
// check keeps the question from loading a view.
std::vector<std::shared_ptr<ViewController>> NavigationController::childViewControllersForAppearance() const {
    auto top = topViewController();
    if (top && top->isViewLoaded()) return {top};
    return {};
}

// Appearing counts too, so a change made while this controller is coming on screen is treated as
// visible.
bool NavigationController::isOnScreen() const {
    return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void NavigationController::loadView() {
    auto view = std::make_shared<internal::ContainerView>(Screen::mainScreen()->bounds());
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    // The view and the bar belong to this controller, so a strong capture in their closures would
    // form a cycle and keep it alive.
    std::weak_ptr<NavigationController> weak = self<NavigationController>();
    view->onLayout = [weak] {
        if (auto me = weak.lock()) me->layoutContent();
    };
    bar_->setBackAction([weak] {
        if (auto me = weak.lock()) me->popViewControllerAnimated(true);
    });
    setView(view);
    // Children are linked before the top view is asked for, so a view that loads here already
    // finds its parent. The bars are added after it and therefore lie above the content.
    adoptPendingChildren();
    if (auto top = topViewController()) view->addSubview(top->view());
    view->addSubview(bar_);
    view->addSubview(toolbar_);
    refreshBars();
    layoutContent();
}

// Gives the bar one item per child in stack order, so the last item belongs to the top controller.
// The toolbar follows the top controller alone and is emptied when the stack is empty.
void NavigationController::refreshBars() {
    std::vector<NavigationItemPtr> items;
    for (auto& c : children_) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items));
    auto top = topViewController();
    toolbar_->setItems(top ? top->toolbarItems() : std::vector<BarButtonItemPtr>{});
    bar_->setHidden(barHidden_);
    toolbar_->setHidden(toolbarHidden_);
}

void NavigationController::layoutContent() {
    auto view = viewIfLoaded();
    if (!view) return;
    Rect b = view->bounds();
    double statusBar = 0;
    auto app = Application::sharedApplication();
    // Room for the status bar is left only when this view is in a window and its top edge converts
    // to y 0 or less. A container placed lower down gets no such gap.
    if (view->window() && !app->isStatusBarHidden() && view->convertPointToView({0, 0}, nullptr).y <= 0)
        statusBar = app->statusBarFrame().height();
    bar_->setFrame(Rect(0, statusBar, b.width(), NavigationBar::kHeight));
    toolbar_->setFrame(Rect(0, b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight));
    for (auto& c : children_) {
        auto v = c->viewIfLoaded();
        // Covered controllers keep their loaded views outside this container, so they are skipped.
        // During a transition both the old and the new view pass this check and are laid out.
        if (!v || v->superview() != view) continue;
        double top = 0;
        // Content runs under a bar only if the bar is translucent and the controller extends to
        // that edge; otherwise it stops at the bar. A hidden bar takes no room from the content.
        bool extendsUnderBar = bar_->isTranslucent() && (c->edgesForExtendedLayout() & kRectEdgeTop);
        if (!barHidden_ && !extendsUnderBar) top = bar_->frame().maxY();
        double bottom = b.height();
        bool extendsUnderToolbar = toolbar_->isTranslucent() && (c->edgesForExtendedLayout() & kRectEdgeBottom);
        if (!toolbarHidden_ && !extendsUnderToolbar) bottom -= Toolbar::kHeight;
        // The height is held at 0 when the bars need more room than the view has, for example top
        // 64 and bottom 40 give 0 instead of -24.
        v->setFrame(Rect(0, top, b.width(), std::max(0.0, bottom - top)));
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    bar_->setHidden(hidden);
    layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    toolbar_->setHidden(hidden);
    layoutContent();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    if (!controller) return;
    if (std::find(children_.begin(), children_.end(), controller) != children_.end()) {
        UIRuntime::warn("Pushing the same view controller instance more than once is not supported");
        return;
    }
    if (controller->parentViewController() || controller->presentingViewController()) {
        UIRuntime::warn("Pushing a view controller that already has a parent or is presented is not supported");
        return;
    }
    adoptPendingChildren();
    // Ends the running transition before the old top is read, so its views and parent callbacks
    // are settled when the new change starts.
    finishPendingTransition();
    auto from = topViewController();
    addChildViewController(controller);
    showTop(from, controller, animated, true, {}, {controller});
}

// The root is never popped: with fewer than two children nothing happens. For [A, B, C] this pops
// to B, which removes {C}, and returns C.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (children_.size() < 2) return nullptr;
    auto popped = popToViewController(children_[children_.size() - 2], animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (children_.empty()) return {};
    return popToViewController(children_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(children_.begin(), children_.end(), controller);
    if (it == children_.end() || it + 1 == children_.end()) return {};
    adoptPendingChildren();
    finishPendingTransition();
    // Searched again because the two calls above can run callbacks that change children_, which
    // would invalidate the earlier iterator.
    it = std::find(children_.begin(), children_.end(), controller);
    // For [A, B, C, D] and target B this copies {C, D}. The copy keeps the controllers alive after
    // the erase, through the transition and for the caller.
    std::vector<std::shared_ptr<ViewController>> removed(it + 1, children_.end());
    auto from = topViewController();
    for (auto& c : removed) c->willMoveToParentViewController(nullptr);
    children_.erase(it + 1, children_.end());
    showTop(from, controller, animated, false, removed, {});
    return removed;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    adoptPendingChildren();
    finishPendingTransition();
    auto me = self<NavigationController>();
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    // Controllers found in both the old and the new list are neither removed nor added, so they
    // get no move callbacks; only their position may change.
    for (auto& c : children_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) removed.push_back(c);
    for (auto& c : controllers)
        if (std::find(children_.begin(), children_.end(), c) == children_.end()) added.push_back(c);
    for (auto& c : removed) c->willMoveToParentViewController(nullptr);
    for (auto& c : added) {
        // A controller still held by another parent is taken out of it first, so it is never a
        // child of two parents.
        if (auto old = c->parentViewController(); old && old != me) c->removeFromParentViewController();
        c->willMoveToParentViewController(me);
        c->parent_ = me;
        c->noteAttached();
    }
    children_ = std::move(controllers);
    auto to = topViewController();
    // The change counts as a push only if the new top was not in the stack before. Uncovering or
    // reordering existing controllers is shown as a pop.
    bool pushing = std::find(added.begin(), added.end(), to) != added.end();
    showTop(from, to, animated, pushing, removed, added);
}

void NavigationController::showTop(const std::shared_ptr<ViewController>& from,
                                   const std::shared_ptr<ViewController>& to, bool animated, bool pushing,
                                   std::vector<std::shared_ptr<ViewController>> removed,
                                   std::vector<std::shared_ptr<ViewController>> added) {
    auto me = self<NavigationController>();
    bool changed = from != to;
    bool visible = isOnScreen() && changed;
    // The delegate hears of the change when children_ already holds the new stack but the views
    // have not been swapped.
    if (to && changed)
        if (auto d = delegate()) d->willShowViewController(me, to, animated && visible);
    if (pushing && to) to->movingTo_ = true;
    // Only a top that leaves the stack is marked as moving away; one that a push merely covers is
    // not. The completion step clears both marks.
    if (from && changed && std::find(removed.begin(), removed.end(), from) != removed.end()) from->movingFrom_ = true;

    internal::Transition::Steps steps;
    // Off screen, or with the same top, the transition gets no controllers to work on, while the
    // steps below still update bars, views and parents.
    steps.from = visible ? from : nullptr;
    steps.to = visible ? to : nullptr;
    // A first screen has nothing to slide from: the platform shows it at once.
    steps.animated = animated && visible && from;
    std::weak_ptr<NavigationController> weak = me;
    steps.setUp = [weak, from, to, pushing, changed] {
        auto self = weak.lock();
        if (!self) return;
        // The bars are refreshed even if the top stays the same, because controllers below it may
        // have changed.
        self->refreshBars();
        auto view = self->viewIfLoaded();
        if (!view || !to || !changed) return;
        auto incoming = to->view();
        auto outgoing = from ? from->viewIfLoaded() : nullptr;
        bool outgoingHere = outgoing && outgoing->superview() == view;
        // On a pop the incoming view goes below the outgoing one, which uncovers it; on a push it
        // goes above. With no outgoing view here it is placed just below the bar, so the bar stays
        // on top.
        if (outgoingHere && !pushing)
            view->insertSubviewBelowSubview(incoming, outgoing);
        else if (outgoingHere)
            view->insertSubviewAboveSubview(incoming, outgoing);
        else
            view->insertSubviewBelowSubview(incoming, self->bar_);
        self->layoutContent();
    };
    steps.finish = [weak, from, changed, removed] {
        auto self = weak.lock();
        if (!self) return;
        if (changed && from)
            if (auto v = from->viewIfLoaded(); v && v->superview() == self->viewIfLoaded()) v->removeFromSuperview();
        // A removed controller other than the old top may still have its view here; the superview
        // check leaves alone views that have moved elsewhere.
        for (auto& c : removed)
            if (auto v = c->viewIfLoaded(); v && v->superview() == self->viewIfLoaded()) v->removeFromSuperview();
    };
    // Copied out because steps is moved into run, while the completion still needs the value for
    // the delegate.
    bool animatedVisible = steps.animated;
    // The parent callbacks close the transition, after the appearance calls.
    steps.completion = [weak, to, changed, removed, added, animatedVisible] {
        auto self = weak.lock();
        if (!self) return;
        for (auto& c : removed) {
            c->movingFrom_ = false;
            // The parent is cleared only if it is still this controller, so one that found a new
            // parent during the transition keeps it.
            if (c->parent_.lock() == self) c->parent_.reset();
            c->didMoveToParentViewController(nullptr);
        }
        for (auto& c : added) {
            c->movingTo_ = false;
            c->didMoveToParentViewController(self);
        }
        if (!to || !changed) return;
        if (auto d = self->delegate()) d->didShowViewController(self, to, animatedVisible);
    };
    transition_ = internal::Transition::run(std::move(steps));
}

}  // namespace pf
