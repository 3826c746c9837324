/*
 * Shows the details of a flow notification as pages that fade into one another, and records how
 * the user left them. The pages are built once when the view loads; position_ is the index of the
 * one shown, or -1 before the first. Page control and left swipes both go through
 * loadFlowPosition, which is what changes the page. Swiping past the last page or dismissing marks
 * the flow complete, while postponing only makes it no longer compulsory. Each of these ways out
 * has the notifications manager save before the screen is dismissed.
 */
#include "app/notifications/VLFlowDetailViewController.h"

#include "app/core/VLLogSink.h"
#include "app/notifications/VLFlowNotification.h"
#include "app/notifications/VLNotificationDetail.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr int kFlowScreenLogLevel = 1;
constexpr int kFlowScreenLogContext = 1;
constexpr double kFlowPageControlHeight = 37;

void flowScreenLog(const char* method) {
    VLLogLine(kFlowScreenLogLevel, kFlowScreenLogContext, std::string("-[VLFlowDetailViewController ") + method + "]");
}

// Text made only of spaces, tabs or line ends counts as none, the same as a missing value.
bool flowHasText(const std::optional<std::string>& text) {
    if (!text) return false;
    return text->find_first_not_of(" \t\r\n\v\f") != std::string::npos;
}

/// The screen's own layout: a full view with the page indicator along its foot.
std::vector<pf::ObjectPtr> buildFlowDetailScreen(const pf::ObjectPtr& owner) {
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    auto view = pf::View::create(bounds);
    view->setBackgroundColor(pf::Color::whiteColor());
    // Placed by its top edge: in a view 800 high it starts at 763 and fills the last 37. The
    // flexible top margin keeps it at the foot when the view is resized.
    auto control = pf::PageControl::create(
        pf::Rect(0, bounds.size.height - kFlowPageControlHeight, bounds.size.width, kFlowPageControlHeight));
    control->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    view->addSubview(control);
    if (auto screen = std::dynamic_pointer_cast<VLFlowDetailViewController>(owner)) {
        screen->setView(view);
        screen->setPageController(control);
        // The screen holds the view, which holds the control and its action; a strong capture
        // would keep all of them alive.
        std::weak_ptr<VLFlowDetailViewController> weakScreen = screen;
        std::weak_ptr<pf::PageControl> weakControl = control;
        control->addTarget(
            [weakScreen, weakControl] {
                auto s = weakScreen.lock();
                if (s) s->didPerformPageControlAction(weakControl.lock());
            },
            pf::kControlEventValueChanged);
    }
    return {view};
}

}  // namespace

