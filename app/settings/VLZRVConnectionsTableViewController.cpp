/*
 * Shows the storage devices found on the local network together with those reachable remotely, and
 * points the app's connection at the one tapped. refreshDataSource rebuilds the rows from the
 * shared connection managers, local devices first, and the table methods then combine that list
 * with the managers' current state, so a refresh needs a table reload after it. Changes arrive
 * through two groups of observers: one is registered at load and lasts until onDismiss or
 * destruction, the other lasts only while the screen is showing. A selection writes the preferred
 * serial, address, agent or relay into the managers, and the rows are drawn again from what was
 * written. Callbacks, notifications and key-value changes use shared_from_this, so the screen has
 * to be owned by a shared_ptr.
 */
#include "app/settings/VLZRVConnectionsTableViewController.h"

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/UILabel+DeviceStatus.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/settings/VLRemoteAccessTableViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/settings/VLZRVDeviceTableViewCell.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/UIView_Layout.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"

namespace {

constexpr char kZRVActionsHeader[] = "ACTIONS";
constexpr char kZRVSelectHeader[] = "SELECT A DEVICE TO CONNECT TO...";
constexpr char kZRVRemoteAccounts[] = "Remote Accounts";
constexpr char kZRVConnectToWifi[] = "Connect to a Wi-Fi network";
constexpr char kZRVHint[] = "Select an Action to connect to your storage device";
constexpr char kZRVDisconnect[] = "Disconnect";
// A failed remote device uses this format in place of the remote one, so in English "Attic" reads
// "Attic (failed to connect)" and loses its "(Remote)" suffix.
constexpr char kZRVFailedFormat[] = "%@ (failed to connect)";
constexpr char kZRVRemoteFormat[] = "%@ (Remote)";
constexpr char kZRVDone[] = "Done";
constexpr char kZRVCheckMark[] = "_checkbox_checkOnly";
constexpr char kZRVHintImage[] = "icon_info_connectivity_screen";
constexpr char kZRVRemoteAccountsImage[] = "icon-remote-access-gray";
constexpr char kZRVWifiImage[] = "icon_wifi_connectivity_screen";
constexpr char kZRVWifiSettingsURL[] = "prefs:root=WIFI";
constexpr char kZRVWifiSettingsFallbackURL[] = "App-Prefs:root=WIFI";
constexpr char kZRVRemoteAccountsNib[] = "VLRemoteAccessTableViewController";
constexpr double kZRVActionFontSize = 13;
constexpr double kZRVHintAlpha = 0.7;
constexpr long kZRVDiagramTheme = 1;

std::shared_ptr<VLPelloranConnectionManager> zrvConnection() {
    return VLPelloranConnectionManager::sharedInstance();
}
std::shared_ptr<VLRemoteAccessConnectionManager> zrvRelay() {
    return VLRemoteAccessConnectionManager::sharedInstance();
}
std::shared_ptr<VLVorrelConnectionManager> zrvHosted() {
    return VLVorrelConnectionManager::sharedInstance();
}

// A null device or a missing ID never matches, not even another null. Callers can therefore pass
// an unset agent or relay device directly, and two devices without IDs count as different.
bool sameID(const VLRemoteAccessDevicePtr& a, const VLRemoteAccessDevicePtr& b) {
    return a && b && a->ID && b->ID && *a->ID == *b->ID;
}

/// The preferred device in the standard defaults (and the app group's when asked).
void storePreferredDevice(const std::optional<std::string>& serial, bool appGroupToo) {
    // A missing serial is still passed to setObject, as an empty value, so a choice without a
    // serial goes through the same writes as any other.
    const pf::Value value = serial ? pf::Value(*serial) : pf::Value();
    auto standard = pf::UserDefaults::standardUserDefaults();
    standard->setObject(value, kUserDefaultsPrefferedZRVDevice);
    standard->synchronize();
    // Only a choice of a local device asks for the app group as well. The relay and hosted choices
    // stop here and leave the group's entry as it was.
    if (!appGroupToo) return;
    auto shared = sharedUserDefaults();
    shared->setObject(value, kUserDefaultsPrefferedZRVDevice);
    shared->synchronize();
}

/// What the device-status colouring asks of a remote device.
struct ZRVRemoteActivity : VLDeviceActivity {
    // The shared pointer keeps the device alive for as long as this object is held, even if the
    // list is rebuilt and drops its own entry while a status is being asked for.
    explicit ZRVRemoteActivity(VLRemoteAccessDevicePtr d) : device(std::move(d)) {}
    void isActiveWithCompletionBlock(std::function<void(bool)> completion) override {
        device->isActiveWithCompletionBlock(std::move(completion));
    }
    VLRemoteAccessDevicePtr device;
};

/// The app goes back to its start screen: the tablet's own content, the phone's root.
void zrvBackToStart() {
    // A tablet without an app delegate, or whose main controller is not a VLRootScreen, falls
    // through to the phone's way and pops to the root.
    if (VLSettingsOnTablet()) {
        if (const auto app = VLAppDelegateProvider::current())
            if (const auto root = std::dynamic_pointer_cast<VLRootScreen>(app->mainViewController())) {
                root->loadOnDeviceCategoryAndAutoNavigate(false);
                return;
            }
    }
    VLNeighbour<VLConnectionApplication>()->popToRootViewController(false);
}

void styleActionCell(pf::TableViewCell& cell) {
    cell.textLabel()->setFont(pf::Font::systemFontOfSize(kZRVActionFontSize));
    cell.textLabel()->setTextColor(grayColorText());
    cell.textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    cell.textLabel()->setNumberOfLines(0);
    cell.textLabel()->setLineBreakMode(pf::LineBreakMode::WordWrapping);
    // The hint row dims its label to 0.7 and shares its reuse identifier with the action rows, so
    // full opacity has to be restored each time or a reused cell would show a faded action.
    cell.textLabel()->setAlpha(1);
    cell.imageView()->setContentMode(pf::ContentMode::ScaleAspectFit);
    cell.setSelectedBackgroundView(selectedBackgroundView());
    cell.setAccessoryView(nullptr);
    cell.setAccessoryType(pf::TableViewCellAccessoryType::None);
}

}  // namespace

