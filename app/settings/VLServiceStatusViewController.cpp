#include "app/settings/VLServiceStatusViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIButton_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "app/toolkit/VLNavigationTitleView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

VLServiceStatusViewController::~VLServiceStatusViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::string VLServiceStatusViewController::title() const {
    return VLLocalizedString("Connectivity");
}

std::pair<std::string, std::string> VLServiceStatusViewController::textsForRow(long row) {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    switch (row) {
        case 0:
            return {VLLocalizedString("API Version"), manager->hardwareVersion().value_or("")};
        case 1:
            return {VLLocalizedString("Firmware Version"), manager->revisionVersionWithPicVersion()};
        case 2:
            return {VLLocalizedString("Connected Clients"), manager->pelloranClients().value_or("")};
        case 3:
            return {VLLocalizedString("Device Uptime"), displayFileDuration(manager->pelloranUptime(), 0)};
        case 4: {
            const unsigned long status = manager->pelloranWifiStatus();
            return {VLLocalizedString("Wireless Security"), status == 2   ? VLLocalizedString("WPA enabled")
                                                            : status == 1 ? VLLocalizedString("Disabled")
                                                                          : ""};
        }
        default:
            return {};
    }
}

void VLServiceStatusViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    auto self = std::static_pointer_cast<VLServiceStatusViewController>(shared_from_this());
    if (startedForiPhone_) {
        auto navigation = navigationController();
        auto bar = navigation ? navigation->navigationBar() : nullptr;
        if (bar) bar->setTintColor(pf::Color::colorWithWhite(kBarTintWhite, 1));
        std::weak_ptr<VLServiceStatusViewController> weak = self;
        navigationItem()->setLeftBarButtonItem(VLBarButtonItemiPhone::createWithNavigationTheme(
            kVLSettingsPhoneNavigationBarTheme, VLLocalizedString("Done"), kVLSearchAndControlButtonDone,
            kDoneButtonFrame, [weak] {
                if (auto screen = weak.lock()) screen->cancelBarButtonItemClicked();
            }));
        const double barWidth = bar ? bar->frame().size.width : view()->frame().size.width;
        auto titleView = VLNavigationTitleView::create(pf::Rect{{0, 0}, {barWidth, pf::NavigationBar::kHeight}});
        titleView->setText(title());
        titleView->setFont(defaultHeadlineTextFont());
        titleView->setTextAlignment(pf::TextAlignment::Center);
        titleView->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
        titleView->setShadowColor(pf::Color::whiteColor());
        titleView->setShadowOffset(pf::Size{1, 1});
        titleView->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin | pf::kAutoresizingFlexibleWidth |
                                       pf::kAutoresizingFlexibleHeight);
        navigationItem()->setTitleView(titleView);
        setTitle(title());
    } else {
        setPreferredContentSize(pf::Size{320, kRowHeight * kRowCount});
    }
    pf::NotificationCenter::defaultCenter()->addObserver(self, &VLServiceStatusViewController::pong,
                                                         kVLNetManPingResultNotification);
}

void VLServiceStatusViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (startedForiPhone_) VLSettingsThemeNavigationBarOnPhone(*this);
}

unsigned long VLServiceStatusViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskAll;
}

long VLServiceStatusViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLServiceStatusViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return kRowCount;
}

std::shared_ptr<pf::TableViewCell> VLServiceStatusViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Value1, "Cell");
    const auto [title, detail] = textsForRow(indexPath.row);
    cell->textLabel()->setText(title);
    if (const auto& label = cell->detailTextLabel()) {
        label->setText(detail);
        label->setAdjustsFontSizeToFitWidth(true);
    }
    return cell;
}

void VLServiceStatusViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                            const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void VLServiceStatusViewController::pong(const pf::Notification&) {
    if (isViewLoaded()) tableView()->reloadData();
}

void VLServiceStatusViewController::cancelBarButtonItemClicked() {
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
