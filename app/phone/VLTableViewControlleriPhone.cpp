/*
 * Builds a table view as the screen's own view, acts as its data source and delegate, and supplies
 * defaults that subclasses override. Loading the view creates the table and then styles it; each
 * appearance reapplies the bar theme and reports the screen name to analytics and the log. The
 * back button and its bar item are built on first use and cached. The activity window exists only
 * between a block call and the matching enable call. The destructor unhooks the table, the
 * notification observers and the queued alerts.
 */
#include "app/phone/VLTableViewControlleriPhone.h"

#include <algorithm>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

constexpr long kTableScreenNavigationBarTheme = 11;
constexpr char kTableScreenBackTitle[] = "Back";
constexpr char kTableCellIdentifier[] = "Cell";

bool tableScreenOnTablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

}  // namespace

VLTableViewControlleriPhone::~VLTableViewControlleriPhone() {
    // The table is null if the view was never loaded. It is held by shared pointer and could
    // outlive the screen, so its links back are cleared first.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    // The stored address is preferred because, inside this destructor, the subclass part is
    // already destroyed and the cast reaches only this class's part. The fallback serves a screen
    // that was released before any identity was recorded.
    const void* identity = identity_ ? identity_ : dynamic_cast<const void*>(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(identity);
    // No queued alert may call back into a released screen.
    VLAlertManager::sharedManager()->discardAlertsWithDelegateIdentity(identity);
}

std::shared_ptr<pf::TableView> VLTableViewControlleriPhone::tableView() {
    // Loading first lets a subclass configure the table before the screen has been shown.
    loadViewIfNeeded();
    return tableView_;
}

void VLTableViewControlleriPhone::loadView() {
    tableView_ = pf::TableView::create(pf::Rect(0, 0, 320, 480), style_);
    // shared_from_this needs the screen to be owned by a shared_ptr already, so the view must not
    // be loaded from a constructor.
    auto me = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(shared_from_this());
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    setView(tableView_);
}

void VLTableViewControlleriPhone::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    // Covers screens that were not made with initWithStyle. The object is complete by now, so the
    // cast gives the address of the most derived object, the one observers and alerts have to be
    // matched against.
    if (!identity_) identity_ = dynamic_cast<const void*>(this);
    if (auto navigation = navigationController())
        if (auto bar = navigation->navigationBar()) bar->setTintColor(halvornGrayColor());
    view()->setBackgroundColor(tableScreenBackgroundColor());
    tableView_->setBackgroundColor(tableScreenBackgroundColor());
    tableView_->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(cellSeparatorColor());
    // A screen's own title names its navigation item unless one was set, as the platform's title getter does.
    if (pf::ViewController::title().empty())
        if (const std::string own = title(); !own.empty()) setTitle(own);
}

void VLTableViewControlleriPhone::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        if (auto bar = navigation->navigationBar())
            switchToNavigationBarThemeForBar(kTableScreenNavigationBarTheme, *bar);
    auto services = VLControllerQueryServicesProvider::required();
    // The default tracker is used only when there are no services at all. If services exist but
    // return no tracker, nothing is sent, though the log line below is still written.
    auto tracker = services ? services->googleDataFormatTracker() : pf::Analytics::defaultTracker();
    const std::string name = googleAnalyticsScreenName();
    if (tracker) {
        tracker->set(pf::kAnalyticsScreenName, name);
        tracker->sendScreenView();
    }
    VLLogLine(1, 8, services ? services->googleAnalyticsDescriptionForScreen(name) : name);
}

// With no sections the table stays empty until a subclass overrides the counts.
long VLTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 0;
}

long VLTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 0;
}

std::shared_ptr<pf::TableViewCell> VLTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath&) {
    // A recycled cell is returned as its last row left it, so an override that builds on this one
    // must set everything it shows. The white background is applied only at creation.
    if (auto cell = tableView->dequeueReusableCellWithIdentifier(kTableCellIdentifier)) return cell;
    auto cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, kTableCellIdentifier);
    cell->setBackgroundColor(pf::Color::whiteColor());
    return cell;
}

std::shared_ptr<pf::View> VLTableViewControlleriPhone::viewForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                              long) {
    return dequeueOrCreateSectionView();
}

void VLTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
}

std::string VLTableViewControlleriPhone::googleAnalyticsScreenName() const {
    return pf::format("Popover %@", trackedScreenName());
}

std::shared_ptr<VLGenericHeader> VLTableViewControlleriPhone::dequeueOrCreateSectionView() {
    // Header cells are not kept in the table's header-footer pool: a new one each time.
    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Subtitle, kVLGenericHeaderIdentifier);
    header->setupStyle();
    header->textLabel()->setText("");
    if (header->detailTextLabel()) header->detailTextLabel()->setText("");
    return header;
}

