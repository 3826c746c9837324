#include "extensions/share/VLEShExtDeviceViewController.h"

#include <algorithm>
#include <cctype>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLEDeviceViewController.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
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
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableViewCell.h"

namespace {

// What the screen observes on itself; each change recomputes the online list.
constexpr const char* kShExtDeviceObservedPaths[] = {
    "deviceManager.remoteConnection.deviceList",
    "deviceManager.vorrelConnection.retrievedDevices",
    "discoveryManager.pellorans",
};

constexpr double kShExtDeviceCaptionHeight = 30;

/// The caption with its spinner at the top inset, the table below them.
class VLEShExtDeviceRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        const double width = bounds().width();
        const double top = kVLEShExtDeviceTableTopInset;
        if (caption) caption->setFrame(pf::Rect(15, top, width - 60, kShExtDeviceCaptionHeight));
        if (spinner) spinner->setFrame(pf::Rect(width - 40, top, 30, kShExtDeviceCaptionHeight));
        if (table) table->setFrame(bounds());
    }
    std::shared_ptr<pf::View> caption, spinner, table;
};

bool shExtSameSerial(const VLEZRVDevicePtr& a, const VLEZRVDevicePtr& b) {
    if (!a || !b) return false;
    const auto serial = a->zrvDeviceSerial();
    return serial && serial == b->zrvDeviceSerial();
}

bool shExtIsLanDevice(const VLEZRVDevicePtr& device) {
    return device && (device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWireless ||
                      device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWired);
}

}  // namespace

VLEShExtDeviceViewController::VLEShExtDeviceViewController() = default;

VLEShExtDeviceViewController::~VLEShExtDeviceViewController() {
    observations_.clear();
    bonjourServiceObserverResolvingFinished_.reset();
    bonjourServiceObserverResolved_.reset();
    vorrelFetchObserver_.reset();
    if (deviceListTableView) {
        deviceListTableView->setDataSource(nullptr);
        deviceListTableView->setDelegate(nullptr);
    }
}

std::shared_ptr<VLEShExtDeviceViewController> VLEShExtDeviceViewController::self() {
    return std::static_pointer_cast<VLEShExtDeviceViewController>(shared_from_this());
}

void VLEShExtDeviceViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLEShExtDeviceRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    onlineSectionLabel = pf::Label::create();
    onlineSectionActivityIndicator = std::make_shared<pf::ActivityIndicatorView>();
    onlineSectionActivityIndicator->setHidesWhenStopped(true);
    deviceListTableView = pf::TableView::create(pf::Rect(0, 0, screen.width, screen.height), pf::TableViewStyle::Grouped);
    deviceListTableView->registerClassForCellReuseIdentifier<VLEOnlineDeviceTableViewCell>(kVLEOnlineDeviceCellIdentifier);
    for (const char* identifier : {kVLERescanCellIdentifier, kVLERememberedDeviceCellIdentifier, kVLESignInCellIdentifier})
        deviceListTableView->registerClassForCellReuseIdentifier<pf::TableViewCell>(identifier);
    deviceListTableView->setDataSource(self());
    deviceListTableView->setDelegate(self());
    root->addSubview(deviceListTableView);
    root->addSubview(onlineSectionLabel);
    root->addSubview(onlineSectionActivityIndicator);
    root->caption = onlineSectionLabel;
    root->spinner = onlineSectionActivityIndicator;
    root->table = deviceListTableView;
    setView(root);
}

void VLEShExtDeviceViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    if (!discoveryManager) discoveryManager = VLEBonjourDiscoveryManager::sharedInstance();
    if (!deviceManager) deviceManager = VLEDeviceManager::sharedManager();
    const double top = kVLEShExtDeviceTableTopInset + kShExtDeviceCaptionHeight;
    deviceListTableView->setContentInset(pf::EdgeInsets{top, 0, 0, 0});
    deviceListTableView->setContentOffset(pf::Point{0, -top});
    setupLocalization();
    observeDiscovery();
    // The manager answers no "vorrelConnection" key, so the observed path
    // never reaches the lister: the end of its fetch recomputes the list.
    std::weak_ptr<VLEShExtDeviceViewController> weak = self();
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
    if (discoveryManager->filteredZRVDevices().empty()) onlineSectionActivityIndicator->startAnimating();
    reloadSection(kVLEDeviceChoiceRememberedSection);
}