VLZRVConnectionsTableViewController::VLZRVConnectionsTableViewController(pf::TableViewStyle style)
    : VLTableViewControlleriPhone(style) {}

std::shared_ptr<VLZRVConnectionsTableViewController> VLZRVConnectionsTableViewController::create() {
    return initWithStyle<VLZRVConnectionsTableViewController>(pf::TableViewStyle::Plain);
}

// Removal goes by the plain pointer because shared_from_this can no longer give an owner during
// destruction. The two helpers also cover the key-value observers, which the notification centre
// does not know about; the general removal then takes whatever notifications are left.
VLZRVConnectionsTableViewController::~VLZRVConnectionsTableViewController() {
    removeAppearanceObservers();
    removeInitialObservers();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
    activityOverlay_.reset();
    dataSource_.clear();
}

std::string VLZRVConnectionsTableViewController::title() const {
    return VLLocalizedString(kTitle);
}

// Decides whether the actions section has its second row, so its value changes the row count. A
// table drawn before the network status changed keeps the old count until it is reloaded.
bool VLZRVConnectionsTableViewController::showsWifiAction() {
    return zrvConnection()->getNetworkStatus() != kWifiNetworkStatus;
}

// The row needs a stored device that is not hardwired and a connection that does not go through
// the router. It is counted only within the device section, so an empty list never shows it.
bool VLZRVConnectionsTableViewController::showsDisconnectRow() {
    const auto manager = zrvConnection();
    const auto& device = manager->storedCurrentDevice();
    return device && !device->isHardwired && !manager->isConnectedThroughRouter();
}

// MARK: - Life cycle and observers

void VLZRVConnectionsTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    addInitialObservers();
    refreshControl_ = pf::RefreshControl::create();
    // The refresh control is held by this screen and its table, so a strong capture in its action
    // would form an ownership cycle and the screen would never be destroyed.
    std::weak_ptr<VLZRVConnectionsTableViewController> weak =
        std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    refreshControl_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->rescanNetworkFromPullToRefresh();
        },
        pf::kControlEventValueChanged);
    tableView()->setRefreshControl(refreshControl_);
    setTitle(title());
    activityOverlay_ = VLActivityIOverlayView::create();
    activityOverlay_->setStyle(kOverlayStyle);
    dataSource_.clear();
    if (VLSettingsOnTablet()) setDisplayEnvironment(1);
    tableView()->setTableFooterView(pf::View::create());
    zrvRelay()->autoLoginToRemoteAccess();
}

void VLZRVConnectionsTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (auto app = VLAppDelegateProvider::current()) app->addAppFlowStep(kTrackedAppFlowStep);
    refreshDataSource();
    tableView()->reloadData();
    addAppearanceObservers();
    // This has to follow addAppearanceObservers, which begins by removing the sign-in observer
    // among others. In the reverse order the registration made here would be lost before the
    // agents arrived.
    getVorrelAgents();
    std::weak_ptr<VLZRVConnectionsTableViewController> weak =
        std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    auto done = std::make_shared<pf::BarButtonItem>(VLLocalizedString(kZRVDone), pf::BarButtonItemStyle::Plain, [weak] {
        if (auto self = weak.lock()) self->dismissModals();
    });
    // The router knows its screens by the right button's tag: the Done button keeps it.
    if (const auto& previous = navigationItem()->rightBarButtonItem()) done->setTag(previous->tag());
    // The button is built again on each appearance, so its title is looked up anew, and it holds
    // the screen weakly because the screen's own navigation item keeps the button.
    navigationItem()->setRightBarButtonItem(done);
}

