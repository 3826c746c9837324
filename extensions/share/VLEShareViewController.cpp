#include "extensions/share/VLEShareViewController.h"

#include <algorithm>
#include <cctype>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "extensions/share/VLESelectedFilesHeaderView.h"
#include "extensions/share/VLEShareExtensionContext.h"
#include "extensions/share/VLEUploadTableViewCell.h"
#include "extensions/share/VLEUploadViewController.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEExtensionAnalytics.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLELanguageSupport.h"
#include "extensions/shared/VLESilentSignIn.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/system/ExtensionContext.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr char kShareScreenTitle[] = "Save To";
constexpr char kShareSaveTitle[] = "Save";
constexpr char kShareDefaultAnalyticsProperty[] = "UA-00000000-1";

std::string shareUpperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

std::shared_ptr<VLEShareViewController> VLEShareViewController::create() {
    auto screen = std::make_shared<VLEShareViewController>();
    screen->setUp();
    return screen;
}

VLEShareViewController::VLEShareViewController() = default;

VLEShareViewController::~VLEShareViewController() {
    deviceManagerObserver_.reset();
    observers_.clear();
    if (shareTableView) {
        shareTableView->setDataSource(nullptr);
        shareTableView->setDelegate(nullptr);
    }
}

std::shared_ptr<VLEShareViewController> VLEShareViewController::self() {
    return std::static_pointer_cast<VLEShareViewController>(shared_from_this());
}

VLEDeviceManager& VLEShareViewController::manager() const {
    return *deviceManager;
}

void VLEShareViewController::setUp() {
    if (!deviceManager) deviceManager = VLEDeviceManager::sharedManager();
    std::weak_ptr<VLEShareViewController> weak = self();
    auto center = pf::NotificationCenter::defaultCenter();
    // Posted on whatever thread listed the device's top level.
    deviceManagerObserver_ = center->addObserverForName(kVLShareExtensionDeviceManagerRootPartitionChangeNotification,
                                                        nullptr, [weak](const pf::Notification&) {
                                                            pf::DispatchQueue::main().async([weak] {
                                                                auto me = weak.lock();
                                                                if (!me) return;
                                                                if (me->shareTableView)
                                                                    me->shareTableView->reloadData();
                                                                me->validateUploadState();
                                                            });
                                                        });
    observers_.push_back(center->addObserverForName(VLResolvingBonjourServicesFinishedNotification, nullptr,
                                                    [weak](const pf::Notification&) {
                                                        if (auto me = weak.lock())
                                                            me->bonjourDiscoveryFinishedNotification();
                                                    }));
    // The screen itself neither pauses nor ends anything as its host changes state.
    for (const char* name :
         {pf::kExtensionHostDidBecomeActiveNotification, pf::kExtensionHostDidEnterBackgroundNotification,
          pf::kExtensionHostWillEnterForegroundNotification, pf::kExtensionHostWillResignActiveNotification})
        observers_.push_back(center->addObserverForName(name, nullptr, [](const pf::Notification&) {}));
    operationPerformer = VLEZRVOperationPerformer::create();
    languageSupport = std::make_shared<VLELanguageSupport>();
    languageSupport->setCorrespondingLanguage();
}

void VLEShareViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    shareTableView = pf::TableView::create(pf::Rect(0, 0, screen.width, screen.height), pf::TableViewStyle::Grouped);
    shareTableView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    for (const char* identifier : {kVLEShareBasicCellIdentifier, kVLEShareSaveLocationChangeCellIdentifier})
        shareTableView->registerClassForCellReuseIdentifier<pf::TableViewCell>(identifier);
    setView(shareTableView);
    std::weak_ptr<VLEShareViewController> weak = self();
    cancelButton = pf::BarButtonItem::withTitle(VLLocalizedString(kVLShareExtensionCancelTitle),
                                                pf::BarButtonItemStyle::Plain, [weak] {
                                                    if (auto me = weak.lock()) me->onCancel();
                                                });
    saveButton = pf::BarButtonItem::withTitle(VLLocalizedString(kShareSaveTitle), pf::BarButtonItemStyle::Done, [weak] {
        if (auto me = weak.lock()) me->onSave();
    });
    navigationItem()->setLeftBarButtonItem(cancelButton);
    navigationItem()->setRightBarButtonItem(saveButton);
}

void VLEShareViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    autoLoginToRemoteAccessIfPossible();
    autologinToVorrelIfPossible();
    shareTableView->setContentInset(pf::EdgeInsets{kVLEShareTableTopInset, 0, 0, 0});
    // The first row starts below the bar, as the inset is meant to place it.
    shareTableView->setContentOffset(pf::Point{0, -kVLEShareTableTopInset});
    setupLocalization();
    shareTableView->registerHeaderFooterFactory(
        [](const std::string&) { return std::make_shared<VLESelectedFilesHeaderView>(); },
        VLESelectedFilesHeaderView::reuseIdentifier());
    shareTableView->setDataSource(self());
    shareTableView->setDelegate(self());
    fetchSharedDeviceList();
    auto discovery = VLEBonjourDiscoveryManager::sharedInstance();
    discovery->setServiceStatusDelegate(operationPerformer);
    discovery->stopListening();
    discovery->startListening();
    manager().setCurrentDevice(preferredDevice());

    contentManager = VLEContentManager::create();
    auto context = std::dynamic_pointer_cast<VLEShareExtensionContext>(extensionContext());
    if (!context || !context->context()) return;
    std::weak_ptr<VLEShareViewController> weak = self();
    contentManager->parseFileItemsForExtensionContext(*context->context(), [weak](const auto& items) {
        auto me = weak.lock();
        if (!me) return;
        me->shareItems = items;
        me->shareTableView->reloadData();
        me->validateUploadState();
    });
}

void VLEShareViewController::autoLoginToRemoteAccessIfPossible() {
    VLESignInToRemoteAccessIfPossible(manager());
}

void VLEShareViewController::autologinToVorrelIfPossible() {
    VLESignInToVorrelIfPossible(manager());
}

void VLEShareViewController::setupLocalization() {
    setTitle(VLLocalizedString(kShareScreenTitle));
    cancelButton->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
    saveButton->setTitle(VLLocalizedString(kShareSaveTitle));
}

VLEZRVDevicePtr VLEShareViewController::preferredDevice() const {
    const std::optional<std::string> preferred = sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice);
    for (const auto& device : storageDeviceArray)
        if (device && preferred && device->zrvDeviceSerial() == preferred) return device;
    return storageDeviceArray.empty() ? nullptr : storageDeviceArray.front();
}

void VLEShareViewController::fetchSharedDeviceList() {
    std::weak_ptr<VLEShareViewController> weak = self();
    auto remembered = manager().fetchSharedDeviceListWithReachabilityCompletionBlock(
        [weak](const std::shared_ptr<VLPelloranNetworkItem>& checked) {
            auto me = weak.lock();
            if (!me || !checked) return;
            const auto serial = checked->zrvDeviceSerial();
            auto it =
                std::find_if(me->storageDeviceArray.begin(), me->storageDeviceArray.end(),
                             [&](const VLEZRVDevicePtr& entry) { return entry && entry->zrvDeviceSerial() == serial; });
            if (it != me->storageDeviceArray.end()) *it = checked;
            // A relay or pass-through choice stays: the rule knows only the remembered devices.
            const auto current = me->manager().currentDevice();
            if (!current || current->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWireless ||
                current->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWired)
                me->manager().setCurrentDevice(me->preferredDevice());
            pf::DispatchQueue::main().async([weak] {
                if (auto screen = weak.lock(); screen && screen->shareTableView) screen->shareTableView->reloadData();
            });
        });
    storageDeviceArray.clear();
    if (remembered)
        for (const auto& device : *remembered)
            if (device) storageDeviceArray.push_back(device);
}

void VLEShareViewController::bonjourDiscoveryFinishedNotification() {
    if (VLEChooseCurrentDeviceAfterDiscovery(manager()) && shareTableView) shareTableView->reloadData();
}

void VLEShareViewController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    if (auto selected = shareTableView->indexPathForSelectedRow())
        shareTableView->deselectRowAtIndexPath(*selected, true);
    shareTableView->reloadData();
    validateUploadState();
}

void VLEShareViewController::viewDidAppear(bool animated) {
    VLEBaseViewController::viewDidAppear(animated);
    if (!manager().hasInternetConnection())
        performSegueWithIdentifier(kVLShareExtensionSegueIdentifierNoWifi, shared_from_this());
    tracker = VLEExtensionStartTracker(kVLEShareExtensionAnalyticsPropertyKey, kShareDefaultAnalyticsProperty);
    tracker->sendEvent(kVLEAnalyticsCategoryActivity, kVLEAnalyticsShareExtensionStarted, "", std::nullopt);
}