void VLEShExtDeviceViewController::setupLocalization() {
    setTitle(VLLocalizedString(kVLShareExtensionSelectDeviceTitle));
    std::string caption = VLLocalizedString(kVLShareExtensionOnlineDevicesTitle);
    std::transform(caption.begin(), caption.end(), caption.begin(), [](unsigned char c) { return std::toupper(c); });
    onlineSectionLabel->setText(caption);
}

void VLEShExtDeviceViewController::observeDiscovery() {
    std::weak_ptr<VLEShExtDeviceViewController> weak = self();
    const auto block = [weak](const pf::Notification&) {
        if (auto me = weak.lock()) me->discoveryChanged();
    };
    auto center = pf::NotificationCenter::defaultCenter();
    if (!bonjourServiceObserverResolvingFinished_)
        bonjourServiceObserverResolvingFinished_ =
            center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr, block);
    if (!bonjourServiceObserverResolved_)
        bonjourServiceObserverResolved_ = center->addObserverForName(VLResolvedABonjourServicesNotification, nullptr, block);
}

void VLEShExtDeviceViewController::discoveryChanged() {
    onlineSectionActivityIndicator->stopAnimating();
    reloadSection(kVLEDeviceChoiceRememberedSection);
    if (std::dynamic_pointer_cast<VLENoDevicesViewController>(presentedViewController())) return;
    if (!discoveryManager || !discoveryManager->filteredZRVDevices().empty()) return;
    // No device on the local network: a local choice is gone, a relay or
    // pass-through one stays, and the no-devices screen shows only when
    // nothing at all can be reached.
    if (deviceManager && shExtIsLanDevice(deviceManager->currentDevice())) deviceManager->setCurrentDevice(nullptr);
    if (!getFilteredDevices().empty()) return;
    if (deviceManager && deviceManager->currentDevice()) deviceManager->setCurrentDevice(nullptr);
    performSegueWithIdentifier(kVLShareExtensionSegueIdentifierNoDevices, shared_from_this());
}

void VLEShExtDeviceViewController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    observeDiscovery();
    observations_.clear();
    std::weak_ptr<VLEShExtDeviceViewController> weak = self();
    for (const char* path : kShExtDeviceObservedPaths) {
        observations_.push_back(observe(path, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionInitial,
                                        [weak](pf::Observable*, const pf::Dictionary&) {
                                            auto me = weak.lock();
                                            if (!me) return;
                                            auto list = me->getFilteredDevices();
                                            pf::DispatchQueue::main().sync(
                                                [&] { me->setDeviceList(std::move(list)); });
                                        }));
    }
}

void VLEShExtDeviceViewController::viewWillDisappear(bool animated) {
    VLEBaseViewController::viewWillDisappear(animated);
    observations_.clear();
    bonjourServiceObserverResolvingFinished_.reset();
    bonjourServiceObserverResolved_.reset();
}

pf::Value VLEShExtDeviceViewController::valueForKey(const std::string& key) const {
    if (key == "deviceManager") return deviceManager ? pf::Value(pf::ObjectPtr(deviceManager)) : pf::Value();
    if (key == "discoveryManager") return discoveryManager ? pf::Value(pf::ObjectPtr(discoveryManager)) : pf::Value();
    return VLEBaseViewController::valueForKey(key);
}

std::vector<VLEZRVDevicePtr> VLEShExtDeviceViewController::getFilteredDevices() const {
    return VLEOnlineDevices(discoveryManager.get(), deviceManager.get());
}

void VLEShExtDeviceViewController::setDeviceList(std::vector<VLEZRVDevicePtr> list) {
    deviceList_ = std::move(list);
    if (deviceListTableView) deviceListTableView->reloadData();
}