void VLZRVConnectionsTableViewController::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    // Only the appearance observers go: the list keeps following the managers
    // while a screen pushed over it (the remote accounts) is showing.
    removeAppearanceObservers();
}

void VLZRVConnectionsTableViewController::addInitialObservers() {
    // The flag allows a single registration until removeInitialObservers clears it. The same flag
    // lets onDismiss and the destructor both call the removal, the second call finding nothing to
    // do.
    if (observingInitial_) return;
    observingInitial_ = true;
    auto self = std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLZRVConnectionsTableViewController::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(self, &VLZRVConnectionsTableViewController::reachabilityStatusChanged,
                        kVLZRVDeviceReachabilityStatusChangedNotification);
    auto observer = std::static_pointer_cast<pf::KeyValueObserver>(self);
    // The service and SSID handlers compare the old value with the new one and need both in the
    // change dictionary. The device count is observed with no options because its handler never
    // reads the dictionary.
    const unsigned newOld = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    const auto hosted = zrvHosted();
    // The observed instance is remembered so that removal addresses the same object that was
    // registered with, and is left out if that object has already gone.
    hosted_ = hosted;
    kvoProxyAddObserver(hosted, observer, kVLNumberOfAvailableDevices, 0, nullptr);
    const auto manager = zrvConnection();
    connection_ = manager;
    kvoProxyAddObserver(manager, observer, kVLServiceOK, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kVLPelloranSSID, newOld, nullptr);
}

void VLZRVConnectionsTableViewController::removeInitialObservers() {
    if (!observingInitial_) return;
    observingInitial_ = false;
    if (const auto hosted = hosted_.lock()) kvoProxyRemoveObserver(hosted, this, kVLNumberOfAvailableDevices);
    if (const auto manager = connection_.lock()) {
        kvoProxyRemoveObserver(manager, this, kVLServiceOK);
        kvoProxyRemoveObserver(manager, this, kVLPelloranSSID);
    }
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLLanguageChangedNotification);
    center->removeObserver(this, kVLZRVDeviceReachabilityStatusChangedNotification);
}

void VLZRVConnectionsTableViewController::addAppearanceObservers() {
    // Clearing first keeps one registration per notification even if the screen appears twice
    // without disappearing in between; otherwise each notification could be handled twice.
    removeAppearanceObservers();
    auto self = std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLZRVConnectionsTableViewController::bonjourDiscoveryFinishedNotification,
                        VLResolvingBonjourServicesFinishedNotification);
    center->addObserver(self, &VLZRVConnectionsTableViewController::remoteAccessDiscoveryFinishedNotification,
                        kVLUpdateRemoteAccessZRVListNotification);
}

// Besides the pair added on appearance, this drops the sign-in observer from getVorrelAgents and
// the access-point observer from disconnectDeviceFromRouter. Once the screen has disappeared,
// neither result is delivered to it.
void VLZRVConnectionsTableViewController::removeAppearanceObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, VLResolvingBonjourServicesFinishedNotification);
    center->removeObserver(this, kVLUpdateRemoteAccessZRVListNotification);
    center->removeObserver(this, kVLRemoteAccessSignInNotificationFinished);
    center->removeObserver(this, VLSwitchToAccessPointFinishedNotification);
}

void VLZRVConnectionsTableViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                                 const pf::Dictionary& change, void*) {
    std::weak_ptr<VLZRVConnectionsTableViewController> weak =
        std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    if (keyPath == kVLNumberOfAvailableDevices) {
        // The rebuild is queued on the main queue instead of running inside the manager's change.
        // The screen may be destroyed before the block runs, hence the weak pointer and the check
        // that the view is loaded.
        pf::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock(); self && self->isViewLoaded()) {
                self->refreshDataSource();
                self->tableView()->reloadData();
            }
        });
        return;
    }
    const pf::Value& before = change[pf::kKeyValueChangeOldKey];
    const pf::Value& after = change[pf::kKeyValueChangeNewKey];
    if (keyPath == kVLServiceOK) {
        // A change from 0 to 1 redraws the rows, while setting 1 over 1 does nothing. Reloading is
        // enough without a refresh, because service state affects the progress and check marks but
        // not which devices are listed.
        if (before.integerValue() != after.integerValue() && isViewLoaded()) tableView()->reloadData();
        return;
    }
    if (keyPath == kVLPelloranSSID) {
        // Setting the same SSID again must not close the screen, so only a real change goes
        // further.
        if (before == after) return;
        // During the getting-started flow, joining the router leads to the next lesson and leaves
        // this screen's presentation alone. Any other SSID change closes the screen.
        if (VLNeighbour<VLConnectionApplication>()->isDuringGettingStartedFlow() &&
            zrvConnection()->isConnectedToRouter()) {
            presentGSLessonIfRunning();
            return;
        }
        // The presenter may be known to this controller or only to the navigation controller
        // around it, so both are asked, and the first one found does the dismissing.
        if (auto presenter = presentingViewController()) {
            presenter->dismissViewControllerAnimated(false, nullptr);
        } else if (auto navigation = navigationController()) {
            if (auto presenting = navigation->presentingViewController())
                presenting->dismissViewControllerAnimated(false, nullptr);
        }
    }
}

