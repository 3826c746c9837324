/*
 * Shows the device's charge as a single centred table row that cannot be scrolled or selected. The
 * percentage is not kept here: the row reads it from the connection manager when it is drawn, and
 * a finished battery request triggers a reload. A language change renews the title. Both
 * notifications are observed from viewDidLoad until destruction.
 */
#include "app/settings/VLBatteryGaugeTableViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"

namespace {

constexpr char kBatteryListTitle[] = "Battery Gauge";

}  // namespace

VLBatteryGaugeTableViewController::~VLBatteryGaugeTableViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Looked up at each call, which is why setting the title again is enough after a language change.
std::string VLBatteryGaugeTableViewController::title() const {
    return VLLocalizedString(kBatteryListTitle);
}

void VLBatteryGaugeTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    setTitle(title());
    auto table = tableView();
    table->setBackgroundColor(pf::Color::clearColor());
    table->setBackgroundView(nullptr);
    table->setScrollEnabled(false);
    table->setAllowsSelection(false);
    view()->setBackgroundColor(pf::Color::clearColor());
    auto center = pf::NotificationCenter::defaultCenter();
    // shared_from_this needs a shared pointer that already owns the controller, so registering
    // belongs here and not in a constructor.
    auto self = std::static_pointer_cast<VLBatteryGaugeTableViewController>(shared_from_this());
    center->addObserver(self, &VLBatteryGaugeTableViewController::batteryStatusFinished,
                        kVLGetBatteryStatusFinishedNotification);
    center->addObserver(self, &VLBatteryGaugeTableViewController::languageChanged, kVLLanguageChangedNotification);
}

unsigned long VLBatteryGaugeTableViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLBatteryGaugeTableViewController::batteryStatusFinished(const pf::Notification& notification) {
    // A request that failed carries an error in its user info; the row then keeps the percentage
    // it already shows.
    if (notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>()) return;
    tableView()->reloadData();
}

void VLBatteryGaugeTableViewController::languageChanged(const pf::Notification&) {
    // The row needs no reload, as it holds a number and a percent sign but no localized text.
    setTitle(title());
}

long VLBatteryGaugeTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLBatteryGaugeTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 1;
}

std::shared_ptr<pf::TableViewCell> VLBatteryGaugeTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath&) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The table may have no cell to reuse, as on the first draw, so one is made under the same
    // identifier.
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(pf::Color::clearColor());
    cell->textLabel()->setTextAlignment(pf::TextAlignment::Center);
    // A charge of 80 gives "80%"; the doubled sign in the format prints one.
    cell->textLabel()->setText(
        pf::format("%ld%%", VLPelloranConnectionManager::sharedInstance()->batteryStatusChargedPercentage()));
    return cell;
}

std::optional<double> VLBatteryGaugeTableViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                                 const pf::IndexPath&) {
    return kRowHeight;
}

// Zero height goes with the null header view below, so the row starts at the top of the table.
std::optional<double> VLBatteryGaugeTableViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                                  long) {
    return 0;
}

std::shared_ptr<pf::View> VLBatteryGaugeTableViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return nullptr;
}
