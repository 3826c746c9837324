/*
 * Walks the user through the step pages, then through two lessons, and ends the flow when neither
 * lesson is due. Loading builds two parallel lists, the pages and their step numbers, and the rest
 * of the code works on indexes into them. A page changes by a drag, which asks the data source for
 * the next page, by a jump request, or by the wake-up notification while the connect page is
 * shown. Drags and jumps pass over the connect page when Wi-Fi is up. After the pages, dismissing
 * a modal leads to the lesson choice, which is worked out afresh on each call.
 */
#include "app/tablet/VLGettingStartedViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLGettingStartedCard.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Reads the connection manager's state on each call, so the answer can change between one page
// turn and the next.
bool gettingStartedWifiUp() {
    return VLPelloranConnectionManager::sharedInstance()->wifiUP();
}

}  // namespace

// The container may be held elsewhere and outlive this screen, so both of its links back here are
// cleared. It is null if the view was never loaded.
VLGettingStartedViewController::~VLGettingStartedViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (pageViewController_) {
        pageViewController_->setDataSource(nullptr);
        pageViewController_->setDelegate(nullptr);
    }
}

void VLGettingStartedViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    view()->setBackgroundColor(pf::Color::clearColor());
    modelArray_.clear();
    pageSteps_.clear();
    pageViewController_ = pf::PageViewController::create(pf::PageViewControllerTransitionStyle::PageCurl,
                                                         pf::PageViewControllerNavigationOrientation::Horizontal);
    pageViewController_->view()->setBackgroundColor(pf::Color::clearColor());
    auto me = self<VLGettingStartedViewController>();
    pageViewController_->setDelegate(me);
    pageViewController_->setDataSource(me);

    auto neighbours = tabletNeighbours();
    for (long step : neighbours->gettingStartedSteps()) {
        // A step without a page is left out of both lists, which keeps `pageSteps_[i]` the step of
        // `modelArray_[i]`. Adding to one list alone would make the connect-page test look at the
        // wrong page.
        if (auto page = neighbours->makeGettingStartedPage(step)) {
            setGettingStartedPageDelegate(page, me);
            modelArray_.push_back(page);
            pageSteps_.push_back(step);
        }
    }
    // With no pages the container stays out of the view hierarchy and `shownPage` gives null.
    if (!modelArray_.empty()) {
        pageViewController_->setViewControllers({modelArray_.front()},
                                                pf::PageViewControllerNavigationDirection::Forward, false);
        addChildViewController(pageViewController_);
        view()->addSubview(pageViewController_->view());
        pageViewController_->navigationItem()->setLeftBarButtonItem(nullptr);
        pageViewController_->navigationItem()->setRightBarButtonItem(nullptr);
        pageViewController_->didMoveToParentViewController(self<pf::ViewController>());
        // Only a drag turns a page: the container's recognisers move to this
        // view and the first tap among them is switched off.
        bool tapDisabled = false;
        for (const auto& recognizer : pageViewController_->gestureRecognizers()) {
            view()->addGestureRecognizer(recognizer);
            if (!tapDisabled && std::dynamic_pointer_cast<pf::TapGestureRecognizer>(recognizer)) {
                recognizer->setEnabled(false);
                tapDisabled = true;
            }
        }
    }
    pf::NotificationCenter::defaultCenter()->addObserver(
        me, &VLGettingStartedViewController::netManWakeUpResultNotification, kVLNetManWakeUpResultNotification);
}

void VLGettingStartedViewController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    // The frame is set at each appearance because the bounds at load time may not be the final
    // ones.
    if (pageViewController_) pageViewController_->view()->setFrame(view()->bounds());
    isDuringGettingStartedFlow_ = true;
}

std::shared_ptr<pf::ViewController> VLGettingStartedViewController::shownPage() const {
    if (!pageViewController_ || pageViewController_->viewControllers().empty()) return nullptr;
    return pageViewController_->viewControllers().front();
}

// Compares by pointer identity. Gives -1 for null or for a page that is not in the list, so
// callers must handle a negative index.
long VLGettingStartedViewController::indexOf(const std::shared_ptr<pf::ViewController>& page) const {
    for (std::size_t i = 0; i < modelArray_.size(); ++i) {
        if (modelArray_[i] == page) return static_cast<long>(i);
    }
    return -1;
}

// Accepts an index outside the list, including the -1 from `indexOf`, and answers false for it.
bool VLGettingStartedViewController::isConnectToDrivePage(long index) const {
    return index >= 0 && index < static_cast<long>(pageSteps_.size()) &&
           pageSteps_[static_cast<std::size_t>(index)] == kStepConnectToDrive;
}