void VLZRVConnectionsTableViewController::presentGSLessonIfRunning() const {
    const auto app = VLAppDelegateProvider::current();
    // The flow is checked here again, so a caller may ask at any time. Without an app delegate,
    // outside the flow, or with another kind of controller in place, nothing is presented.
    if (!app || !app->isDuringGettingStartedFlow()) return;
    if (const auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(app->gettingStartedViewController()))
        screen->presentGSLesson();
}

void VLZRVConnectionsTableViewController::languageChanged(const pf::Notification&) {
    // title() looks the text up at each call, so setting it again is enough to pick up the new
    // language.
    setTitle(title());
    if (isViewLoaded()) tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::reachabilityStatusChanged(const pf::Notification&) {
    refreshDataSource();
    // This observer outlives the screen's visibility, so the list is brought up to date in any
    // case and the table is touched only if it has been loaded.
    if (isViewLoaded()) tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::agentsReceivedNotification(const pf::Notification&) {
    // One request gets one answer: getVorrelAgents registers this observer again for each request
    // it makes.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLRemoteAccessSignInNotificationFinished);
    activityOverlay_->hideActivityOverlay();
    refreshDataSource();
    tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::bonjourDiscoveryFinishedNotification(const pf::Notification&) {
    // Handled once per registration; the next viewWillAppear puts the observer back. The remote
    // list handler below does not remove itself and so follows every update while the screen is
    // showing.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLResolvingBonjourServicesFinishedNotification);
    activityOverlay_->hideActivityOverlay();
    refreshDataSource();
    tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::remoteAccessDiscoveryFinishedNotification(const pf::Notification&) {
    activityOverlay_->hideActivityOverlay();
    refreshDataSource();
    tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::dismissModals() {
    // The lesson is asked for before the dismissal below, and only if the service is already up.
    // Otherwise Done simply closes the screen.
    if (VLNeighbour<VLConnectionApplication>()->isDuringGettingStartedFlow() && VLSettingsServiceUp())
        presentGSLessonIfRunning();
    // Inside a navigation controller it is that controller which was presented, so its presenter
    // is the one to ask. The casts give both branches of the conditional the same pointer type.
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController())
        presenter->dismissViewControllerAnimated(false, nullptr);
}

void VLZRVConnectionsTableViewController::onDismiss() {
    // All observers go before the animated dismissal starts, so no notification rebuilds or
    // reloads the list while it is sliding away.
    removeAppearanceObservers();
    removeInitialObservers();
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController()) presenter->dismissViewControllerAnimated(true, nullptr);
}

// MARK: - The list

void VLZRVConnectionsTableViewController::refreshDataSource() {
    const auto manager = zrvConnection();
    // Runs before the device lists and the connection type are read, so whatever it changes in the
    // manager is already reflected in this rebuild. For that reason a refresh should not be
    // treated as a plain read.
    manager->detectCurrentSSIDChangesAndDisconnectIfNeeded();
    // The old entries are kept aside so that statuses can be carried over by ID. A moved-from
    // vector has no guaranteed content, so the clear below is what makes the new list start empty.
    std::vector<Entry> previous = std::move(dataSource_);
    dataSource_.clear();
    for (const auto& device : VLBonjourManager::sharedInstance()->filteredZRVDevices())
        if (device) dataSource_.push_back(Entry{device, nullptr});
    // Over a direct connection the remote devices are left out altogether, and the list can then
    // be empty even though the relay manager knows some.
    if (manager->connectionType() != kDirectConnectionType)
        for (const auto& device : zrvRelay()->filteredWANDevices()) {
            // Local entries in the old list have a null remote, which sameID rejects before the
            // status is read. A new device whose status is already known keeps it; only an unknown
            // one takes over the old status, together with its timestamp, so the age of the
            // information is kept too.
            if (!device) continue;
            // The lists are made afresh: a relay status already learnt stays with its device.
            for (const auto& old : previous)
                if (sameID(old.remote, device) && old.remote->status() != VLRemoteAccessDevice::kUnknownStatus &&
                    device->status() == VLRemoteAccessDevice::kUnknownStatus)
                    device->setStatus(old.remote->status(), old.remote->statusUpdateTimestamp());
            dataSource_.push_back(Entry{nullptr, device});
        }
    // The diagram is updated only if it has been made already, so refreshing before the table asks
    // for its header does not load the nib.
    if (headerConnectivityView_) headerConnectivityView_->updateConnectivityState();
}

void VLZRVConnectionsTableViewController::getVorrelAgents() {
    const auto hosted = zrvHosted();
    // Both the name and the password are needed. With either one nil or empty no request is made
    // and no observer is added.
    if (isNilOrEmpty(hosted->vorrelUsername()) || isNilOrEmpty(hosted->vorrelPassword())) return;
    auto self = std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    // Removing first keeps repeated calls from stacking observers, and registering before
    // getAgents means that even an immediate answer is received.
    center->removeObserver(this, kVLRemoteAccessSignInNotificationFinished);
    center->addObserver(self, &VLZRVConnectionsTableViewController::agentsReceivedNotification,
                        kVLRemoteAccessSignInNotificationFinished);
    hosted->getAgents();
}

std::shared_ptr<VLConnectivityView> VLZRVConnectionsTableViewController::diagram() {
    // Made on first use and then kept, so table reloads return the same view with its animation
    // state. If the nib gives nothing the result is null and the next call tries again, so callers
    // check it.
    if (!headerConnectivityView_) {
        headerConnectivityView_ = VLConnectivityView::loadFromNib();
        if (headerConnectivityView_) {
            headerConnectivityView_->setThemeStyle(kZRVDiagramTheme);
            headerConnectivityView_->updateConnectivityState();
            headerConnectivityView_->applyCurrentThemeStyle();
            headerConnectivityView_->updateImages();
        }
    }
    return headerConnectivityView_;
}

long VLZRVConnectionsTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    // Section 0 carries the diagram and the hint, 1 the actions, and 2 the devices. With no
    // devices there are two sections and the hint row shows; the first device adds the third
    // section and removes the hint.
    return dataSource_.empty() ? 2 : 3;
}

long VLZRVConnectionsTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    switch (section) {
        case 0:
            return dataSource_.empty() ? 1 : 0;
        case 1:
            return showsWifiAction() ? 2 : 1;
        case 2:
            // The extra row comes last: two devices and a disconnect row make 3 rows, with rows 0
            // and 1 indexing dataSource_ and row 2 equal to its size. Cell creation and selection
            // both rely on this order.
            return static_cast<long>(dataSource_.size()) + (showsDisconnectRow() ? 1 : 0);
        default:
            return 0;
    }
}

std::optional<double> VLZRVConnectionsTableViewController::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    return indexPath.section == 0 ? kHintRowHeight : kRowHeight;
}

