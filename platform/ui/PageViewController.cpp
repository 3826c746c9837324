/*
 * Shows one child controller at a time and replaces it through a Transition, either from code or
 * by a pan or tap. Gestures go to userTurnPage, which asks the data source for the neighbouring
 * page, tells the delegate and then calls setViewControllers like any other caller. pages_ holds
 * the current page and changes before the transition starts, while the old page is detached only
 * in the finish step. Stored closures refer to the controller weakly.
 */
#include "platform/ui/PageViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Format.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/ContainerView.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation, Dictionary options)
    : style_(style),
      orientation_(orientation),
      pan_(std::make_shared<PanGestureRecognizer>()),
      tap_(std::make_shared<TapGestureRecognizer>()) {
    // Options that are absent leave the spine location and the spacing at their defaults.
    if (auto* v = options.find(kPageViewControllerOptionSpineLocationKey))
        spine_ = static_cast<PageViewControllerSpineLocation>(v->integerValue());
    if (auto* v = options.find(kPageViewControllerOptionInterPageSpacingKey)) spacing_ = v->doubleValue();
}

PageViewController::~PageViewController() = default;

// The scroll style reports no recognizers, although attachGestures still puts the pan on the view.
std::vector<std::shared_ptr<GestureRecognizer>> PageViewController::gestureRecognizers() const {
    if (style_ == PageViewControllerTransitionStyle::Scroll) return {};
    return {pan_, tap_};
}

// Lists a page only while its view sits in this controller's view. Testing isViewLoaded first
// avoids loading a view just to answer.
std::vector<std::shared_ptr<ViewController>> PageViewController::childViewControllersForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    for (auto& p : pages_)
        if (p->isViewLoaded() && p->viewIfLoaded()->superview() == viewIfLoaded()) out.push_back(p);
    return out;
}

void PageViewController::loadView() {
    auto view = std::make_shared<internal::ContainerView>(Screen::mainScreen()->bounds());
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    std::weak_ptr<PageViewController> weak = self<PageViewController>();
    view->onLayout = [weak] {
        if (auto me = weak.lock()) me->layoutPages();
    };
    setView(view);
    // A page set before the view existed gets its view added here, since the setUp step returns
    // early without a container view.
    for (auto& p : pages_) view->addSubview(p->view());
    attachGestures(view);
    layoutPages();
}

// The actions hold the controller weakly, so the recognizers keep turning
// its pages from whatever view they are moved to.
void PageViewController::attachGestures(const std::shared_ptr<View>& view) {
    std::weak_ptr<PageViewController> weak = self<PageViewController>();
    // Old targets are cleared first; otherwise a second loadView would add them again and one
    // gesture would try to turn the page twice.
    pan_->removeAllTargets();
    tap_->removeAllTargets();
    pan_->addTarget([weak] {
        if (auto me = weak.lock()) me->handlePan();
    });
    tap_->addTarget([weak] {
        if (auto me = weak.lock()) me->handleTap();
    });
    view->addGestureRecognizer(pan_);
    // Only a page curl turns on a tap.
    if (style_ == PageViewControllerTransitionStyle::PageCurl) view->addGestureRecognizer(tap_);
}

void PageViewController::layoutPages() {
    auto view = viewIfLoaded();
    if (!view) return;
    // Each page fills the whole container; views that have been moved elsewhere are left alone.
    for (auto& p : pages_)
        if (auto v = p->viewIfLoaded(); v && v->superview() == view) v->setFrame(view->bounds());
}

