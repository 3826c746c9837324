#include "extensions/picker/VLEDeviceViewController.h"

#include <algorithm>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/PNXERemoteConnection.h"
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
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableViewCell.h"

namespace {

// What the screen observes on itself; each change recomputes the online list.
constexpr const char* kDeviceChoiceObservedPaths[] = {
    "deviceManager.remoteConnection.deviceList",
    "deviceManager.vorrelConnection.retrievedDevices",
    "discoveryManager.pellorans",
};

constexpr double kDeviceChoiceCaptionHeight = 30;

/// The caption with its spinner above the table, the table below them at the top constraint's distance.
class VLEDeviceChoiceRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        const double width = bounds().width();
        const double top = topConstraint ? topConstraint->constant() : 0;
        if (caption) caption->setFrame(pf::Rect(15, top, width - 60, kDeviceChoiceCaptionHeight));
        if (spinner) spinner->setFrame(pf::Rect(width - 40, top, 30, kDeviceChoiceCaptionHeight));
        if (table)
            table->setFrame(pf::Rect(0, top + kDeviceChoiceCaptionHeight, width,
                                     bounds().height() - top - kDeviceChoiceCaptionHeight));
    }
    std::shared_ptr<pf::View> caption, spinner, table;
    std::shared_ptr<pf::LayoutConstraint> topConstraint;
};

bool deviceChoiceSameAddress(const VLEZRVDevicePtr& a, const VLEZRVDevicePtr& b) {
    return a && b && a->zrvDeviceAddress() == b->zrvDeviceAddress();
}

}  // namespace

VLEDeviceViewController::VLEDeviceViewController() = default;

VLEDeviceViewController::~VLEDeviceViewController() {
    observations_.clear();
    bonjourServiceObserver_.reset();
    vorrelFetchObserver_.reset();
    if (deviceListTableView) {
        deviceListTableView->setDataSource(nullptr);
        deviceListTableView->setDelegate(nullptr);
    }
}

void VLEDeviceViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLEDeviceChoiceRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    onlineSectionLabel = pf::Label::create();
    onlineSectionActivityIndicator = std::make_shared<pf::ActivityIndicatorView>();
    onlineSectionActivityIndicator->setHidesWhenStopped(true);
    deviceListTableView = pf::TableView::create(pf::Rect(0, 0, screen.width, screen.height), pf::TableViewStyle::Grouped);
    deviceListTableView->registerClassForCellReuseIdentifier<VLEOnlineDeviceTableViewCell>(kVLEOnlineDeviceCellIdentifier);
    for (const char* identifier : {kVLERescanCellIdentifier, kVLERememberedDeviceCellIdentifier, kVLESignInCellIdentifier})
        deviceListTableView->registerClassForCellReuseIdentifier<pf::TableViewCell>(identifier);
    auto me = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
    deviceListTableView->setDataSource(me);
    deviceListTableView->setDelegate(me);
    root->addSubview(deviceListTableView);
    root->addSubview(onlineSectionLabel);
    root->addSubview(onlineSectionActivityIndicator);
    topTableConstraint = pf::LayoutConstraint::create(0, root);
    root->caption = onlineSectionLabel;
    root->spinner = onlineSectionActivityIndicator;
    root->table = deviceListTableView;
    root->topConstraint = topTableConstraint;
    setView(root);
}

void VLEDeviceViewController::viewDidLoad() {
    VLECustomLayoutViewController::viewDidLoad();
    if (!discoveryManager) discoveryManager = VLEBonjourDiscoveryManager::sharedInstance();
    if (!deviceManager) deviceManager = VLEDeviceManager::sharedManager();
    std::string caption = VLLocalizedString(kVLShareExtensionOnlineDevicesTitle);
    std::transform(caption.begin(), caption.end(), caption.begin(), [](unsigned char c) { return std::toupper(c); });
    onlineSectionLabel->setText(caption);
    observeResolvingFinished();
    std::weak_ptr<VLEDeviceViewController> weak = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
    // The lister's list also changes under a lister the manager was given
    // later, which the key path does not follow: the end of a fetch
    // recomputes the list as well as reloading.
    vorrelFetchObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLEVorrelDevicesFetchFinishedNotification, nullptr, [weak](const pf::Notification&) {
            pf::DispatchQueue::main().async([weak] {
                if (auto me = weak.lock()) me->setDeviceList(me->getFilteredDevices());
            });
        });
    reloadSection(kVLEDeviceChoiceRememberedSection);
}