std::optional<double> VLZRVConnectionsTableViewController::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    if (section == 0) return VLSettingsOnTablet() ? kTabletDiagramHeight : kPhoneDiagramHeight;
    return kSectionHeaderHeight;
}

std::shared_ptr<pf::View> VLZRVConnectionsTableViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    if (section == 0) return diagram();
    auto header = dequeueOrCreateSectionView();
    if (header->detailTextLabel()) header->detailTextLabel()->setText("");
    header->textLabel()->setText(VLLocalizedString(section == 1 ? kZRVActionsHeader : kZRVSelectHeader));
    header->setUserInteractionEnabled(false);
    return header;
}

std::shared_ptr<pf::TableViewCell> VLZRVConnectionsTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    // The hint and the actions share one reuse identifier, so whatever one of them changes on a
    // cell must be set again by styleActionCell or by the branches below.
    if (indexPath.section < 2) {
        auto cell = tableView->dequeueReusableCellWithIdentifier(kActionCellIdentifier);
        if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, kActionCellIdentifier);
        styleActionCell(*cell);
        if (indexPath.section == 0) {
            cell->imageView()->setImage(pf::Image::imageNamed(kZRVHintImage));
            cell->textLabel()->setText(VLLocalizedString(kZRVHint));
            cell->textLabel()->setAlpha(kZRVHintAlpha);
        } else if (indexPath.row == 0) {
            cell->imageView()->setImage(pf::Image::imageNamed(kZRVRemoteAccountsImage));
            cell->textLabel()->setText(VLLocalizedString(kZRVRemoteAccounts));
        } else {
            cell->imageView()->setImage(pf::Image::imageNamed(kZRVWifiImage));
            cell->textLabel()->setText(VLLocalizedString(kZRVConnectToWifi));
        }
        return cell;
    }
    // The cast gives null both when nothing is waiting for reuse and when the cell is of another
    // type; either way a new device cell is made.
    auto reused = std::dynamic_pointer_cast<VLZRVDeviceTableViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kDeviceCellIdentifier));
    auto cell =
        reused ? reused
               : std::make_shared<VLZRVDeviceTableViewCell>(pf::TableViewCellStyle::Subtitle, kDeviceCellIdentifier);
    setupDefaultStyle(*cell);
    cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    cell->setSelectedBackgroundView(selectedBackgroundView());
    cell->imageView()->setImage(nullptr);
    // A reused label may still be waiting for the status of the remote device it showed before.
    // Cancelling here, before the text is replaced and also ahead of the disconnect row, keeps a
    // late answer from colouring the wrong row.
    cancelCurrentStatusFetch(cell->textLabel());
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the last device is the disconnect row. Its flags, accessory and detail text are
    // cleared because the cell may have shown a device that was connecting or had failed.
    if (row >= dataSource_.size()) {
        cell->setAccessoryView(nullptr);
        cell->setIsFailedToConnectNetwork(false);
        cell->setIsTryingToConnect(false);
        cell->textLabel()->setText(VLLocalizedString(kZRVDisconnect));
        cell->textLabel()->setTextColor(defaultCellTextColor());
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("");
        return cell;
    }
    fillDeviceCell(*cell, dataSource_[row]);
    return cell;
}