void VLEShareViewController::onCancel() {
    manager().setCurrentDevice(nullptr);
    dismissExtensionModal();
}

void VLEShareViewController::onSave() {
    if (!canSaveSelectedItems(selectedItems())) return;
    performSegueWithIdentifier(kVLShareExtensionSegueIdentifierUploadItems, shared_from_this());
}

void VLEShareViewController::userDidPickUploadDestination(const std::shared_ptr<VLEFolderItem>& folder) {
    manager().setUploadDestination(folder ? folder : manager().rootPartition());
    if (shareTableView) shareTableView->reloadData();
    validateUploadState();
}

void VLEShareViewController::didDismissedNoWifiViewController() {
    manager().setCurrentDevice(nullptr);
    dismissExtensionModal();
}

void VLEShareViewController::didChangeReachabilityStatusInNoWifiViewController() {
    if (shareTableView) shareTableView->reloadData();
    fetchSharedDeviceList();
}

long VLEShareViewController::numberOfSectionItems() const {
    return manager().hasInternetConnection() ? 3 : 1;
}

std::string VLEShareViewController::titleForSection(long section) const {
    switch (section) {
        case kVLEShareDeviceSection:
            return shareUpperCased(VLLocalizedString(kVLShareExtensionStorageDeviceTitle));
        case kVLEShareLocationSection:
            return shareUpperCased(VLLocalizedString(kVLShareExtensionSaveLocationTitle));
        default:
            return shareUpperCased(pf::format(VLLocalizedString(kVLShareExtensionSelectedFilesTitleFormat),
                                              static_cast<int>(selectedItems().size()),
                                              static_cast<int>(shareItems.size())));
    }
}

std::vector<std::shared_ptr<VLEFileItem>> VLEShareViewController::selectedItems() const {
    std::vector<std::shared_ptr<VLEFileItem>> out;
    for (const auto& item : shareItems)
        if (item && item->itemSelectionStateInformation == 0) out.push_back(item);
    return out;
}

bool VLEShareViewController::canSaveSelectedItems(const std::vector<std::shared_ptr<VLEFileItem>>& items) const {
    if (items.empty() || !manager().currentDevice()) return false;
    const auto destination = manager().uploadDestination();
    if (!destination) return false;
    const auto root = manager().rootPartition();
    return !root || destination->url != root->url;
}

void VLEShareViewController::validateUploadState() {
    updateUIState(!canSaveSelectedItems(selectedItems()), VLEShareElementSave);
}

void VLEShareViewController::updateUIState(bool disable, unsigned elements) {
    if ((elements & VLEShareElementSave) && saveButton) saveButton->setEnabled(!disable);
}

bool VLEShareViewController::showsDestination() const {
    const auto current = manager().currentDevice();
    return manager().uploadDestination() && current && current->zrvDeviceReachability() == 1;
}

long VLEShareViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return numberOfSectionItems();
}

long VLEShareViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
        case kVLEShareDeviceSection:
            return 1;
        case kVLEShareLocationSection:
            return showsDestination() ? 2 : 1;
        case kVLEShareFilesSection:
            return static_cast<long>(shareItems.size());
        default:
            return 0;
    }
}

std::shared_ptr<pf::TableViewCell> VLEShareViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const auto current = manager().currentDevice();
    if (indexPath.section == kVLEShareDeviceSection) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kVLEShareBasicCellIdentifier, indexPath);
        cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
        cell->textLabel()->setTextColor(pf::Color::blackColor());
        cell->textLabel()->setText(current && current->zrvDeviceReachability() != 0
                                       ? current->zrvDeviceSSID().value_or("")
                                       : VLLocalizedString(kVLShareExtensionSelectDeviceTitle));
        return cell;
    }
    if (indexPath.section == kVLEShareLocationSection) {
        if (indexPath.row == 0 && showsDestination()) {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kVLEShareBasicCellIdentifier, indexPath);
            cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
            cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
            cell->textLabel()->setTextColor(pf::Color::blackColor());
            const std::string url = manager().uploadDestination()->url.value_or("");
            const std::string last = pf::URL::fileURLWithPath(url)->lastPathComponent();
            cell->textLabel()->setText(pf::stringByRemovingPercentEncoding(last).value_or(last));
            return cell;
        }
        auto cell = tableView->dequeueReusableCellWithIdentifier(kVLEShareSaveLocationChangeCellIdentifier, indexPath);
        const bool reachable = current && current->zrvDeviceReachability() == 1;
        cell->textLabel()->setText(VLLocalizedString(kVLShareExtensionCustomDestinationTitle));
        cell->textLabel()->setTextColor(reachable ? shareExtensionBlueColor() : pf::Color::lightGrayColor());
        cell->setSelectionStyle(reachable ? pf::TableViewCellSelectionStyle::Default
                                          : pf::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<VLEUploadTableViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kVLEUploadCellIdentifier));
    if (!cell) cell = std::make_shared<VLEUploadTableViewCell>();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!cell || row >= shareItems.size()) return cell;
    const auto& item = shareItems[row];
    cell->contentTitleLabel->setText(item->title);
    cell->retryButton->setHidden(true);
    cell->contentProgressView->setHidden(true);
    cell->showThumbnailOfItem(item, tableView, indexPath);
    cell->setAccessoryType(item->itemSelectionStateInformation == 0 ? pf::TableViewCellAccessoryType::Checkmark
                                                                    : pf::TableViewCellAccessoryType::None);
    return cell;
}

