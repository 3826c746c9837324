#include "extensions/shared/VLEDeviceChoiceTable.h"

#include <algorithm>
#include <cctype>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEOnlineDeviceList.h"
#include "extensions/shared/VLEOnlineDeviceTableViewCell.h"
#include "extensions/shared/VLEVorrelConnectivity.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

namespace {

// What a device screen observes on itself; each change recomputes the online list.
constexpr const char* kDeviceChoiceTableObservedPaths[] = {
    "deviceManager.remoteConnection.deviceList",
    "deviceManager.vorrelConnection.retrievedDevices",
    "discoveryManager.pellorans",
};

}  // namespace

VLEDeviceChoiceTable::~VLEDeviceChoiceTable() {
    observations_.clear();
    discoveryFinishedObserver_.reset();
    deviceResolvedObserver_.reset();
    vorrelFetchObserver_.reset();
    if (deviceListTableView) {
        deviceListTableView->setDataSource(nullptr);
        deviceListTableView->setDelegate(nullptr);
    }
}

void VLEDeviceChoiceTable::loadDeviceChoiceViews(const std::shared_ptr<pf::ViewController>& screen, pf::View& root) {
    screen_ = screen;
    // Owned with the screen: the table and the callbacks hold it as they hold the screen.
    const std::shared_ptr<VLEDeviceChoiceTable> self(screen, this);
    self_ = self;
    const pf::Size size = pf::Screen::mainScreen()->bounds().size;
    onlineSectionLabel = pf::Label::create();
    onlineSectionActivityIndicator = std::make_shared<pf::ActivityIndicatorView>();
    onlineSectionActivityIndicator->setHidesWhenStopped(true);
    deviceListTableView = pf::TableView::create(pf::Rect(0, 0, size.width, size.height), pf::TableViewStyle::Grouped);
    deviceListTableView->registerClassForCellReuseIdentifier<VLEOnlineDeviceTableViewCell>(
        kVLEOnlineDeviceCellIdentifier);
    for (const char* identifier :
         {kVLERescanCellIdentifier, kVLERememberedDeviceCellIdentifier, kVLESignInCellIdentifier})
        deviceListTableView->registerClassForCellReuseIdentifier<pf::TableViewCell>(identifier);
    deviceListTableView->setDataSource(self);
    deviceListTableView->setDelegate(self);
    root.addSubview(deviceListTableView);
    root.addSubview(onlineSectionLabel);
    root.addSubview(onlineSectionActivityIndicator);
}

void VLEDeviceChoiceTable::setUpDeviceChoice() {
    if (!discoveryManager) discoveryManager = VLEBonjourDiscoveryManager::sharedInstance();
    if (!deviceManager) deviceManager = VLEDeviceManager::sharedManager();
    setUpDeviceChoiceCaption();
    const std::weak_ptr<VLEDeviceChoiceTable> weak = self_;
    vorrelFetchObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLEVorrelDevicesFetchFinishedNotification, nullptr, [weak](const pf::Notification&) {
            const auto recompute = [weak] {
                if (auto me = weak.lock()) me->setDeviceList(me->getFilteredDevices());
            };
            if (pf::Thread::isMainThread())
                recompute();
            else
                pf::DispatchQueue::main().async(recompute);
        });
}

void VLEDeviceChoiceTable::setUpDeviceChoiceCaption() {
    std::string caption = VLLocalizedString(kVLShareExtensionOnlineDevicesTitle);
    std::transform(caption.begin(), caption.end(), caption.begin(), [](unsigned char c) { return std::toupper(c); });
    onlineSectionLabel->setText(caption);
}

void VLEDeviceChoiceTable::observeDiscovery(bool eachResolved) {
    const std::weak_ptr<VLEDeviceChoiceTable> weak = self_;
    const auto block = [weak](const pf::Notification&) {
        if (auto me = weak.lock()) me->discoveryChanged();
    };
    auto center = pf::NotificationCenter::defaultCenter();
    if (!discoveryFinishedObserver_)
        discoveryFinishedObserver_ =
            center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr, block);
    if (eachResolved && !deviceResolvedObserver_)
        deviceResolvedObserver_ = center->addObserverForName(VLResolvedABonjourServicesNotification, nullptr, block);
}

void VLEDeviceChoiceTable::discoveryChanged() {
    onlineSectionActivityIndicator->stopAnimating();
    reloadSection(kVLEDeviceChoiceRememberedSection);
    discoveryUpdated();
}