void VLZRVConnectionsTableViewController::fillDeviceCell(VLZRVDeviceTableViewCell& cell, const Entry& entry) {
    const auto manager = zrvConnection();
    const auto relay = zrvRelay();
    const auto& agent = zrvHosted()->selectedAgent();
    // The failure is matched by serial for both kinds of device. If either side has no serial the
    // row is not marked as failed.
    const auto failedSerial = manager->failedToConnectNetwork();
    bool failed = false;
    bool trying = false;
    if (cell.detailTextLabel()) cell.detailTextLabel()->setText("");
    if (entry.lan) {
        const auto& device = *entry.lan;
        failed = failedSerial && device.serial && *device.serial == *failedSerial;
        // Choosing a remote device sets the manager's address to an empty string, so a local
        // device with a real address stops being the current one.
        const bool current = device.ipAddress && device.ipAddress == manager->pelloranIPAddress();
        // With a matching address and no agent or relay in use, serviceOK 0 shows the row as
        // connecting and serviceOK 1 gives it the check mark instead. An agent, a selected relay
        // device or a pending relay attempt rules out the connecting state.
        trying = current && !agent && !relay->selectedDevice() && !relay->tryingToConnectToRADevice() &&
                 manager->serviceOK() != 1;
        const std::string ssid = device.ssid.value_or("");
        cell.textLabel()->setText(failed ? localizedStringWithFormat(kZRVFailedFormat, {pf::Value(ssid)}) : ssid);
        cell.textLabel()->setTextColor(failed ? halvornRedColor() : defaultCellTextColor());
        cell.setIsFailedToConnectNetwork(failed);
        cell.setCellAccessoryViewForDevice(device);
        if (current && !agent && !relay->selectedDevice() && !trying && !failed)
            cell.imageView()->setImage(pf::Image::imageNamed(kZRVCheckMark));
    } else {
        const auto& device = entry.remote;
        failed = failedSerial && device->serialNumber && *device->serialNumber == *failedSerial;
        // Either remote route can be under way, the hosted agent's or the relay's. A relay device
        // that is still only being tried gets no check mark even at serviceOK 1, because the mark
        // below asks for the selected device.
        trying =
            manager->serviceOK() != 1 && (sameID(device, agent) || sameID(device, relay->tryingToConnectToRADevice()));
        const std::string name = device->deviceName.value_or("");
        cell.textLabel()->setText(
            localizedStringWithFormat(failed ? kZRVFailedFormat : kZRVRemoteFormat, {pf::Value(name)}));
        cell.setIsFailedToConnectNetwork(failed);
        cell.setCellAccessoryViewForVorrelAgent(*device);
        if (!trying && !failed && (sameID(device, agent) || sameID(device, relay->selectedDevice())))
            cell.imageView()->setImage(pf::Image::imageNamed(kZRVCheckMark));
        // The disabled colour is only the starting point and must be set before the status
        // colouring, or it would overwrite a colour that call had already applied.
        cell.textLabel()->setTextColor(disabledTextColor());
        setLabelColorAccordintToDeviceStatus(cell.textLabel(), std::make_shared<ZRVRemoteActivity>(device), failed);
    }
    cell.setIsTryingToConnect(trying);
    cell.setIsFailedToConnectNetwork(failed);
    // Failed and connecting can both be true here, for instance when the failed serial belongs to
    // the current local device at serviceOK 0. Failure wins: the cell's progress is switched off
    // again, and the diagram's too if it exists.
    if (failed) {
        if (headerConnectivityView_) headerConnectivityView_->setRouterToDeviceConnectionInProgress(false);
        cell.setIsTryingToConnect(false);
    }
}

