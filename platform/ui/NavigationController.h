/*
 * Declares a controller that manages a stack of children, and the delegate told when another one
 * comes to the top. The stack itself lives in the base class's child list; this class adds the two
 * bars, their hidden flags and the code that keeps bars and views in step with the list. Stack
 * changes go through showTop, so delegate calls and parent callbacks keep one order.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace pf {

class GestureRecognizer;
class NavigationBar;
class NavigationController;
class Toolbar;

// Both methods have empty bodies, so a delegate overrides just what it needs. They are called only
// when the top controller changes to another one, not when just the controllers below it change.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(const std::shared_ptr<NavigationController>& navigationController,
                                        const std::shared_ptr<ViewController>& viewController, bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
    virtual void didShowViewController(const std::shared_ptr<NavigationController>& navigationController,
                                       const std::shared_ptr<ViewController>& viewController, bool animated) {
        (void)navigationController;
        (void)viewController;
        (void)animated;
    }
};

/// A stack of controllers under a navigation bar. Pushing or popping while a
/// transition runs ends that transition first.
class NavigationController : public ViewController {
public:
    NavigationController();
    // The root has no parent until loadView or the next stack change links it; create() links it
    // at once.
    explicit NavigationController(std::shared_ptr<ViewController> root);
    /// With a bar (or toolbar) of the caller's class; null takes the default.
    NavigationController(std::shared_ptr<NavigationBar> bar, std::shared_ptr<Toolbar> toolbar);
    ~NavigationController() override;
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);

    // Returned by reference: copy the list before looping over it with code that pushes or pops.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    // Replaces the whole stack, last element on top. Controllers kept from the old stack stay
    // linked.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    /// The popped controller; null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    // Returns the removed controllers from lowest to topmost. The result is empty, and nothing
    // changes, if the controller is not in the stack or is already the top.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                     bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    /// What the top controller presents, else the top controller.
    std::shared_ptr<ViewController> visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    // Takes effect at once, whatever the second argument says, and lays the content out again.
    void setNavigationBarHidden(bool hidden, bool animated = false);
    const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<GestureRecognizer>& interactivePopGestureRecognizer() const { return popGesture_; }
    virtual bool disablesAutomaticKeyboardDismissal() const { return false; }

    void loadView() override;

    // For the kit: the bars follow the stack and its top controller.
    void refreshBars();
    void layoutContent();

protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    bool passesAppearanceCallsOn() const override { return true; }

private:
    void adoptPendingChildren();
    bool isOnScreen() const;
    // Expects children_ to hold the new stack already. from is the top before the change and to
    // the one after it; either may be null.
    void showTop(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
                 bool pushing, std::vector<std::shared_ptr<ViewController>> removed,
                 std::vector<std::shared_ptr<ViewController>> added);

    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    bool barHidden_ = false;
    // Unlike the navigation bar, the toolbar stays hidden until it is asked for.
    bool toolbarHidden_ = true;
    // Held weakly, so the delegate's owner must keep it alive; delegate() returns null once it is
    // gone.
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<GestureRecognizer> popGesture_;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace pf