void VLEDeviceChoiceTable::observeDeviceLists(pf::Observable& screen) {
    observations_.clear();
    const std::weak_ptr<VLEDeviceChoiceTable> weak = self_;
    for (const char* path : kDeviceChoiceTableObservedPaths) {
        observations_.push_back(
            screen.observe(path, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionInitial,
                           [weak](pf::Observable*, const pf::Dictionary&) {
                               auto me = weak.lock();
                               if (!me) return;
                               auto list = me->getFilteredDevices();
                               pf::DispatchQueue::main().sync([&] { me->setDeviceList(std::move(list)); });
                           }));
    }
}

void VLEDeviceChoiceTable::stopObservingDeviceChoice() {
    observations_.clear();
    discoveryFinishedObserver_.reset();
    deviceResolvedObserver_.reset();
}

std::optional<pf::Value> VLEDeviceChoiceTable::deviceChoiceValueForKey(const std::string& key) const {
    if (key == "deviceManager") return deviceManager ? pf::Value(pf::ObjectPtr(deviceManager)) : pf::Value();
    if (key == "discoveryManager") return discoveryManager ? pf::Value(pf::ObjectPtr(discoveryManager)) : pf::Value();
    return std::nullopt;
}

std::vector<VLEZRVDevicePtr> VLEDeviceChoiceTable::getFilteredDevices() const {
    return VLEOnlineDevices(discoveryManager.get(), deviceManager.get());
}

void VLEDeviceChoiceTable::setDeviceList(std::vector<VLEZRVDevicePtr> list) {
    deviceList_ = std::move(list);
    if (deviceListTableView) deviceListTableView->reloadData();
}

void VLEDeviceChoiceTable::reloadSection(long section) {
    if (section != kVLEDeviceChoiceRememberedSection || !deviceManager) {
        if (deviceListTableView) deviceListTableView->reloadData();
        return;
    }
    const std::weak_ptr<VLEDeviceChoiceTable> weak = self_;
    auto remembered = deviceManager->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto me = weak.lock();
            if (!me || !checked) return;
            const VLEZRVDevicePtr tested = checked;
            auto& list = me->rememberedDevicesArray_;
            auto it = std::find_if(list.begin(), list.end(), [&](const VLEZRVDevicePtr& entry) {
                return me->isCheckedRememberedDevice(entry, tested);
            });
            if (it == list.end()) return;
            *it = tested;
            me->rememberedDeviceChecked();
        });
    rememberedDevicesArray_.clear();
    if (remembered)
        for (const auto& device : *remembered)
            if (device) rememberedDevicesArray_.push_back(device);
    refreshRememberedDevices();
    deviceListTableView->reloadData();
}

bool VLEDeviceChoiceTable::isCurrentDevice(const VLEZRVDevicePtr& device) const {
    const auto current = deviceManager ? deviceManager->currentDevice() : nullptr;
    if (!device || !current) return false;
    if (match_ == Match::Address) return device->zrvDeviceAddress() == current->zrvDeviceAddress();
    const auto serial = device->zrvDeviceSerial();
    return serial && serial == current->zrvDeviceSerial();
}

long VLEDeviceChoiceTable::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 4;
}

long VLEDeviceChoiceTable::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
        case kVLEDeviceChoiceOnlineSection:
            return static_cast<long>(deviceList_.size());
        case kVLEDeviceChoiceRescanSection:
            return 1;
        case kVLEDeviceChoiceRememberedSection:
            return static_cast<long>(rememberedDevicesArray_.size());
        case kVLEDeviceChoiceActionsSection:
            return 1;
        default:
            return 0;
    }
}

std::optional<std::string> VLEDeviceChoiceTable::titleForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                         long section) {
    if (section == kVLEDeviceChoiceRememberedSection && !rememberedDevicesArray_.empty())
        return VLLocalizedString(kVLShareExtensionRememberedDevicesTitle);
    if (section == kVLEDeviceChoiceActionsSection) return VLLocalizedString(kVLEDeviceChoiceActionsTitle);
    return std::nullopt;
}

std::shared_ptr<pf::TableViewCell> VLEDeviceChoiceTable::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
        case kVLEDeviceChoiceOnlineSection: {
            auto cell = std::dynamic_pointer_cast<VLEOnlineDeviceTableViewCell>(
                tableView->dequeueReusableCellWithIdentifier(kVLEOnlineDeviceCellIdentifier, indexPath));
            const VLEZRVDevicePtr device = row < deviceList_.size() ? deviceList_[row] : nullptr;
            cell->setCurrentDevice(device);
            cell->imageView()->setImage(isCurrentDevice(device) ? pf::Image::imageNamed(kVLEDeviceChoiceCheckImage)
                                                                : nullptr);
            return cell;
        }
        case kVLEDeviceChoiceRescanSection: {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kVLERescanCellIdentifier, indexPath);
            cell->textLabel()->setText(VLLocalizedString(kVLShareExtensionRescanNetworkTitle));
            return cell;
        }
        case kVLEDeviceChoiceRememberedSection: {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kVLERememberedDeviceCellIdentifier, indexPath);
            const VLEZRVDevicePtr device =
                row < rememberedDevicesArray_.size() ? rememberedDevicesArray_[row] : nullptr;
            cell->textLabel()->setText(device ? device->zrvDeviceSSID().value_or("") : "");
            cell->textLabel()->setTextColor(device && device->zrvDeviceReachability() != 0 ? pf::Color::blackColor()
                                                                                           : pf::Color::redColor());
            return cell;
        }
        default: {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kVLESignInCellIdentifier, indexPath);
            cell->textLabel()->setText(VLLocalizedString(kVLEDeviceChoiceSignInTitle));
            cell->imageView()->setImage(pf::Image::imageNamed(kVLEDeviceChoiceSignInImage));
            return cell;
        }
    }
}