void VLEDeviceViewController::observeResolvingFinished() {
    if (bonjourServiceObserver_) return;
    std::weak_ptr<VLEDeviceViewController> weak = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
    bonjourServiceObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLResolvingBonjourServicesFinishedNotification, nullptr, [weak](const pf::Notification&) {
            if (auto me = weak.lock()) me->bonjourResolvingFinished();
        });
}

void VLEDeviceViewController::bonjourResolvingFinished() {
    onlineSectionActivityIndicator->stopAnimating();
    reloadSection(kVLEDeviceChoiceRememberedSection);
    auto navigation = navigationController();
    if (presentedViewController() || !discoveryManager || !discoveryManager->filteredZRVDevices().empty()) return;
    if (!navigation || navigation->visibleViewController().get() != this) return;
    performSegueWithIdentifier(kVLShareExtensionSegueIdentifierNoDevices, shared_from_this());
}

void VLEDeviceViewController::viewWillAppear(bool animated) {
    VLECustomLayoutViewController::viewWillAppear(animated);
    // Back from the no-device screen the scan it asked for still has to stop the spinner.
    observeResolvingFinished();
    observations_.clear();
    std::weak_ptr<VLEDeviceViewController> weak = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
    for (const char* path : kDeviceChoiceObservedPaths) {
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

void VLEDeviceViewController::viewWillDisappear(bool animated) {
    VLECustomLayoutViewController::viewWillDisappear(animated);
    observations_.clear();
    bonjourServiceObserver_.reset();
}

pf::Value VLEDeviceViewController::valueForKey(const std::string& key) const {
    if (key == "deviceManager") return deviceManager ? pf::Value(pf::ObjectPtr(deviceManager)) : pf::Value();
    if (key == "discoveryManager") return discoveryManager ? pf::Value(pf::ObjectPtr(discoveryManager)) : pf::Value();
    return VLECustomLayoutViewController::valueForKey(key);
}

std::vector<VLEZRVDevicePtr> VLEDeviceViewController::getFilteredDevices() const {
    return VLEOnlineDevices(discoveryManager.get(), deviceManager.get());
}

void VLEDeviceViewController::setDeviceList(std::vector<VLEZRVDevicePtr> list) {
    deviceList_ = std::move(list);
    if (deviceListTableView) deviceListTableView->reloadData();
}

void VLEDeviceViewController::reloadSection(long section) {
    if (section == kVLEDeviceChoiceOnlineSection || section == kVLEDeviceChoiceRescanSection) {
        deviceListTableView->reloadData();
        return;
    }
    if (section != kVLEDeviceChoiceRememberedSection || !deviceManager) return;
    std::weak_ptr<VLEDeviceViewController> weak = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
    auto remembered = deviceManager->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto me = weak.lock();
            if (!me || !checked) return;
            const auto address = checked->zrvDeviceAddress();
            if (!address || address->empty()) return;
            auto& list = me->rememberedDevicesArray_;
            auto it = std::find_if(list.begin(), list.end(), [&](const VLEZRVDevicePtr& entry) {
                const auto own = entry ? entry->zrvDeviceAddress() : std::nullopt;
                return own && own->find(*address) != std::string::npos;
            });
            if (it == list.end()) return;
            *it = checked;
            me->deviceListTableView->reloadData();
        });
    rememberedDevicesArray_.clear();
    if (remembered)
        for (const auto& device : *remembered)
            if (device) rememberedDevicesArray_.push_back(device);
    if (discoveryManager) {
        const auto lan = discoveryManager->filteredZRVDevices();
        std::erase_if(rememberedDevicesArray_, [&](const VLEZRVDevicePtr& device) {
            return std::any_of(lan.begin(), lan.end(),
                               [&](const auto& found) { return deviceChoiceSameAddress(device, found); });
        });
    }
    deviceListTableView->reloadData();
}

long VLEDeviceViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) { return 4; }

long VLEDeviceViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
    case kVLEDeviceChoiceOnlineSection: return static_cast<long>(deviceList_.size());
    case kVLEDeviceChoiceRescanSection: return 1;
    case kVLEDeviceChoiceRememberedSection: return static_cast<long>(rememberedDevicesArray_.size());
    case kVLEDeviceChoiceActionsSection: return 1;
    default: return 0;
    }
}

