#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace pf {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class PopoverPresentationController;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class View;

namespace internal {
class Transition;
}

enum class ModalPresentationStyle : long {
    None = -1,
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
};

enum class ModalTransitionStyle : long { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2, PartialCurl = 3 };

enum RectEdge : unsigned long {
    kRectEdgeNone = 0,
    kRectEdgeTop = 1 << 0,
    kRectEdgeLeft = 1 << 1,
    kRectEdgeBottom = 1 << 2,
    kRectEdgeRight = 1 << 3,
    kRectEdgeAll = 15,
};

/// A screen's controller: a view loaded on first use, the appearance
/// callbacks, containment of child controllers and presentation of others.
///
/// Appearance: every transition tells the controller going away first, then
/// the one coming: from.viewWillDisappear, to.viewWillAppear, (the animation
/// on the kit's clock when animated), from.viewDidDisappear, to.viewDidAppear,
/// then the completion. A container's calls reach its visible children after
/// its own. Presentations that leave the presenter on screen (form sheets and
/// pop-overs on a pad, over-full-screen, alerts) give the presenter no calls.
class ViewController : public Responder {
public:
    /// Where a controller's view is in its appearance.
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    /// The controller of a named layout resource (see Nib).
    explicit ViewController(std::string nibName);
    ~ViewController() override;
    static std::shared_ptr<ViewController> create() { return std::make_shared<ViewController>(); }

    // The view.
    /// Loads it first when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { (void)view(); }
    /// Builds the named layout resource with this controller as owner, or a
    /// plain view as large as the screen.
    virtual void loadView();
    const std::string& nibName() const { return nibName_; }

    virtual void viewDidLoad() {}
    /// On a container (passesAppearanceCallsOn) a call made by whoever hosts
    /// its view, outside a transition, is passed on to the controllers it shows.
    virtual void viewWillAppear(bool animated) { passAppearanceCallOn(AppearanceCall::WillAppear, animated); }
    virtual void viewDidAppear(bool animated) { passAppearanceCallOn(AppearanceCall::DidAppear, animated); }
    virtual void viewWillDisappear(bool animated) { passAppearanceCallOn(AppearanceCall::WillDisappear, animated); }
    virtual void viewDidDisappear(bool animated) { passAppearanceCallOn(AppearanceCall::DidDisappear, animated); }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    /// Never called: the system has stopped unloading views on memory warnings.
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    virtual void awakeFromNib() {}

