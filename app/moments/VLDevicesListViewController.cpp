/*
 * Lets the user choose a storage device from a table with online devices, a rescan row and
 * remembered devices that are not on the local network. Online rows come from dataSource_, filled
 * by refreshDataSource; remembered rows come from rememberedDevicesArray_, rebuilt by
 * reloadSection. Discovery notifications and the manager's reachability answers arrive later and
 * redraw the table through weak references. Choosing an online row makes that device current, the
 * rescan row restarts discovery, and a remembered row only brings up an alert.
 */
#include "app/moments/VLDevicesListViewController.h"

#include <algorithm>
#include <cctype>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLImportNeighbours.h"
#include "app/toolkit/UIColor_Additions.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr double kDevicesListOnlineLabelHeight = 30;

// Goes through unsigned char because toupper is undefined for the negative values a plain char can
// hold, such as the bytes of UTF-8 text beyond ASCII.
std::string devicesListUpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::shared_ptr<VLDevicesListViewController> VLDevicesListViewController::create(
    std::shared_ptr<VLEDeviceManager> deviceManager) {
    return std::make_shared<VLDevicesListViewController>(std::move(deviceManager));
}

VLDevicesListViewController::VLDevicesListViewController(std::shared_ptr<VLEDeviceManager> deviceManager)
    : deviceManager_(std::move(deviceManager)) {}

VLDevicesListViewController::~VLDevicesListViewController() = default;

// The manager given at creation may be null; the shared one is then looked up at each call, so
// code here goes through this method and not the field.
std::shared_ptr<VLEDeviceManager> VLDevicesListViewController::manager() const {
    return deviceManager_ ? deviceManager_ : VLEDeviceManager::sharedManager();
}

// Creates the subviews without useful frames; viewDidLayoutSubviews places them. The cancel button
// carries its raw text key as title until viewDidLoad sets the localized one.
void VLDevicesListViewController::loadView() {
    auto root = pf::View::create(pf::Screen::mainScreen()->bounds());
    setView(root);
    onlineSectionLabel = pf::Label::create();
    onlineSectionActivityIndicator = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    deviceListTableView = pf::TableView::create(pf::Rect{}, pf::TableViewStyle::Grouped);
    root->addSubview(onlineSectionLabel);
    root->addSubview(onlineSectionActivityIndicator);
    root->addSubview(deviceListTableView);
    // The controller holds the button and the button holds its handler, so a strong capture here
    // would keep the controller alive for good.
    std::weak_ptr<VLDevicesListViewController> weak = self<VLDevicesListViewController>();
    cancelButton = pf::BarButtonItem::withTitle(kVLENewFolderAlertCancelButton, pf::BarButtonItemStyle::Plain, [weak] {
        if (auto s = weak.lock()) s->onCancel();
    });
    navigationItem()->setRightBarButtonItem(cancelButton);
    // cellForRowAtIndexPath dequeues these two kinds by index path and needs a factory registered
    // for each. Online cells are made by VLImportWidgets and need none here.
    for (const char* identifier : {kVLImportRescanCellIdentifier, kVLImportRememberedDeviceCellIdentifier})
        deviceListTableView->registerCellFactory(
            [](const std::string& id) { return pf::TableViewCell::create(pf::TableViewCellStyle::Default, id); },
            identifier);
}

// In a view 320 by 480 the label spans x 15 to 275, the indicator x 285 to 305, and the table
// starts at y 30 with height 450. A view lower than 30 gives the table height 0 and not a negative
// one.
void VLDevicesListViewController::viewDidLayoutSubviews() {
    const pf::Rect bounds = view()->bounds();
    onlineSectionLabel->setFrame(pf::Rect(15, 0, bounds.size.width - 60, kDevicesListOnlineLabelHeight));
    onlineSectionActivityIndicator->setFrame(pf::Rect(bounds.size.width - 35, 5, 20, 20));
    deviceListTableView->setFrame(pf::Rect(0, kDevicesListOnlineLabelHeight, bounds.size.width,
                                           std::max(0.0, bounds.size.height - kDevicesListOnlineLabelHeight)));
}

// Fills dataSource_ before the table gets its data source, so the first row count already matches
// the list. The views used here must exist by now, which loadView sees to.
void VLDevicesListViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    dataSource_.clear();
    refreshDataSource();
    cancelButton->setTitle(VLLocalizedString(kVLENewFolderAlertCancelButton));
    onlineSectionLabel->setText(devicesListUpperCase(VLLocalizedString(kVLShareExtensionOnlineDevicesTitle)));
    deviceListTableView->setDataSource(self<pf::TableViewDataSource>());
    deviceListTableView->setDelegate(self<pf::TableViewDelegate>());
    std::weak_ptr<VLDevicesListViewController> weak = self<VLDevicesListViewController>();
    auto handler = [weak](const pf::Notification&) {
        if (auto s = weak.lock()) s->bonjourChanged();
    };
    auto center = pf::NotificationCenter::defaultCenter();
    // The checks on both observers keep a second run of this method from registering the handler
    // twice, which would rebuild the list twice for each notification.
    if (!bonjourServiceObserver_)
        bonjourServiceObserver_ =
            center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr, handler);
    if (!bonjourServiceResolveObserver_)
        bonjourServiceResolveObserver_ =
            center->addObserverForName(VLResolvedABonjourServicesNotification, nullptr, handler);
    // This also brings up the online rows, as the remembered branch ends by reloading the whole
    // table.
    reloadSection(kRememberedSection);
    if (auto navigation = navigationController()) navigation->navigationBar()->setTintColor(halvornBlueColor());
}