void VLEDeviceChoiceTable::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                   const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
        case kVLEDeviceChoiceOnlineSection: {
            if (row >= deviceList_.size() || !deviceList_[row]) return;
            const VLEZRVDevicePtr device = deviceList_[row];
            if (device->zrvDeviceNetworkType() != kVLEZRVDeviceNetworkTypeRelay) {
                chooseDevice(device);
                finishOnlineTap();
                return;
            }
            const std::weak_ptr<VLEDeviceChoiceTable> weak = self_;
            connectToRemoteDevice(device, [weak, device](bool connected) {
                auto me = weak.lock();
                if (!me) return;
                if (connected) me->chooseDevice(device);
                me->finishOnlineTap();
            });
            return;
        }
        case kVLEDeviceChoiceRescanSection:
            tableView->deselectRowAtIndexPath(indexPath, true);
            rescanFromRefreshController();
            return;
        case kVLEDeviceChoiceRememberedSection: {
            const auto screen = choiceScreen();
            if (row >= rememberedDevicesArray_.size() || !screen) return;
            const std::string name = rememberedDevicesArray_[row]->zrvDeviceSSID().value_or("");
            auto alert = pf::AlertController::alertControllerWithTitle(
                "", pf::format(VLLocalizedString(kVLShareExtensionDeviceNotOnWifiNetworkFormat), name),
                pf::AlertControllerStyle::Alert);
            std::weak_ptr<pf::TableView> weakTable = tableView;
            std::weak_ptr<pf::AlertController> weakAlert = alert;
            alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                              pf::AlertActionStyle::Default,
                                                              [weakTable, weakAlert, indexPath](const auto&) {
                                                                  if (auto table = weakTable.lock())
                                                                      table->deselectRowAtIndexPath(indexPath, true);
                                                                  if (auto shown = weakAlert.lock())
                                                                      shown->dismissViewControllerAnimated(true);
                                                              }));
            screen->presentViewController(alert, true);
            return;
        }
        default:
            didSelectSignInRow(tableView, indexPath);
            return;
    }
}

void VLEDeviceChoiceTable::didSelectSignInRow(const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {}

void VLEDeviceChoiceTable::chooseDevice(const VLEZRVDevicePtr& device) {
    device->setZrvDeviceReachability(1);
    device->saveItemToUserDefaults();
    if (deviceManager) deviceManager->setCurrentDevice(device);
}

void VLEDeviceChoiceTable::finishOnlineTap() {
    reloadSection(kVLEDeviceChoiceOnlineSection);
    const auto screen = choiceScreen();
    if (auto navigation = screen ? screen->navigationController() : nullptr)
        navigation->popViewControllerAnimated(true);
}

void VLEDeviceChoiceTable::connectToRemoteDevice(const VLEZRVDevicePtr& device,
                                                 std::function<void(bool connected)> completion) {
    auto relay = deviceManager ? VLEDeviceManagerRelay::of(*deviceManager) : nullptr;
    auto remote = std::dynamic_pointer_cast<PNXERemoteDevice>(device);
    if (!relay || !remote) {
        completion(false);
        return;
    }
    relay->disconnectRemoteDevice();
    // Off the main thread: a relay connection takes seconds.
    relay->establishConnectionWithRemoteDevice(remote, std::move(completion));
}

void VLEDeviceChoiceTable::rescanFromRefreshController() {
    onlineSectionActivityIndicator->startAnimating();
    if (deviceManager && deviceManager->vorrelConnection())
        deviceManager->vorrelConnection()->updateDevicesListWithCompletion(nullptr);
    if (discoveryManager) discoveryManager->stopListening();
    reloadSection(kVLEDeviceChoiceOnlineSection);
    if (discoveryManager) discoveryManager->startListeningAfterDelay(kVLEDeviceChoiceRescanDelay);
}
