/*
 * Ties a phone screen to the application for as long as it lives: it watches the delegate's
 * playing item from initialisation and two application notifications from the moment its view
 * loads, and the destructor ends both. The back button and its bar item are built on first request
 * and then kept, titled after the neighbour on the navigation stack at that time. The spinner
 * exists only while the screen is blocked, so its pointer doubles as the "already showing" flag.
 * Several methods call shared_from_this, so a screen must be owned by a shared_ptr before they
 * run.
 */
#include "app/phone/VLViewControlleriPhone.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr long kAppNavigationBarTheme = 11;
constexpr char kBackTitle[] = "Back";

/// The title of a screen below this one on its stack: its back item's, else its own, else "Back".
std::string titleLentBy(const std::shared_ptr<pf::ViewController>& previous) {
    // A back item with an empty title doesn't count, so the search goes on to the screen's own
    // title.
    if (auto item = previous->navigationItem()) {
        if (const auto& back = item->backBarButtonItem(); back && !back->title().empty()) return back->title();
    }
    std::string title = previous->title();
    // A screen of this class answers through its own `title`, which replaces the text read above
    // even when it is empty; an empty result ends as the localized "Back".
    if (auto screen = std::dynamic_pointer_cast<VLViewControlleriPhone>(previous)) title = screen->title();
    return title.empty() ? VLLocalizedString(kBackTitle) : title;
}

}  // namespace

// Observers are removed by raw pointer, because shared_from_this no longer works during
// destruction. The strong reference in `observedDelegate_` keeps the observed object alive until
// its observation is gone.
VLViewControlleriPhone::~VLViewControlleriPhone() {
    if (observedDelegate_) kvoProxyRemoveObserver(observedDelegate_, this, kVLMediaItem);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (spinnerActivityView_) spinnerActivityView_->setDelegate(nullptr);
}

void VLViewControlleriPhone::initWithNibName() {
    if (auto delegate = VLAppDelegateProvider::current()) {
        observedDelegate_ = delegate;
        // Needs an existing shared owner, which is why this runs from `create` after make_shared
        // and not in the constructor.
        auto me = std::dynamic_pointer_cast<VLViewControlleriPhone>(shared_from_this());
        kvoProxyAddObserver(observedDelegate_, me, kVLMediaItem, 3, nullptr);
    }
    displayEnvironment_ = 0;
}

void VLViewControlleriPhone::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    view()->setBackgroundColor(tableScreenBackgroundColor());
    setEdgesForExtendedLayout(pf::kRectEdgeNone);
    auto me = std::dynamic_pointer_cast<VLViewControlleriPhone>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    // Both handlers hold the screen weakly, so the notification center's copy of them doesn't keep
    // it alive; a notification that comes too late finds an empty pointer and does nothing.
    center->addObserver(
        me,
        [weak = std::weak_ptr<VLViewControlleriPhone>(me)](const pf::Notification&) {
            if (auto self = weak.lock()) self->prepareForBackground();
        },
        kVLPrepareForBackgroundNotification);
    center->addObserver(
        me,
        [weak = std::weak_ptr<VLViewControlleriPhone>(me)](const pf::Notification& notification) {
            if (auto self = weak.lock()) self->applicationBecameActiveNotif(notification);
        },
        kVLApplicationBecameActiveNotification);
}

void VLViewControlleriPhone::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    // Applied at each appearance, since the bar belongs to the navigation controller and is shared
    // by the screens on its stack.
    if (auto navigation = navigationController())
        if (auto bar = navigation->navigationBar()) switchToNavigationBarThemeForBar(kAppNavigationBarTheme, *bar);
}

void VLViewControlleriPhone::updateTitle() {
    navigationItem()->setTitle(title());
}