// Runs both when one service is resolved and when resolving has finished, so the first answer
// already stops the spinner the rescan row started. The remembered list is rebuilt because a
// device just found on the network must leave it.
void VLDevicesListViewController::bonjourChanged() {
    if (onlineSectionActivityIndicator) onlineSectionActivityIndicator->stopAnimating();
    reloadSection(kRememberedSection);
}

// With connection type 3 the list holds the application's current device or nothing; otherwise
// local devices come first, then remote ones. The result refers to the member itself, so a later
// refresh changes what the caller sees.
const std::vector<VLEZRVDevicePtr>& VLDevicesListViewController::refreshDataSource() {
    const auto environment = VLImportEnvironment::current();
    dataSource_.clear();
    if (environment->connectionType() == 3) {
        if (auto current = environment->applicationCurrentDevice()) dataSource_.push_back(current);
    } else {
        dataSource_ = environment->lanDevices();
        for (const auto& device : environment->wanDevices()) dataSource_.push_back(device);
    }
    // Each device checks itself; its reachability tells the rows.
    for (const auto& device : dataSource_) {
        // A local item is checked at each refresh, a remote one only while its reachability reads
        // 2. The blocks are empty because nothing here waits for the answer: rows read the
        // reachability from the device when they are drawn.
        if (auto lan = std::dynamic_pointer_cast<VLPelloranNetworkItem>(device)) {
            lan->checkIfConnectionIsAvailablewithCompletion([](long) {});
        } else if (auto remote = std::dynamic_pointer_cast<VLRemoteAccessDevice>(device);
                   remote && remote->zrvDeviceReachability() == 2) {
            remote->isActiveWithCompletionBlock([](bool) {});
        }
    }
    return dataSource_;
}

// The online and rescan sections are only redrawn from the arrays as they stand; the remembered
// one is fetched anew first. Before loadView has made the table, the call does nothing.
void VLDevicesListViewController::reloadSection(long section) {
    if (!deviceListTableView) return;
    if (section == kOnlineSection || section == kRescanSection) {
        deviceListTableView->reloadData();
        return;
    }
    if (section != kRememberedSection) return;
    std::weak_ptr<VLDevicesListViewController> weak = self<VLDevicesListViewController>();
    // The block may come after the controller is gone, hence the weak reference. It works on the
    // member list as it is at that moment, not on a copy taken at the call.
    const auto remembered = manager()->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto s = weak.lock();
            if (!s || !checked) return;
            auto& list = s->rememberedDevicesArray_;
            const auto at = std::find_if(list.begin(), list.end(), [&](const VLEZRVDevicePtr& device) {
                return device && device->zrvDeviceSerial() == checked->zrvDeviceSerial();
            });
            // A checked device replaces the entry with its serial. One that was left out for being
            // online has no entry here and is not added back.
            if (at != list.end()) *at = checked;
            if (s->deviceListTableView) s->deviceListTableView->reloadData();
        });
    rememberedDevicesArray_.clear();
    // Compares with the local devices only, not with dataSource_, which can also hold remote ones:
    // a device reached just remotely stays remembered. With A, B and C remembered and B on the
    // network, A and C are listed.
    const std::vector<VLEZRVDevicePtr> online = VLImportEnvironment::current()->lanDevices();
    if (remembered)
        for (const auto& device : *remembered) {
            if (!device) continue;
            const bool isOnline = std::any_of(online.begin(), online.end(), [&](const VLEZRVDevicePtr& lan) {
                return lan && lan->zrvDeviceSerial() == device->zrvDeviceSerial();
            });
            if (!isOnline) rememberedDevicesArray_.push_back(device);
        }
    deviceListTableView->reloadData();
}

// Closing the screen is left to the delegate; when that is gone, the button does nothing.
void VLDevicesListViewController::onCancel() {
    if (auto d = delegate.lock()) d->didCancel();
}

// The sections exist even when they have no rows. A new one needs this count, the row count, the
// cells and the selection changed together.
long VLDevicesListViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 3;
}

long VLDevicesListViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
        case kOnlineSection:
            return static_cast<long>(dataSource_.size());
        case kRescanSection:
            return 1;
        case kRememberedSection:
            return static_cast<long>(rememberedDevicesArray_.size());
        default:
            return 0;
    }
}

// The remembered title goes away with the last remembered row. The online title is the label above
// the table, so that section has no header.
std::optional<std::string> VLDevicesListViewController::titleForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                                long section) {
    if (section == kRememberedSection && !rememberedDevicesArray_.empty())
        return VLLocalizedString(kVLShareExtensionRememberedDevicesTitle);
    return std::nullopt;
}

// Indexes the arrays without a bounds check, relying on the counts numberOfRowsInSection gave.
// Whoever changes either array must therefore reload the table before it asks for cells again.
std::shared_ptr<pf::TableViewCell> VLDevicesListViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    if (indexPath.section == kOnlineSection) {
        const VLEZRVDevicePtr& device = dataSource_[static_cast<std::size_t>(indexPath.row)];
        auto cell = VLImportWidgets::current()->onlineDeviceCell(tableView, device);
        const VLEZRVDevicePtr current = manager()->currentDevice();
        const bool chosen = current && device && current->zrvDeviceSerial() == device->zrvDeviceSerial();
        // Sets the image to null for the other rows too, so that a reused cell does not keep the
        // check mark of an earlier device.
        cell->imageView()->setImage(chosen ? pf::Image::imageNamed(kVLImportCurrentDeviceCheckImage) : nullptr);
        return cell;
    }
    if (indexPath.section == kRescanSection) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kVLImportRescanCellIdentifier, indexPath);
        cell->textLabel()->setText(VLLocalizedString(kVLShareExtensionRescanNetworkTitle));
        return cell;
    }
    auto cell = tableView->dequeueReusableCellWithIdentifier(kVLImportRememberedDeviceCellIdentifier, indexPath);
    const VLEZRVDevicePtr& device = rememberedDevicesArray_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(device->zrvDeviceSSID().value_or(""));
    // Both colours are set explicitly, since a reused cell may still be red from another device.
    cell->textLabel()->setTextColor(device->zrvDeviceReachability() == 0 ? pf::Color::redColor()
                                                                         : pf::Color::blackColor());
    return cell;
}

// A row that may not highlight cannot be chosen by touch, so an online device can be picked only
// while its reachability is exactly 1. The rescan and remembered rows stay open to touches.
bool VLDevicesListViewController::shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                const pf::IndexPath& indexPath) {
    if (indexPath.section != kOnlineSection) return true;
    const auto row = static_cast<std::size_t>(indexPath.row);
    return row < dataSource_.size() && dataSource_[row] && dataSource_[row]->zrvDeviceReachability() == 1;
}

void VLDevicesListViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                          const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == kOnlineSection) {
        if (row >= dataSource_.size() || !dataSource_[row]) return;
        // Held by its own pointer, not a reference into dataSource_, so the device outlives a
        // change of the list during the calls below.
        const VLEZRVDevicePtr device = dataSource_[row];
        // Reachability is set before saving so that the saved item carries it. The device becomes
        // current before the redraw, because the cells compare their serial with the manager's
        // current device to place the check mark.
        device->setZrvDeviceReachability(1);
        device->saveItemToUserDefaults();
        manager()->setCurrentDevice(device);
        reloadSection(kOnlineSection);
        return;
    }
    if (indexPath.section == kRescanSection) {
        tableView->deselectRowAtIndexPath(indexPath, true);
        // The spinner runs until bonjourChanged stops it. Discovery is stopped before it is
        // restarted with the delay, and both calls go to the same environment object.
        onlineSectionActivityIndicator->startAnimating();
        const auto environment = VLImportEnvironment::current();
        environment->stopExtensionDiscovery();
        reloadSection(kOnlineSection);
        environment->restartExtensionDiscovery(kVLImportRescanDelay);
        return;
    }
    // Rows here were not among the local devices when the list was built, so choosing one does not
    // change the current device; it only tells the user which Wi-Fi network the device belongs to.
    if (row >= rememberedDevicesArray_.size()) return;
    const std::string ssid = rememberedDevicesArray_[row]->zrvDeviceSSID().value_or("");
    auto alert = pf::AlertController::alertControllerWithTitle(
        "", pf::format(VLLocalizedString(kVLShareExtensionDeviceNotOnWifiNetworkFormat).c_str(), ssid),
        pf::AlertControllerStyle::Alert);
    // The row stays selected while the alert is up and is released when it is dismissed. The weak
    // reference lets the table go away before that.
    std::weak_ptr<pf::TableView> table = tableView;
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                      pf::AlertActionStyle::Default,
                                                      [table, indexPath](const pf::AlertActionPtr&) {
                                                          if (auto t = table.lock())
                                                              t->deselectRowAtIndexPath(indexPath, true);
                                                      }));
    presentViewController(alert, true);
}