void VLEShExtDeviceViewController::refreshRememberedDevices() {
    std::erase_if(rememberedDevicesArray_, [&](const VLEZRVDevicePtr& remembered) {
        return std::any_of(deviceList_.begin(), deviceList_.end(),
                           [&](const VLEZRVDevicePtr& online) { return shExtSameSerial(remembered, online); });
    });
}

void VLEShExtDeviceViewController::reloadSection(long section) {
    if (section != kVLEDeviceChoiceRememberedSection || !deviceManager) {
        if (deviceListTableView) deviceListTableView->reloadData();
        return;
    }
    std::weak_ptr<VLEShExtDeviceViewController> weak = self();
    auto remembered = deviceManager->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto me = weak.lock();
            if (!me || !checked) return;
            auto& list = me->rememberedDevicesArray_;
            const VLEZRVDevicePtr tested = checked;
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const VLEZRVDevicePtr& entry) { return shExtSameSerial(entry, tested); });
            if (it == list.end()) return;
            *it = tested;
            me->refreshRememberedDevices();
            pf::DispatchQueue::main().async([weak] {
                if (auto screen = weak.lock(); screen && screen->deviceListTableView)
                    screen->deviceListTableView->reloadData();
            });
        });
    rememberedDevicesArray_.clear();
    if (remembered)
        for (const auto& device : *remembered)
            if (device) rememberedDevicesArray_.push_back(device);
    refreshRememberedDevices();
    deviceListTableView->reloadData();
}

long VLEShExtDeviceViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) { return 4; }

long VLEShExtDeviceViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
    case kVLEDeviceChoiceOnlineSection: return static_cast<long>(deviceList_.size());
    case kVLEDeviceChoiceRescanSection: return 1;
    case kVLEDeviceChoiceRememberedSection: return static_cast<long>(rememberedDevicesArray_.size());
    case kVLEDeviceChoiceActionsSection: return 1;
    default: return 0;
    }
}

std::optional<std::string> VLEShExtDeviceViewController::titleForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                                 long section) {
    if (section == kVLEDeviceChoiceRememberedSection && !rememberedDevicesArray_.empty())
        return VLLocalizedString(kVLShareExtensionRememberedDevicesTitle);
    if (section == kVLEDeviceChoiceActionsSection) return VLLocalizedString(kVLEDeviceChoiceActionsTitle);
    return std::nullopt;
}

std::shared_ptr<pf::TableViewCell> VLEShExtDeviceViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
    case kVLEDeviceChoiceOnlineSection: {
        auto cell = std::dynamic_pointer_cast<VLEOnlineDeviceTableViewCell>(
            tableView->dequeueReusableCellWithIdentifier(kVLEOnlineDeviceCellIdentifier, indexPath));
        const VLEZRVDevicePtr device = row < deviceList_.size() ? deviceList_[row] : nullptr;
        cell->setCurrentDevice(device);
        const auto current = deviceManager ? deviceManager->currentDevice() : nullptr;
        cell->imageView()->setImage(shExtSameSerial(device, current) ? pf::Image::imageNamed(kVLEDeviceChoiceCheckImage)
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
        const VLEZRVDevicePtr device = row < rememberedDevicesArray_.size() ? rememberedDevicesArray_[row] : nullptr;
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

bool VLEShExtDeviceViewController::shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                 const pf::IndexPath& indexPath) {
    if (indexPath.section != kVLEDeviceChoiceOnlineSection) return true;
    const auto row = static_cast<std::size_t>(indexPath.row);
    return row < deviceList_.size() && deviceList_[row] && deviceList_[row]->zrvDeviceReachability() == 1;
}

void VLEShExtDeviceViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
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
        std::weak_ptr<VLEShExtDeviceViewController> weak = self();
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
        if (row >= rememberedDevicesArray_.size()) return;
        const std::string name = rememberedDevicesArray_[row]->zrvDeviceSSID().value_or("");
        auto alert = pf::AlertController::alertControllerWithTitle(
            "", pf::format(VLLocalizedString(kVLShareExtensionDeviceNotOnWifiNetworkFormat), name),
            pf::AlertControllerStyle::Alert);
        std::weak_ptr<pf::TableView> weakTable = tableView;
        std::weak_ptr<pf::AlertController> weakAlert = alert;
        alert->addAction(pf::AlertAction::actionWithTitle(
            VLLocalizedString(kVLShareExtensionDismissButtonTitle), pf::AlertActionStyle::Default,
            [weakTable, weakAlert, indexPath](const auto&) {
                if (auto table = weakTable.lock()) table->deselectRowAtIndexPath(indexPath, true);
                if (auto shown = weakAlert.lock()) shown->dismissViewControllerAnimated(true);
            }));
        presentViewController(alert, true);
        return;
    }
    default:
        tableView->deselectRowAtIndexPath(indexPath, true);
        if (auto board = storyboard())
            board->triggerSegue(self(), kVLShareExtensionSegueIdentifierGoToLoginFlow,
                                tableView->cellForRowAtIndexPath(indexPath));
        return;
    }
}