    // Appearance.
    AppearanceState appearanceState() const { return appearance_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingTo_; }
    bool isMovingFromParentViewController() const { return movingFrom_; }
    /// For containers: starts or ends telling this controller (and its visible
    /// children) that its view appears or disappears. Repeats are ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // Title and bar items.
    const std::string& title() const { return title_; }
    /// Also the title of the navigation item and the tab bar item.
    virtual void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
    unsigned long edgesForExtendedLayout() const { return edges_; }
    void setEdgesForExtendedLayout(unsigned long e) { edges_ = e; }
    bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool e) { includesOpaqueBars_ = e; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsInsets_ = a; }
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size s) { preferredContentSize_ = s; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    /// A bar item reading "Edit" or "Done" that toggles editing.
    std::shared_ptr<BarButtonItem> editButtonItem();
    const std::string& restorationIdentifier() const { return restorationIdentifier_; }
    void setRestorationIdentifier(std::string id) { restorationIdentifier_ = std::move(id); }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    /// Adds a child (calling its willMoveToParentViewController); the caller
    /// places the child's view and then calls didMoveToParentViewController.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    /// Removes this controller from its parent (calling didMoveToParentViewController(null)).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation.
    /// Presents modally from this controller's presentation context (the
    /// outermost container, or the nearest that defines a context for the
    /// current-context styles). Refused with a warning while that controller
    /// presents another, is in a transition, or is not on screen; the
    /// completion is then dropped, as on the platform.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    /// Dismisses what this controller presents (and all above it), or this
    /// controller when it is the presented one. The completion always runs.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    /// What this controller (or the nearest container above it) presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    /// What presented this controller (or the nearest container above it).
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool d) { definesContext_ = d; }
    bool providesPresentationContextTransitionStyle() const { return providesTransition_; }
    void setProvidesPresentationContextTransitionStyle(bool p) { providesTransition_ = p; }
    /// The pop-over presentation's controller, while the style is Popover.
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();

    // Rotation.
    virtual unsigned long supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    InterfaceOrientation interfaceOrientation() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
        (void)orientation;
        (void)duration;
    }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) {
        (void)orientation;
        (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}

    // Storyboards and segues.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }
    /// Performs a segue of this controller's scene; a warning when there is none of that name.
    void performSegueWithIdentifier(const std::string& identifier, const ObjectPtr& sender);
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, const ObjectPtr& sender) {
        (void)identifier;
        (void)sender;
        return true;
    }
    virtual void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue, const ObjectPtr& sender) {
        (void)segue;
        (void)sender;
    }
    /// Whether this controller takes an unwind segue's action (its name, "unwindToMain:").
    virtual bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<ViewController>& from,
                                             const ObjectPtr& sender) {
        (void)action, (void)from, (void)sender;
        return false;
    }
    /// Runs the action of an unwind segue this controller took.
    virtual void performUnwindSegueAction(const std::string& action, const std::shared_ptr<StoryboardSegue>& segue) {
        (void)action, (void)segue;
    }

    std::shared_ptr<Responder> nextResponder() const override;

    // For the kit (not part of the platform's interface).
    /// Every controller that has a view or has been put on screen, for memory warnings.
    static std::vector<std::shared_ptr<ViewController>> liveControllers();
    void noteAttached();
    void setStoryboard(const std::shared_ptr<Storyboard>& storyboard, std::string sceneIdentifier);
    const std::string& sceneIdentifier() const { return sceneIdentifier_; }
    /// The rotation callbacks, passed on to the visible children and what is presented.
    void notifyRotation(int step, InterfaceOrientation orientation, double duration);
    /// The topmost controller presented above this one (or this one).
    std::shared_ptr<ViewController> topmostPresented();
    /// Whether the presentation of `controller` in `style` leaves the presenter on screen.
    virtual bool presentationKeepsPresenterVisible(ModalPresentationStyle resolvedStyle) const;

protected:
    /// The children whose appearance follows this controller's: by default
    /// those whose views are inside this controller's view.
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;
    /// Containers (navigation, tab bar, page controllers) answer true: their
    /// own appearance calls reach the controllers they show, as the phone's do.
    virtual bool passesAppearanceCallsOn() const { return false; }
    /// A container's visible child changed: completes a pending transition at once.
    void finishPendingTransition();
    std::shared_ptr<internal::Transition> transition_;

private:
    friend class PopoverPresentationController;
    enum class AppearanceCall { WillAppear, DidAppear, WillDisappear, DidDisappear };
    void passAppearanceCallOn(AppearanceCall call, bool animated);
    ModalPresentationStyle resolvedStyle(const std::shared_ptr<ViewController>& presented) const;
    Rect frameForPresented(const std::shared_ptr<ViewController>& presented, ModalPresentationStyle style,
                           const std::shared_ptr<View>& contextView) const;
    void dismissPresented(bool animated, std::function<void()> completion);

    std::string nibName_;
    std::shared_ptr<View> view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    bool hidesBottomBar_ = false;
    unsigned long edges_ = kRectEdgeAll;
    bool includesOpaqueBars_ = false;
    bool adjustsInsets_ = true;
    Size preferredContentSize_;
    bool editing_ = false;
    std::string restorationIdentifier_;

    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    // Inside begin/endAppearanceTransition, which reach the children themselves.
    bool inAppearanceTransition_ = false;
    // The children a host's will-call reached: its did-call ends theirs, even
    // when the container changed its top in between.
    std::vector<std::weak_ptr<ViewController>> appearancePassedTo_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingTo_ = false;
    bool movingFrom_ = false;

    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    // Where the covered view was, to put it back on dismissal.
    std::weak_ptr<View> coveredSuperview_;
    std::shared_ptr<View> coveredView_;
    std::size_t coveredIndex_ = 0;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalPresentationStyle presentedAs_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool definesContext_ = false;
    bool providesTransition_ = false;
    std::shared_ptr<PopoverPresentationController> popover_;

    std::shared_ptr<Storyboard> storyboard_;
    std::string sceneIdentifier_;
    bool registered_ = false;

    friend class NavigationController;
    friend class TabBarController;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace pf