std::optional<std::string> VLEDeviceViewController::titleForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                            long section) {
    if (section == kVLEDeviceChoiceRememberedSection && !rememberedDevicesArray_.empty())
        return VLLocalizedString(kVLShareExtensionRememberedDevicesTitle);
    if (section == kVLEDeviceChoiceActionsSection) return VLLocalizedString(kVLEDeviceChoiceActionsTitle);
    return std::nullopt;
}

std::shared_ptr<pf::TableViewCell> VLEDeviceViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
    case kVLEDeviceChoiceOnlineSection: {
        auto cell = std::dynamic_pointer_cast<VLEOnlineDeviceTableViewCell>(
            tableView->dequeueReusableCellWithIdentifier(kVLEOnlineDeviceCellIdentifier, indexPath));
        const VLEZRVDevicePtr device = row < deviceList_.size() ? deviceList_[row] : nullptr;
        cell->setCurrentDevice(device);
        const auto current = deviceManager ? deviceManager->currentDevice() : nullptr;
        cell->imageView()->setImage(deviceChoiceSameAddress(device, current)
                                        ? pf::Image::imageNamed(kVLEDeviceChoiceCheckImage)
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

void VLEDeviceViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                      const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
    case kVLEDeviceChoiceOnlineSection: {
        if (row >= deviceList_.size()) return;
        const VLEZRVDevicePtr device = deviceList_[row];
        if (device->zrvDeviceNetworkType() != kVLEZRVDeviceNetworkTypeRelay) {
            chooseDevice(device);
            finishOnlineTap();
            return;
        }
        std::weak_ptr<VLEDeviceViewController> weak =
            std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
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
        return;  // the sign-in row's segue takes over
    }
}

void VLEDeviceViewController::chooseDevice(const VLEZRVDevicePtr& device) {
    device->setZrvDeviceReachability(1);
    device->saveItemToUserDefaults();
    if (deviceManager) deviceManager->setCurrentDevice(device);
}

void VLEDeviceViewController::finishOnlineTap() {
    reloadSection(kVLEDeviceChoiceOnlineSection);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLEDeviceViewController::connectToRemoteDevice(const VLEZRVDevicePtr& device,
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

void VLEDeviceViewController::rescanFromRefreshController() {
    onlineSectionActivityIndicator->startAnimating();
    if (deviceManager && deviceManager->vorrelConnection())
        deviceManager->vorrelConnection()->updateDevicesListWithCompletion(nullptr);
    if (discoveryManager) discoveryManager->stopListening();
    reloadSection(kVLEDeviceChoiceOnlineSection);
    if (discoveryManager) discoveryManager->startListeningAfterDelay(kVLEDeviceChoiceRescanDelay);
}

void VLEDeviceViewController::noZRVViewControllerDidAskForRescanOption() {
    onlineSectionActivityIndicator->startAnimating();
}

void VLEDeviceViewController::adjustLayoutWithTopLayoutGuideOffset(double offset) {
    topTableConstraint->setConstant(offset);
}

void VLEDeviceViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                              const pf::ObjectPtr& sender) {
    VLECustomLayoutViewController::prepareForSegue(segue, sender);
    if (segue->identifier() == kVLShareExtensionSegueIdentifierNoDevices) {
        if (auto noDevices = std::dynamic_pointer_cast<VLENoZRVViewController>(segue->destinationViewController())) {
            noDevices->delegate = std::static_pointer_cast<VLEDeviceViewController>(shared_from_this());
            noDevices->deviceManager = deviceManager;
        }
    } else if (segue->identifier() == kVLShareExtensionSegueIdentifierGoToLoginFlow) {
        if (auto options =
                std::dynamic_pointer_cast<VLERemoteAccessOptionsController>(segue->destinationViewController()))
            options->deviceManager = deviceManager;
    }
}

bool VLEDeviceViewController::canPerformUnwindSegueAction(const std::string& action,
                                                          const std::shared_ptr<pf::ViewController>&,
                                                          const pf::ObjectPtr&) {
    return action == kVLEUnwindFromNoDevicesAction || action == kVLEUnwindFromRemoteAccessLoginAction;
}

void VLEDeviceViewController::performUnwindSegueAction(const std::string& action,
                                                       const std::shared_ptr<pf::StoryboardSegue>& segue) {
    if (action == kVLEUnwindFromRemoteAccessLoginAction && segue &&
        segue->identifier() == kVLEUnwindRemoteLoginSegueIdentifier)
        setDeviceList(getFilteredDevices());
}