// MARK: - Selection

void VLZRVConnectionsTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                  const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    VLNeighbour<VLConnectionApplication>()->setIsServerManuallySelected(true);
    if (indexPath.section == 1) {
        if (indexPath.row == 0) {
            pushRemoteAccounts();
        } else if (zrvConnection()->getNetworkStatus() == kWifiNetworkStatus) {
            restartDiscovery();
        } else {
            openWifiSettings();
        }
        return;
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 2 && row < dataSource_.size()) {
        // The entry is copied because the handlers change the managers, and their notifications
        // can rebuild dataSource_ while the handler runs. A reference into the vector could then
        // dangle, while the copy keeps the device alive.
        const Entry entry = dataSource_[row];
        if (entry.lan) {
            selectLANDevice(entry.lan);
        } else if (entry.remote->remoteAccessType == kRelayRemoteAccessType) {
            // A refused relay device ends the tap here, so the diagram does not start animating a
            // connection that was never begun.
            if (!selectRelayDevice(entry.remote)) return;
        } else {
            selectHostedAgent(entry.remote);
        }
    } else if (indexPath.section == 2 && row == dataSource_.size()) {
        disconnectDeviceFromRouter();
    }
    closingStep();
}

void VLZRVConnectionsTableViewController::closingStep() {
    const auto view = diagram();
    if (!view) return;
    view->setRouterToDeviceConnectionInProgress(true);
    view->startAnimatingConnectivityDots(view->connectionAnimationDotsRight());
}

void VLZRVConnectionsTableViewController::selectLANDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    const auto manager = zrvConnection();
    // Tapping the device already in use changes nothing, unless a remote device is being talked
    // to. In that case the same address still has to be chosen again to come back to the local
    // route.
    if (!zrvRelay()->isCommunicatingWithRemoteNAS() && device->ipAddress == manager->pelloranIPAddress()) return;
    storePreferredDevice(device->serial, true);
    // At serviceOK 0 the chosen row counts as connecting once the address below matches, until the
    // value becomes 1.
    manager->setServiceOK(0);
    closeConnectionNotEstablishedAlertView(true);
    VLNeighbour<VLConnectionApplication>()->setIsReestablishingConnection(false);
    manager->setPelloranIPAddress(device->ipAddress.value_or(""));
    manager->setCurrentDevice(device);
    // Both remote routes are cleared, since a local row shows neither progress nor a check mark
    // while an agent or a relay device is set. The reload at the end therefore draws the complete
    // new state.
    zrvHosted()->setSelectedAgent(nullptr);
    zrvRelay()->disconnect();
    VLNetManager::sharedInstance()->resetItemQueue();
    tableView()->reloadData();
}

bool VLZRVConnectionsTableViewController::selectRelayDevice(const VLRemoteAccessDevicePtr& device) {
    // The statuses the device counts as active (0 and 2) can be chosen; others not.
    const long long status = device->status();
    if (status != 0 && status != 2) return false;
    const auto relay = zrvRelay();
    // An already selected device counts as accepted without a second connection. False is returned
    // only for a status that cannot be chosen, and the caller uses that to skip the animation.
    if (sameID(device, relay->selectedDevice())) return true;
    const auto manager = zrvConnection();
    storePreferredDevice(device->serialNumber, false);
    manager->setServiceOK(0);
    closeConnectionNotEstablishedAlertView(true);
    VLNeighbour<VLConnectionApplication>()->setIsReestablishingConnection(false);
    // The empty address stops the previous local device from matching as current, and clearing the
    // agent leaves the relay as the only remote route.
    manager->setPelloranIPAddress("");
    zrvHosted()->setSelectedAgent(nullptr);
    // The callback captures the device but not the screen, which may be closed before the answer
    // comes. It works through the shared managers, on the main queue.
    relay->connectToDevice(device, [device](bool success) {
        pf::DispatchQueue::main().async([device, success] {
            if (success) {
                // The connection manager receives an item built from the remote record's summary,
                // or from no summary if the service has no record for this device.
                const auto remote = VLRemoteAccessServices::remoteDevice(device);
                VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(
                    VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(remote ? std::optional(remote->summary)
                                                                                   : std::nullopt));
                return;
            }
            // On failure the update goes out before the app returns to its start screen. If this
            // list is still showing, its handler hides the overlay and rebuilds the rows first.
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUpdateRemoteAccessZRVListNotification,
                                                                          nullptr);
            zrvBackToStart();
        });
    });
    VLNetManager::sharedInstance()->resetItemQueue();
    tableView()->reloadData();
    return true;
}