void VLEShExtDeviceViewController::chooseDevice(const VLEZRVDevicePtr& device) {
    device->setZrvDeviceReachability(1);
    device->saveItemToUserDefaults();
    if (deviceManager) deviceManager->setCurrentDevice(device);
}

void VLEShExtDeviceViewController::finishOnlineTap() {
    reloadSection(kVLEDeviceChoiceOnlineSection);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLEShExtDeviceViewController::connectToRemoteDevice(const VLEZRVDevicePtr& device,
                                                         std::function<void(bool connected)> completion) {
    auto relay = deviceManager ? VLEDeviceManagerRelay::of(*deviceManager) : nullptr;
    auto remote = std::dynamic_pointer_cast<PNXERemoteDevice>(device);
    if (!relay || !remote) {
        completion(false);
        return;
    }
    relay->disconnectRemoteDevice();
    relay->establishConnectionWithRemoteDevice(remote, std::move(completion));
}

void VLEShExtDeviceViewController::rescanFromRefreshController() {
    onlineSectionActivityIndicator->startAnimating();
    auto lister = VLEDeviceManager::sharedManager()->vorrelConnection();
    if (lister) lister->updateDevicesListWithCompletion(nullptr);
    if (discoveryManager) discoveryManager->stopListening();
    reloadSection(kVLEDeviceChoiceOnlineSection);
    if (discoveryManager) discoveryManager->startListeningAfterDelay(kVLEDeviceChoiceRescanDelay);
}

void VLEShExtDeviceViewController::noDevicesViewControllerDidAskedForRescanOption() {
    onlineSectionActivityIndicator->startAnimating();
}

void VLEShExtDeviceViewController::noDevicesViewControllerDidAskedForCancelOption() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLEShExtDeviceViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                   const pf::ObjectPtr& sender) {
    VLEBaseViewController::prepareForSegue(segue, sender);
    if (segue->identifier() == kVLShareExtensionSegueIdentifierNoDevices) {
        if (auto noDevices = std::dynamic_pointer_cast<VLENoDevicesViewController>(segue->destinationViewController()))
            noDevices->delegate = self();
    } else if (segue->identifier() == kVLShareExtensionSegueIdentifierGoToLoginFlow) {
        if (auto options = std::dynamic_pointer_cast<VLERemoteAccessOptionsController>(segue->destinationViewController()))
            options->deviceManager = deviceManager;
    }
}

bool VLEShExtDeviceViewController::canPerformUnwindSegueAction(const std::string& action,
                                                               const std::shared_ptr<pf::ViewController>&,
                                                               const pf::ObjectPtr&) {
    return action == kVLEUnwindFromRemoteAccessLoginAction;
}

void VLEShExtDeviceViewController::performUnwindSegueAction(const std::string& action,
                                                            const std::shared_ptr<pf::StoryboardSegue>& segue) {
    if (action == kVLEUnwindFromRemoteAccessLoginAction && segue &&
        segue->identifier() == kVLEUnwindRemoteLoginSegueIdentifier)
        setDeviceList(getFilteredDevices());
}
