/*
 * Loads a controller's view on demand, keeps the tree of parents and children, and carries
 * appearance and rotation calls down it. Much of the code reads view_ directly, so that asking a
 * question does not load a view; view() is what triggers loading. Appearance is a small state
 * machine that moves through a begin and an end call, or through passAppearanceCallOn when a
 * container's own methods are called from outside. Both routes share the same state, so a repeated
 * call has no effect. Parents own their children, while links upwards are weak.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/Transition.h"

namespace pf {

namespace {

// Holds weak references, so being listed does not keep a controller alive. Dead entries stay until
// liveControllers next runs.
std::vector<std::weak_ptr<ViewController>>& controllerRegistry() {
    static std::vector<std::weak_ptr<ViewController>> controllers;
    return controllers;
}

}  // namespace

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() = default;

// Collects the living controllers and drops the expired entries in the same pass. The result holds
// strong references, so the controllers live at least as long as the caller keeps it.
std::vector<std::shared_ptr<ViewController>> ViewController::liveControllers() {
    auto& list = controllerRegistry();
    std::vector<std::shared_ptr<ViewController>> out;
    std::vector<std::weak_ptr<ViewController>> kept;
    for (auto& w : list)
        if (auto c = w.lock()) {
            out.push_back(c);
            kept.push_back(w);
        }
    list = std::move(kept);
    return out;
}

// Adds the controller once. If no shared pointer to it can be had yet, the flag stays down and a
// later call tries again.
void ViewController::noteAttached() {
    if (registered_) return;
    if (auto me = self<ViewController>()) {
        registered_ = true;
        controllerRegistry().push_back(me);
    }
}

// The order matters: embed segues run once the view exists and before viewDidLoad, which can then
// count on them. An override of loadView must call setView before it calls view(), because view_
// is still null and loading would start over.
std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(View::create(Screen::mainScreen()->bounds()));
        noteAttached();
        if (storyboard_) storyboard_->performEmbedSegues(self<ViewController>());
        viewDidLoad();
    }
    return view_;
}

// The old view's owner is cleared only while it is still this controller, as the view may have
// been handed to another since. Setting null makes the next view() load again and call viewDidLoad
// once more.
void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    if (view_ && view_->owner_.lock().get() == this) view_->owner_.reset();
    view_ = std::move(view);
    if (view_) view_->owner_ = self<ViewController>();
}

void ViewController::loadView() {
    if (!nibName_.empty() && Nib::exists(nibName_)) {
        // Loading may itself set view_ through the owner passed in, and that view then wins.
        // Otherwise the first View among the loaded objects is taken, and a resource without one
        // falls through to the plain view below.
        auto objects = Nib::loadNibNamed(nibName_, self<ViewController>());
        if (!view_)
            for (auto& o : objects)
                if (auto v = std::dynamic_pointer_cast<View>(o)) {
                    setView(v);
                    break;
                }
        if (view_) return;
    } else if (!nibName_.empty()) {
        UIRuntime::warn("no layout resource named \"" + nibName_ + "\"");
    }
    auto v = View::create(Screen::mainScreen()->bounds());
    v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    setView(v);
}

// A child counts only when its view is loaded and sits inside this one, so a child that was added
// but not yet placed gets no appearance or rotation calls.
std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    for (auto& c : children_)
        if (c->view_ && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

// Turning round midway is allowed: a begin for disappearing while still Appearing moves to
// Disappearing, and the end call then gives viewDidDisappear without a viewDidAppear.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) return;
        loadViewIfNeeded();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        // While this is up passAppearanceCallOn returns at once, so the children are not told from
        // inside viewWillAppear and then again by the loop at the end.
        inAppearanceTransition_ = true;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        inAppearanceTransition_ = true;
        viewWillDisappear(animated);
    }
    inAppearanceTransition_ = false;
    // The list belongs to passAppearanceCallOn; names left from an earlier call must not get an
    // end call from this transition.
    appearancePassedTo_.clear();
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto& c : childViewControllersForAppearance()) c->beginAppearanceTransition(isAppearing, animated);
}

// Does nothing when no begin came before it, and then the children are not told either. The state
// moves on before the callback, so viewDidAppear already sees Appeared.
void ViewController::endAppearanceTransition() {
    bool animated = appearanceAnimated_;
    inAppearanceTransition_ = true;
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
    } else {
        inAppearanceTransition_ = false;
        return;
    }
    inAppearanceTransition_ = false;
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto& c : childViewControllersForAppearance()) c->endAppearanceTransition();
}

void ViewController::passAppearanceCallOn(AppearanceCall call, bool animated) {
    if (inAppearanceTransition_ || !passesAppearanceCallsOn()) return;
    // The host called the container's own method: the container takes the
    // state (so what it pushes later is told too) and tells what it shows.
    const bool appearing = call == AppearanceCall::WillAppear || call == AppearanceCall::DidAppear;
    if (call == AppearanceCall::WillAppear || call == AppearanceCall::WillDisappear) {
        const auto goingTo = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
        const auto already = appearing ? AppearanceState::Appeared : AppearanceState::Disappeared;
        if (appearance_ == goingTo || appearance_ == already) return;
        if (appearing) loadViewIfNeeded();
        appearance_ = goingTo;
        appearanceAnimated_ = animated;
        appearancePassedTo_.clear();
        if (!shouldAutomaticallyForwardAppearanceMethods()) return;
        for (auto& c : childViewControllersForAppearance()) {
            // Remembered because a child's view may leave the container before the Did call, and
            // the child would then wait for its end forever.
            appearancePassedTo_.push_back(c);
            c->beginAppearanceTransition(appearing, animated);
        }
        return;
    }
    const auto from = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    // A Did call counts only after its Will call; a stray or repeated one stops here.
    if (appearance_ != from) return;
    appearance_ = appearing ? AppearanceState::Appeared : AppearanceState::Disappeared;
    if (!shouldAutomaticallyForwardAppearanceMethods()) return;
    // Joins the children told earlier with those visible now, without duplicates. If A was told
    // and B has since replaced it, both get the end call, which B ignores unless it had a begin of
    // its own. The local copy lets the children's callbacks change the list without upsetting the
    // loop.
    std::vector<std::shared_ptr<ViewController>> told;
    for (auto& w : appearancePassedTo_)
        if (auto c = w.lock()) told.push_back(c);
    appearancePassedTo_.clear();
    for (auto& c : childViewControllersForAppearance())
        if (std::find(told.begin(), told.end(), c) == told.end()) told.push_back(c);
    for (auto& c : told) c->endAppearanceTransition();
}

// The navigation item is made here if need be, but the tab bar item is updated only if it exists,
// since tabBarItem() takes the current title when it makes one.
void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
    if (tabBarItem_) tabBarItem_->setTitle(title_);
    if (auto nav = navigationController()) nav->refreshBars();
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, 0);
    return tabBarItem_;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    toolbarItems_ = std::move(items);
    if (auto nav = navigationController()) nav->refreshBars();
}

void ViewController::setEditing(bool editing, bool) {
    editing_ = editing;
    if (editButtonItem_) editButtonItem_->setTitle(editing ? "Done" : "Edit");
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    if (!editButtonItem_) {
        // The controller owns the button and the button holds this action, so a strong capture
        // would keep both alive for good.
        std::weak_ptr<ViewController> weak = self<ViewController>();
        editButtonItem_ = BarButtonItem::withTitle(editing_ ? "Done" : "Edit", BarButtonItemStyle::Bordered, [weak] {
            if (auto me = weak.lock()) me->setEditing(!me->isEditing(), true);
        });
    }
    return editButtonItem_;
}

// Adding a child to the parent it already has changes nothing, and a child of another parent is
// taken out there first. The child hears willMoveToParentViewController before either link is set.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    auto me = self<ViewController>();
    if (child->parentViewController() == me) return;
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(me);
    children_.push_back(child);
    child->parent_ = me;
    child->noteAttached();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, so this one keeps the controller alive until
    // didMoveToParentViewController has returned.
    auto keep = self<ViewController>();
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }), list.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// Finds the nearest one above. The search starts at the parent, so a navigation controller does
// not find itself, and it does not cross from a presented controller to its presenter.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

unsigned long ViewController::supportedInterfaceOrientations() const {
    return Device::currentDevice()->isPad() ? kInterfaceOrientationMaskAll : kInterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    // Each orientation is the bit at its own value: an orientation of value 3 tests 1 << 3, which
    // is 8.
    return (supportedInterfaceOrientations() & (1ul << static_cast<long>(orientation))) != 0;
}

InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
    return Application::sharedApplication()->statusBarOrientation();
}

InterfaceOrientation ViewController::interfaceOrientation() const {
    return Application::sharedApplication()->statusBarOrientation();
}

void ViewController::notifyRotation(int step, InterfaceOrientation orientation, double duration) {
    // Only what is on screen hears of it.
    if (presented_ && presented_->presenting_.lock().get() == this)
        presented_->notifyRotation(step, orientation, duration);
    // Comes after the presented controller was told, because a covered presenter has disappeared
    // while the screen above it still has to rotate. Returning here also leaves out the children.
    if (appearance_ != AppearanceState::Appeared) return;
    switch (step) {
        case 0:
            willRotateToInterfaceOrientation(orientation, duration);
            break;
        case 1:
            willAnimateRotationToInterfaceOrientation(orientation, duration);
            break;
        default:
            didRotateFromInterfaceOrientation(orientation);
            break;
    }
    for (auto& c : childViewControllersForAppearance()) c->notifyRotation(step, orientation, duration);
}

// Set this before the view is first loaded, because view() performs the embed segues only while
// loading.
void ViewController::setStoryboard(const std::shared_ptr<Storyboard>& storyboard, std::string sceneIdentifier) {
    storyboard_ = storyboard;
    sceneIdentifier_ = std::move(sceneIdentifier);
}

void ViewController::performSegueWithIdentifier(const std::string& identifier, const ObjectPtr& sender) {
    if (!storyboard_) {
        UIRuntime::warn("no storyboard for segue \"" + identifier + "\"");
        return;
    }
    storyboard_->performSegue(self<ViewController>(), identifier, sender);
}

// Ends only the transition now held; one that starts as a result keeps running, unlike in
// dismissPresented, which loops until none is left.
void ViewController::finishPendingTransition() {
    if (transition_ && !transition_->isDone()) transition_->finishNow();
}

// Tries the superview of the loaded view, then the presenter, then the parent, so a controller
// whose view is not placed anywhere still has a way up.
std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_)
        if (auto s = view_->superview()) return s;
    if (auto p = presenting_.lock()) return p;
    return parentViewController();
}

}  // namespace pf