std::string VLViewControlleriPhone::backButtonTitle() const {
    auto navigation = navigationController();
    if (!navigation) return VLLocalizedString(kBackTitle);
    const auto& stack = navigation->viewControllers();
    auto here = std::find_if(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
    // The bottom screen has nothing below it. The test for an empty stack matters because begin
    // and end are then equal, and the next branch deals with that case.
    if (here == stack.begin() && !stack.empty()) return VLLocalizedString(kBackTitle);
    std::shared_ptr<pf::ViewController> previous;
    // A screen that isn't on the stack yet would land on its top, so the present top lends the
    // title. For a stack of A and B, a new screen gets B's title; B itself, once on the stack,
    // gets A's.
    if (here == stack.end())
        previous = stack.empty() ? nullptr : stack.back();
    else
        previous = *(here - 1);
    return previous ? titleLentBy(previous) : VLLocalizedString(kBackTitle);
}

std::shared_ptr<pf::Button> VLViewControlleriPhone::backButton() {
    // The title is worked out once, so the navigation stack should already be in its final order
    // when the button is first asked for.
    if (backButton_) return backButton_;
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    const std::string title = backButtonTitle();
    button->setTitle(title, pf::kControlStateNormal);
    button->setTitle(title, pf::kControlStateHighlighted);
    button->setBackgroundImage(navigationBarBackButtonImageiPhone(), pf::kControlStateNormal);
    button->setTitleShadowColor(UIControlsHighlightTextColor(), pf::kControlStateNormal);
    button->setTitleShadowColor(UIControlsDefaultTextColor(), pf::kControlStateHighlighted);
    button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    button->setTitleColor(UIControlsHighlightTextColor(), pf::kControlStateHighlighted);
    button->titleLabel()->setShadowOffset(pf::Size{0, -1});
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->titleLabel()->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    // The screen owns the button and the button owns its action, so strong pointers to either in
    // the closure would form a cycle and neither would be freed.
    std::weak_ptr<VLViewControlleriPhone> weakSelf =
        std::dynamic_pointer_cast<VLViewControlleriPhone>(shared_from_this());
    std::weak_ptr<pf::Button> weakButton = button;
    button->addTarget(
        [weakSelf, weakButton] {
            if (auto self = weakSelf.lock()) self->backButtonClicked(weakButton.lock());
        },
        pf::kControlEventTouchUpInside);
    button->setAdjustsImageWhenHighlighted(true);
    button->setTitleEdgeInsets(pf::EdgeInsets{-1, 11, 1, 1});
    button->setFrame(pf::Rect(0, 0, 90, 30));
    backButton_ = button;
    return backButton_;
}

std::shared_ptr<pf::BarButtonItem> VLViewControlleriPhone::backButtonItem() {
    if (!backButtonItem_) backButtonItem_ = std::make_shared<pf::BarButtonItem>(backButton());
    return backButtonItem_;
}

void VLViewControlleriPhone::backButtonClicked(const pf::ObjectPtr&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLViewControlleriPhone::blockUserInteractionByShowingActivity() {
    // One spinner at a time: a second one would overwrite the pointer and leave the first on the
    // screen with nothing here to remove it.
    if (spinnerActivityView_) return;
    spinnerActivityView_ = VLActivityView::activityView();
    spinnerActivityView_->setFrame(view()->bounds());
    spinnerActivityView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    spinnerActivityView_->setDelegate(std::dynamic_pointer_cast<VLViewControlleriPhone>(shared_from_this()));
    spinnerActivityView_->startCountdownTimer();
    std::shared_ptr<pf::View> host;
    auto delegate = VLAppDelegateProvider::current();
    // A host that can't be found, for want of a delegate or controller, leaves `host` null and
    // falls through to the choice below: the own navigation controller's view, else the screen's
    // view.
    switch (spinnerHost()) {
        case SpinnerHost::rootNavigation:
            if (auto root = delegate ? delegate->getCurrentNavigationController() : nullptr) {
                host = root->view();
                spinnerActivityView_->setFrame(host->bounds());
            }
            break;
        case SpinnerHost::tabletMainScreen:
            if (auto main = delegate ? delegate->mainViewControllerScreen() : nullptr) {
                host = main->view();
                spinnerActivityView_->setFrame(host->bounds());
            }
            break;
        case SpinnerHost::ownNavigation:
            break;
    }
    if (!host) {
        auto navigation = navigationController();
        host = navigation ? navigation->view() : view();
    }
    host->addSubview(spinnerActivityView_);
    host->bringSubviewToFront(spinnerActivityView_);
}

void VLViewControlleriPhone::enableUserInteractionByShowingActivity() {
    if (!spinnerActivityView_) return;
    spinnerActivityView_->removeFromSuperview();
    // `spinnerActivityView` hands out the shared pointer, so the view may outlive this reset;
    // without a delegate it no longer reports to this screen.
    spinnerActivityView_->setDelegate(nullptr);
    spinnerActivityView_.reset();
}

// Changes of the playing item registered in `initWithNibName` arrive here. The base ignores them;
// a screen that needs them overrides this.
void VLViewControlleriPhone::observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) {
}