VLFlowDetailViewController::VLFlowDetailViewController(std::string nibName)
    : VLBackgroundPlaybackViewController(std::move(nibName)) {
    setModalPresentationStyle(pf::ModalPresentationStyle::PageSheet);
    setModalTransitionStyle(pf::ModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<VLFlowDetailViewController> VLFlowDetailViewController::create(const std::string& nibName) {
    return std::make_shared<VLFlowDetailViewController>(nibName);
}

VLFlowDetailViewController::~VLFlowDetailViewController() {
    flowScreenLog("dealloc");
}

void VLFlowDetailViewController::loadView() {
    // The built layout is registered once and only under the screen's own name, so a layout
    // already present is kept. This has to come before the base class loads the view by that name.
    if (nibName() == kVLFlowDetailsVCXib && !pf::Nib::exists(kVLFlowDetailsVCXib))
        pf::Nib::registerNib(kVLFlowDetailsVCXib, pf::Screen::mainScreen()->bounds().size, buildFlowDetailScreen);
    VLBackgroundPlaybackViewController::loadView();
}

void VLFlowDetailViewController::viewDidLoad() {
    flowScreenLog("viewDidLoad");
    VLBackgroundPlaybackViewController::viewDidLoad();
    handleFlowDetailViewsSetup();
    // No page is shown yet. With 0 here, the loadFlowPosition(0) of viewWillAppear would count as
    // a repeat and leave the screen without a page.
    position_ = -1;
}

void VLFlowDetailViewController::viewWillAppear(bool animated) {
    flowScreenLog("viewWillAppear:");
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    // The sheet is sized before the page is loaded, as the page takes its frame from the root
    // view's bounds.
    adjustDisplaySizeForOrientation(pf::Application::sharedApplication()->statusBarOrientation());
    // Runs at every appearance, so a screen that comes back while on a later page returns to the
    // first; if it is already there, nothing happens.
    loadFlowPosition(0);
}

void VLFlowDetailViewController::viewDidAppear(bool animated) {
    flowScreenLog("viewDidAppear:");
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
}

// The flow has to be set before the view loads, or the list stays empty and the page control gets
// 0 pages.
void VLFlowDetailViewController::handleFlowDetailViewsSetup() {
    flowScreenLog("handleFlowDetailViewsSetup");
    std::vector<std::shared_ptr<VLFlowDetailView>> pages;
    if (flowNotification_) {
        auto self = std::static_pointer_cast<VLFlowDetailViewController>(shared_from_this());
        // The details come in their template's order.
        for (const auto& detail : flowNotification_->details()) {
            const std::optional<std::string> xib = detail->detailXib();
            // Details without a usable layout are left out, so a page index is not a detail index:
            // if the second of three has none, there are two pages and index 1 shows the third
            // detail.
            if (!flowHasText(xib)) continue;
            auto objects = pf::Nib::loadNibNamed(*xib, self);
            if (objects.empty()) continue;
            auto page = std::dynamic_pointer_cast<VLFlowDetailView>(objects.front());
            if (!page) continue;
            page->setFlowDetailDelegate(self);
            page->localizeStrings();
            pages.push_back(page);
        }
    }
    flowDetalViews_ = std::move(pages);
    if (auto control = pageController()) control->setNumberOfPages(static_cast<long>(flowDetalViews_.size()));
}

void VLFlowDetailViewController::loadFlowPosition(int position) {
    flowScreenLog("loadFlowPosition:");
    const int count = static_cast<int>(flowDetalViews_.size());
    // Repeats and positions outside the list are ignored: with three pages, 0 to 2 are accepted
    // and 3 is not.
    if (position < 0 || position == position_ || !flowNotification_ || position >= count) return;
    std::shared_ptr<VLFlowDetailView> old;
    if (position_ >= 0 && position_ < count) old = flowDetalViews_[static_cast<std::size_t>(position_)];
    // Changed before the fade starts, so another request for this page during the fade is seen as
    // a repeat.
    position_ = position;
    auto page = flowDetalViews_[static_cast<std::size_t>(position)];
    auto root = view();
    page->setAlpha(0);
    page->setFrame(root->bounds());
    // Taps during the fade would act on a page on its way out.
    root->setUserInteractionEnabled(false);
    std::weak_ptr<VLFlowDetailViewController> weakSelf =
        std::static_pointer_cast<VLFlowDetailViewController>(shared_from_this());
    // The blocks hold the page strongly so that it lasts through the fade, but the screen only
    // weakly; if it is gone at the end, just the page and its predecessor are tidied up.
    pf::View::animateWithDuration(
        kPageFadeDuration, 0, pf::kViewAnimationOptionCurveLinear,
        [root, page] {
            root->addSubview(page);
            page->setAlpha(1);
        },
        [weakSelf, page, old, position](bool) {
            auto self = weakSelf.lock();
            page->setAlpha(1);
            // On the first load there is no old page. Otherwise it stays beneath the new one until
            // the fade is over, so the background does not show through an empty screen.
            if (old && old != page) old->removeFromSuperview();
            if (!self) return;
            auto root = self->view();
            if (auto control = self->pageController()) {
                // The page was added on top of the page control and would cover it. Setting the
                // current page here also brings the dots in line after a swipe.
                root->bringSubviewToFront(control);
                control->setCurrentPage(position);
            }
            root->setUserInteractionEnabled(true);
        });
}

void VLFlowDetailViewController::didPerformPageControlAction(const pf::ObjectPtr&) {
    flowScreenLog("didPerformPageControlAction:");
    // The control has already moved to its new page when this runs, so its value is the target.
    if (auto control = pageController()) loadFlowPosition(static_cast<int>(control->currentPage()));
}

void VLFlowDetailViewController::handleSwipe(unsigned long direction) {
    flowScreenLog("handleSwipe:");
    // A left swipe goes forward; a right swipe is received but has no effect.
    if (direction == pf::kSwipeGestureRecognizerDirectionLeft) jumpToNextDetailIfPossible();
}

void VLFlowDetailViewController::jumpToNextDetailIfPossible() {
    flowScreenLog("jumpToNextDetailIfPossible");
    // Unsigned on purpose: a position of -1 counts as past the end.
    const auto current = static_cast<unsigned long>(static_cast<long>(position_));
    const auto last = static_cast<unsigned long>(static_cast<long>(flowDetalViews_.size()) - 1);
    // With three pages last is 2, so positions 0 and 1 move on and 2 finishes the flow. With no
    // pages both values wrap to the largest unsigned number, the test fails, and the swipe
    // finishes the flow too.
    if (current < last) {
        loadFlowPosition(position_ + 1);
        return;
    }
    if (flowNotification_) flowNotification_->setComplete(true);
    VLNotificationsManager::sharedInstance()->saveAndUpdate();
    // Here the screen is dismissed only when it was presented modally; the buttons go through
    // saveAndClose, which needs just a presenter.
    if (isModal(std::static_pointer_cast<pf::ViewController>(shared_from_this()))) {
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
    }
}

void VLFlowDetailViewController::didPerformDismissAction(const pf::ObjectPtr&) {
    if (flowNotification_) flowNotification_->setComplete(true);
    saveAndClose();
}

void VLFlowDetailViewController::didPerformPostponeAction(const pf::ObjectPtr&) {
    // The completed state is left as it is, so postponing does not count as having finished the
    // flow.
    if (flowNotification_) flowNotification_->setCompulsory(false);
    saveAndClose();
}

// Callers change the flow first, so the change is in place when the manager is told to save.
void VLFlowDetailViewController::saveAndClose() {
    VLNotificationsManager::sharedInstance()->saveAndUpdate();
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void VLFlowDetailViewController::adjustDisplaySizeForOrientation(pf::InterfaceOrientation orientation) {
    // Only the iPad shows the page as a sheet smaller than the screen; elsewhere, or before the
    // view has a superview, the size is left alone.
    if (!pf::Device::currentDevice()->isPad()) return;
    auto sheet = view()->superview();
    if (!sheet) return;
    const pf::Rect frame = pf::Screen::mainScreen()->applicationFrame();
    double width = frame.size.width;
    double height = frame.size.height;
    const bool landscape = orientation == pf::InterfaceOrientation::LandscapeLeft ||
                           orientation == pf::InterfaceOrientation::LandscapeRight;
    pf::Rect bounds = sheet->bounds();
    if (landscape) {
        // The device's own answer, which a test can change (the toolkit's is read once).
        if (pf::Device::currentDevice()->compareSystemVersion("8.0") < 0) std::swap(width, height);
        // A frame of 1024 by 768 gives a sheet of 674 by 518; upright, 768 by 1024 gives 518 by
        // 674, the same sheet turned.
        bounds.size = pf::Size{width - 350, height - 250};
    } else {
        bounds.size = pf::Size{width - 250, height - 350};
    }
    sheet->setBounds(bounds);
}