// Names the button after the screen it leads back to. With a stack of A, B, C, screen C gets B's
// title, and A gets an empty string because there is nothing to go back to. A screen that is not
// in the stack itself takes the title of the last entry, C.
std::string VLTableViewControlleriPhone::backButtonTitle() const {
    auto navigation = navigationController();
    if (!navigation) return {};
    const auto& stack = navigation->viewControllers();
    if (stack.empty()) return {};
    auto here = std::find_if(stack.begin(), stack.end(), [this](const auto& vc) { return vc.get() == this; });
    // This check must come before the step back below, which would otherwise move ahead of the
    // first element. The empty-stack check above keeps begin and end distinct, so a screen that
    // was not found does not end here.
    if (here == stack.begin()) return {};
    const std::shared_ptr<pf::ViewController> previous = here == stack.end() ? stack.back() : *(here - 1);
    std::string title = previous->navigationItem() ? previous->navigationItem()->title() : std::string();
    if (title.empty()) title = previous->title();
    // The cast reaches the title declared by this class, which a table screen can answer even
    // before its viewDidLoad has copied it to the platform title. If that is empty too, the
    // localized "Back" is used.
    if (auto table = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(previous); table && title.empty())
        title = table->title();
    return title.empty() ? VLLocalizedString(kTableScreenBackTitle) : title;
}

std::shared_ptr<pf::Button> VLTableViewControlleriPhone::backButton() {
    // The title is computed once, when the button is first built, and later changes to the
    // previous screen's title do not reach it. Ask for the button only once the screen has its
    // navigation container, or the title is empty.
    if (backButton_) return backButton_;
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    const std::string title = backButtonTitle();
    button->setTitle(title, pf::kControlStateNormal);
    button->setTitle(title, pf::kControlStateHighlighted);
    button->setBackgroundImage(navigationBarBackButtonImageiPhone(), pf::kControlStateNormal);
    button->setTitleShadowColor(pf::Color::whiteColor(), pf::kControlStateNormal);
    button->setTitleShadowColor(pf::Color::whiteColor(), pf::kControlStateHighlighted);
    button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    button->setTitleColor(UIControlsHighlightTextColor(), pf::kControlStateHighlighted);
    button->titleLabel()->setShadowOffset(pf::Size{0, -1});
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->titleLabel()->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    // The screen owns the button and the button owns this closure. Strong pointers here would form
    // a cycle, and the destructor with its clean-up would never run.
    std::weak_ptr<VLTableViewControlleriPhone> weakSelf =
        std::dynamic_pointer_cast<VLTableViewControlleriPhone>(shared_from_this());
    std::weak_ptr<pf::Button> weakButton = button;
    button->addTarget(
        [weakSelf, weakButton] {
            if (auto self = weakSelf.lock()) self->backButtonClicked(weakButton.lock());
        },
        pf::kControlEventTouchUpInside);
    button->setAdjustsImageWhenHighlighted(true);
    button->setTitleEdgeInsets(pf::EdgeInsets{-1, 11, 1, 1});
    button->setFrame(pf::Rect(0, 0, 110, 30));
    backButton_ = button;
    return backButton_;
}

std::shared_ptr<pf::BarButtonItem> VLTableViewControlleriPhone::backButtonItem() {
    if (!backButtonItem_) backButtonItem_ = std::make_shared<pf::BarButtonItem>(backButton());
    return backButtonItem_;
}

void VLTableViewControlleriPhone::backButtonClicked(const pf::ObjectPtr&) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLTableViewControlleriPhone::blockUserInteractionByShowingActivity() {
    // Calls do not nest: a second block while the window is up does nothing, and a single enable
    // call ends them both.
    if (activityWindow_) return;
    activityWindow_ = VLActivityWindow::activityWindow();
    activityWindow_->makeKeyAndVisible();
}

void VLTableViewControlleriPhone::enableUserInteractionByShowingActivity() {
    if (!activityWindow_) return;
    // Key status goes back to the app's main window before the activity window is hidden, so that
    // input has somewhere to go. Without a delegate or window the overlay is still removed, and
    // the reset lets the next block call create a new one.
    activityWindow_->resignKeyWindow();
    if (auto delegate = VLAppDelegateProvider::current())
        if (auto window = delegate->window()) window->makeKeyAndVisible();
    activityWindow_->setHidden(true);
    activityWindow_.reset();
}

unsigned long VLTableViewControlleriPhone::supportedInterfaceOrientations() const {
    return tableScreenOnTablet() ? pf::kInterfaceOrientationMaskLandscape : pf::kInterfaceOrientationMaskPortrait;
}

bool VLTableViewControlleriPhone::shouldAutorotate() const {
    // A phone has portrait as its only supported orientation, so there is nothing to rotate to.
    return tableScreenOnTablet();
}

bool VLTableViewControlleriPhone::shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const {
    const bool portrait = orientation == pf::InterfaceOrientation::Portrait ||
                          orientation == pf::InterfaceOrientation::PortraitUpsideDown;
    // A tablet accepts whatever is not one of the two portrait values. A phone accepts upright
    // portrait only and refuses upside down.
    if (tableScreenOnTablet()) return !portrait;
    return orientation == pf::InterfaceOrientation::Portrait;
}