void VLZRVConnectionsTableViewController::selectHostedAgent(const VLRemoteAccessDevicePtr& agent) {
    const auto hosted = zrvHosted();
    // Tapping the agent in use keeps its connection: no state is reset and no preference is
    // written.
    if (sameID(agent, hosted->selectedAgent())) return;
    const auto manager = zrvConnection();
    manager->setPelloranIPAddress("");
    hosted->setSelectedAgent(agent);
    storePreferredDevice(agent->serialNumber, false);
    manager->setServiceOK(0);
    closeConnectionNotEstablishedAlertView(true);
    // The relay is dropped because only one remote route may be in use; the relay choice clears
    // the agent for the same reason.
    zrvRelay()->disconnect();
    auto net = VLNetManager::sharedInstance();
    // Woken only after the address, agent and relay have all been switched, so the ping does not
    // start against the previous target.
    net->wakeUpPingAsync(true);
    net->resetItemQueue();
    tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::restartDiscovery() {
    if (const auto view = diagram()) view->startAnimatingConnectivityDots(view->connectionAnimationDotsRight());
    auto bonjour = VLBonjourManager::sharedInstance();
    // Listening is stopped first so that the delayed start begins a new search instead of
    // continuing the running one. Rows are not rebuilt here.
    bonjour->stopListening();
    bonjour->startListeningAfterDelay(kRescanDelay);
}

void VLZRVConnectionsTableViewController::openWifiSettings() {
    auto app = pf::Application::sharedApplication();
    const auto url = pf::URL::URLWithString(kZRVWifiSettingsURL);
    // The first address is opened only if the system says it can be. The second is opened without
    // asking, so it also serves where the first is not supported.
    if (url && app->canOpenURL(url)) {
        app->openURL(url);
        return;
    }
    if (const auto fallback = pf::URL::URLWithString(kZRVWifiSettingsFallbackURL)) app->openURL(fallback);
}

void VLZRVConnectionsTableViewController::pushRemoteAccounts() {
    auto accounts = VLRemoteAccessTableViewController::initWithNibName(kZRVRemoteAccountsNib);
    // The pushed screen gets this screen's own Done button, so Done there still runs dismissModals
    // here and closes the whole presentation. That works because this screen stays alive beneath
    // it in the navigation stack.
    accounts->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(accounts, true);
}

void VLZRVConnectionsTableViewController::rescanNetworkFromPullToRefresh() {
    restartDiscovery();
    if (const auto view = diagram()) {
        view->setRouterToDeviceConnectionInProgress(true);
        view->startAnimatingConnectivityDots(view->connectionAnimationDotsRight());
    }
    // The pull-down spinner ends at once rather than waiting for the search, which starts only
    // after a delay; the diagram's moving dots show the progress instead.
    refreshControl_->endRefreshing();
    tableView()->reloadData();
}

void VLZRVConnectionsTableViewController::disconnectDeviceFromRouter() {
    const auto manager = zrvConnection();
    const auto device = manager->storedCurrentDevice();
    // Nothing is left to switch in access point mode or without a stored device. Returning before
    // the overlay is shown matters, because the overlay is hidden only when a notification
    // arrives.
    if (manager->isAPMode() || !device) return;
    activityOverlay_->showActivityOverlayInView(view(), "");
    zrvHosted()->setSelectedAgent(nullptr);
    auto self = std::static_pointer_cast<VLZRVConnectionsTableViewController>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    // The observer is renewed before the switch is requested, so repeated taps leave a single
    // registration and a quick answer is not missed.
    center->removeObserver(this, VLSwitchToAccessPointFinishedNotification);
    center->addObserver(self, &VLZRVConnectionsTableViewController::switchToAccessPointFinishedNotification,
                        VLSwitchToAccessPointFinishedNotification);
    VLNetManager::sharedInstance()->swithNetworkToAccessPointMode(device);
}

void VLZRVConnectionsTableViewController::switchToAccessPointFinishedNotification(const pf::Notification& n) {
    activityOverlay_->hideActivityOverlay();
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLSwitchToAccessPointFinishedNotification);
    // A filled userInfo leads to a new ping and closes the screen. An empty one keeps the user
    // here, and the reload works out afresh whether the disconnect row still applies.
    if (!n.userInfo().empty()) {
        VLNetManager::sharedInstance()->wakeUpPingAsync(true);
        onDismiss();
        return;
    }
    tableView()->reloadData();
}