void VLGettingStartedViewController::showPage(long index) {
    if (!pageViewController_ || index < 0 || index >= static_cast<long>(modelArray_.size())) return;
    pageViewController_->setViewControllers({modelArray_[static_cast<std::size_t>(index)]},
                                            pf::PageViewControllerNavigationDirection::Forward, true);
}

std::shared_ptr<pf::ViewController> VLGettingStartedViewController::viewControllerBeforeViewController(
    const std::shared_ptr<pf::PageViewController>&, const std::shared_ptr<pf::ViewController>&) {
    return nullptr;  // forward only
}

std::shared_ptr<pf::ViewController> VLGettingStartedViewController::viewControllerAfterViewController(
    const std::shared_ptr<pf::PageViewController>&, const std::shared_ptr<pf::ViewController>& viewController) {
    const long current = indexOf(viewController);
    if (current < 0) return nullptr;
    // The user cannot drag off the connect page until Wi-Fi is up.
    if (isConnectToDrivePage(current) && !gettingStartedWifiUp()) return nullptr;
    // With steps 3, 7, 5 and Wi-Fi up, the page after index 0 is index 2, since index 1 is the
    // connect step. With steps 3, 7 the skip gives 2, which is past the end, so the second range
    // check returns null and the drag has nowhere to go.
    long candidate = current + 1;
    if (candidate >= static_cast<long>(modelArray_.size())) return nullptr;
    if (isConnectToDrivePage(candidate) && gettingStartedWifiUp()) ++candidate;
    if (candidate >= static_cast<long>(modelArray_.size())) return nullptr;
    // Recorded when the page is handed to the container, not when the turn completes.
    lastSwipedIndex_ = static_cast<unsigned long long>(candidate);
    return modelArray_[static_cast<std::size_t>(candidate)];
}

void VLGettingStartedViewController::jumpToNextLessonInPageViewController() {
    if (modelArray_.empty()) return;
    const long last = static_cast<long>(modelArray_.size()) - 1;
    // With no page shown `indexOf` gives -1 and the target is 0. On the last page the target is
    // clamped to that same page.
    long target = std::min(indexOf(shownPage()) + 1, last);
    if (isConnectToDrivePage(target) && gettingStartedWifiUp()) {
        ++target;
        // The connect page is the last one and Wi-Fi is up, so there is no page to jump to.
        if (target > last) return;
    }
    if (static_cast<unsigned long long>(target) != lastSwipedIndex_) showPage(target);
}

void VLGettingStartedViewController::netManWakeUpResultNotification(const pf::Notification&) {
    // Whatever the ping's result, the connect page moves on.
    const long shown = indexOf(shownPage());
    if (!isConnectToDrivePage(shown)) return;
    // A connect page at index 1 of 3 moves on to index 2. As the last page it stays the target,
    // because the index is clamped.
    showPage(std::min(shown + 1, static_cast<long>(modelArray_.size()) - 1));
}

void VLGettingStartedViewController::dismissModals(const pf::ObjectPtr&) {
    // The weak reference keeps a pending dismissal from holding this screen alive; if the screen
    // has gone by then, no lesson is presented.
    std::weak_ptr<VLGettingStartedViewController> weak = self<VLGettingStartedViewController>();
    auto next = [weak] {
        if (auto me = weak.lock()) me->presentGSLesson();
    };
    if (presentedViewController()) {
        // The lesson is chosen in the completion, once the old modal is out of the way, rather
        // than alongside its dismissal.
        dismissViewControllerAnimated(false, next);
    } else {
        next();
    }
}

// Each call redirects to at most one lesson, so it has to be called again after a lesson to reach
// the next one or the end of the flow.
void VLGettingStartedViewController::presentGSLesson() {
    auto neighbours = tabletNeighbours();
    if (neighbours->gettingStartedSteps().empty()) return;
    auto sender = self<pf::ViewController>();
    // Without a working service this lesson is passed over, not waited for, and the notifications
    // lesson is considered next.
    if (!neighbours->isNotificationCompleted(kStepPlayAVideoLesson) &&
        VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1) {
        neighbours->redirectForNotificationAction(kActionPlayAVideoLesson, sender);
        return;
    }
    if (!neighbours->isNotificationCompleted(kStepNotificationsLesson) && !neighbours->isHostedAgentSelected()) {
        neighbours->redirectForNotificationAction(kActionNotificationsLesson, sender);
        return;
    }
    // Reached when neither lesson applies, for example both completed, or the first completed and
    // a hosted agent selected. The flag is cleared before the app delegate is asked to dismiss the
    // screen, so code run by the dismissal already sees the flow as over.
    isDuringGettingStartedFlow_ = false;
    if (auto app = VLAppDelegateProvider::current()) app->dismissGettingStartedController();
}