std::shared_ptr<pf::View> VLEShareViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& tableView, long section) {
    auto header = std::dynamic_pointer_cast<VLESelectedFilesHeaderView>(
        tableView->dequeueReusableHeaderFooterViewWithIdentifier(VLESelectedFilesHeaderView::reuseIdentifier()));
    if (!header) header = std::make_shared<VLESelectedFilesHeaderView>();
    header->sectionTitle->setText(titleForSection(section));
    return header;
}

std::optional<double> VLEShareViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&, long) {
    return kVLEShareHeaderHeight;
}

void VLEShareViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                     const pf::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    switch (indexPath.section) {
        case kVLEShareFilesSection: {
            tableView->deselectRowAtIndexPath(indexPath, true);
            if (row >= shareItems.size()) return;
            auto& flag = shareItems[row]->itemSelectionStateInformation;
            flag = flag == 0 ? 1 : 0;
            if (auto cell = tableView->cellForRowAtIndexPath(indexPath))
                cell->setAccessoryType(flag == 0 ? pf::TableViewCellAccessoryType::Checkmark
                                                 : pf::TableViewCellAccessoryType::None);
            if (auto header = std::dynamic_pointer_cast<VLESelectedFilesHeaderView>(
                    tableView->headerViewForSection(kVLEShareFilesSection)))
                header->sectionTitle->setText(titleForSection(kVLEShareFilesSection));
            validateUploadState();
            return;
        }
        case kVLEShareLocationSection: {
            auto cell = tableView->cellForRowAtIndexPath(indexPath);
            const auto current = manager().currentDevice();
            const bool isChangeRow = !(indexPath.row == 0 && showsDestination());
            if (isChangeRow && current && current->zrvDeviceReachability() == 1) {
                const bool pad = pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
                performSegueWithIdentifier(pad ? kVLShareExtensionSegueIdentifierChooseFolderiPad
                                               : kVLShareExtensionSegueIdentifierChooseFolder,
                                           cell);
            }
            tableView->deselectRowAtIndexPath(indexPath, true);
            return;
        }
        default:
            if (indexPath.row == 0)
                performSegueWithIdentifier(kVLShareExtensionSegueIdentifierSelectDevice,
                                           tableView->cellForRowAtIndexPath(indexPath));
            return;
    }
}

void VLEShareViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                             const pf::ObjectPtr& sender) {
    VLEBaseViewController::prepareForSegue(segue, sender);
    const std::string& identifier = segue->identifier();
    if (identifier == kVLShareExtensionSegueIdentifierChooseFolder ||
        identifier == kVLShareExtensionSegueIdentifierChooseFolderiPad) {
        auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(segue->destinationViewController());
        const auto root =
            navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front() : nullptr;
        if (auto browser = std::dynamic_pointer_cast<VLENavigationViewController>(root)) {
            browser->currentFolder = manager().rootPartition();
            browser->delegate = self();
        }
    } else if (identifier == kVLShareExtensionSegueIdentifierUploadItems) {
        if (auto upload = std::dynamic_pointer_cast<VLEUploadViewController>(segue->destinationViewController())) {
            upload->setItemsToUpload(selectedItems());
            // The upload screen ends the request once every file is on the device.
            upload->setExtensionContext(extensionContext());
        }
    } else if (identifier == kVLShareExtensionSegueIdentifierNoWifi) {
        if (auto noWifi = std::dynamic_pointer_cast<VLENoWifiViewController>(segue->destinationViewController()))
            noWifi->delegate = self();
    }
}