void PageViewController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                            PageViewControllerNavigationDirection, bool animated,
                                            std::function<void(bool)> completion) {
    if (controllers.size() != 1 || !controllers.front()) {
        // Refused as the platform refuses it; the completion still runs, unfinished.
        if (completion) UIRuntime::after(0, this, [completion] { completion(false); });
        throw InternalInconsistencyException(
            format("The number of view controllers provided (%ld) doesn't match the number required (1) for the "
                   "requested transition",
                   static_cast<long>(controllers.size())));
    }
    // Ends a running transition before pages_ is read, so its finish step has already detached the
    // page it was replacing.
    finishPendingTransition();
    auto me = self<PageViewController>();
    auto next = controllers.front();
    auto old = pages_.empty() ? nullptr : pages_.front();
    // Setting the page already shown starts no transition; the completion runs before this method
    // returns.
    if (next == old) {
        if (completion) completion(true);
        return;
    }
    pages_ = {next};
    addChildViewController(next);
    bool onScreen = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    internal::Transition::Steps steps;
    // Off screen the transition gets no controllers and is not animated, but its steps still swap
    // the views and the parent.
    steps.from = onScreen ? old : nullptr;
    steps.to = onScreen ? next : nullptr;
    steps.animated = animated && onScreen;
    std::weak_ptr<PageViewController> weak = me;
    steps.setUp = [weak, next] {
        auto self = weak.lock();
        auto view = self ? self->viewIfLoaded() : nullptr;
        if (!view) return;
        view->addSubview(next->view());
        self->layoutPages();
    };
    // old is null for the first page. The outgoing page is detached even if this controller is
    // gone by then, and the new page hears didMove only after the old one has left.
    steps.finish = [weak, old, next] {
        auto self = weak.lock();
        if (old) {
            if (auto v = old->viewIfLoaded(); v && self && v->superview() == self->viewIfLoaded())
                v->removeFromSuperview();
            old->willMoveToParentViewController(nullptr);
            old->removeFromParentViewController();
        }
        if (self) next->didMoveToParentViewController(self);
    };
    steps.completion = [completion] {
        if (completion) completion(true);
    };
    transition_ = internal::Transition::run(std::move(steps));
}

// Returns true only if a turn was started. Unlike setViewControllers, it does not cut a running
// transition short but refuses, so quick repeated gestures do not skip through pages.
bool PageViewController::userTurnPage(PageViewControllerNavigationDirection direction) {
    if (transition_ && !transition_->isDone()) return false;
    auto me = self<PageViewController>();
    auto ds = dataSource();
    if (!me || !ds || pages_.empty()) return false;
    auto current = pages_.front();
    auto next = direction == PageViewControllerNavigationDirection::Forward
                    ? ds->viewControllerAfterViewController(me, current)
                    : ds->viewControllerBeforeViewController(me, current);
    // No neighbour means the first or last page has been reached; the delegate is not told.
    if (!next) return false;
    if (auto d = delegate()) d->willTransitionToViewControllers(me, {next});
    // Copied before setViewControllers overwrites pages_, because didFinishAnimating reports the
    // pages that were left.
    auto previous = pages_;
    std::weak_ptr<PageViewController> weak = me;
    setViewControllers({next}, direction, true, [weak, previous](bool finished) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->didFinishAnimating(self, finished, previous, true);
    });
    return true;
}

void PageViewController::handlePan() {
    // The page turns once, when the drag ends; movement before that has no effect on it.
    if (pan_->state() != GestureRecognizer::State::Ended) return;
    auto* pan = static_cast<PanGestureRecognizer*>(pan_.get());
    Point t = pan->translationInView(pan->view().get());
    // Only movement along the navigation direction counts, so a vertical drag does not turn
    // horizontal pages.
    double along = orientation_ == PageViewControllerNavigationOrientation::Horizontal ? t.x : t.y;
    // Shorter drags are ignored; one of exactly kTurnDistance still turns the page.
    if (std::abs(along) < kTurnDistance) return;
    // Dragging the page towards the start shows the next one.
    userTurnPage(along < 0 ? PageViewControllerNavigationDirection::Forward
                           : PageViewControllerNavigationDirection::Reverse);
}

void PageViewController::handleTap() {
    // Asks the recognizer for its view instead of using this controller's, because the recognizer
    // may have been moved to another view.
    auto view = tap_->view();
    if (!view) return;
    Point p = tap_->locationInView(view.get());
    Rect b = view->bounds();
    // The half after the middle turns forward and the middle itself belongs to it: in a view 320
    // wide, a tap at x 160 goes forward and one at 159 goes back.
    bool forward =
        orientation_ == PageViewControllerNavigationOrientation::Horizontal ? p.x >= b.midX() : p.y >= b.midY();
    userTurnPage(forward ? PageViewControllerNavigationDirection::Forward
                         : PageViewControllerNavigationDirection::Reverse);
}

}  // namespace pf
