#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/ContainerView.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

TabBarController::TabBarController() : tabBar_(TabBar::create()) {}

TabBarController::~TabBarController() = default;

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= children_.size()) return nullptr;
    return children_[static_cast<std::size_t>(selected_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance() const {
    auto s = selectedViewController();
    if (s && s->isViewLoaded()) return {s};
    return {};
}

void TabBarController::loadView() {
    auto view = std::make_shared<internal::ContainerView>(Screen::mainScreen()->bounds());
    view->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    std::weak_ptr<TabBarController> weak = self<TabBarController>();
    view->onLayout = [weak] {
        if (auto me = weak.lock()) me->layoutContent();
    };
    setView(view);
    if (auto s = selectedViewController()) view->addSubview(s->view());
    view->addSubview(tabBar_);
    layoutContent();
}

void TabBarController::layoutContent() {
    auto view = viewIfLoaded();
    if (!view) return;
    Rect b = view->bounds();
    tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    if (auto s = selectedViewController())
        if (auto v = s->viewIfLoaded(); v && v->superview() == view)
            v->setFrame(Rect(0, 0, b.width(), std::max(0.0, b.height() - TabBar::kHeight)));
}

void TabBarController::refreshBar() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : children_) items.push_back(c->tabBarItem());
    tabBar_->setItems(items);
    auto s = selectedViewController();
    tabBar_->setSelectedItem(s ? s->tabBarItem() : nullptr);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    finishPendingTransition();
    auto me = self<TabBarController>();
    auto old = selectedViewController();
    bool keepsOld = old && std::find(controllers.begin(), controllers.end(), old) != controllers.end();
    if (old && !keepsOld) {
        // The selection leaves with its controller; the first tab takes over below.
        bool onScreen = appearanceState() == AppearanceState::Appeared;
        if (onScreen) old->beginAppearanceTransition(false, false);
        if (auto v = old->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
        if (onScreen) old->endAppearanceTransition();
    }
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_))
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    std::vector<std::shared_ptr<ViewController>> added;
    for (auto& c : controllers) {
        if (c->parentViewController() == me) continue;
        if (c->parentViewController()) c->removeFromParentViewController();
        c->willMoveToParentViewController(me);
        c->parent_ = me;
        c->noteAttached();
        added.push_back(c);
    }
    children_ = std::move(controllers);
    for (auto& c : added) c->didMoveToParentViewController(me);
    if (keepsOld) {
        selected_ = static_cast<long>(std::find(children_.begin(), children_.end(), old) - children_.begin());
    } else {
        selected_ = -1;
        if (!children_.empty()) select(0);
    }
    refreshBar();
}

void TabBarController::setSelectedIndex(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return;
    select(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(children_.begin(), children_.end(), controller);
    if (it != children_.end()) select(static_cast<long>(it - children_.begin()));
}

void TabBarController::select(long index) {
    if (index == selected_) return;
    finishPendingTransition();
    auto from = selectedViewController();
    selected_ = index;
    auto to = selectedViewController();
    refreshBar();
    bool onScreen = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    internal::Transition::Steps steps;
    steps.from = onScreen ? from : nullptr;
    steps.to = onScreen ? to : nullptr;
    std::weak_ptr<TabBarController> weak = self<TabBarController>();
    steps.setUp = [weak, to] {
        auto me = weak.lock();
        auto view = me ? me->viewIfLoaded() : nullptr;
        if (!view || !to) return;
        view->insertSubviewBelowSubview(to->view(), me->tabBar_);
        me->layoutContent();
    };
    steps.finish = [weak, from] {
        auto me = weak.lock();
        if (!me || !from) return;
        if (auto v = from->viewIfLoaded(); v && v->superview() == me->viewIfLoaded()) v->removeFromSuperview();
    };
    transition_ = internal::Transition::run(std::move(steps));
}

bool TabBarController::tapTab(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return false;
    auto me = self<TabBarController>();
    auto target = children_[static_cast<std::size_t>(index)];
    if (!target->tabBarItem()->isEnabled()) return false;
    if (auto d = delegate(); d && !d->shouldSelectViewController(me, target)) return false;
    select(index);
    if (auto d = delegate()) d->didSelectViewController(me, target);
    return true;
}

}  // namespace pf
