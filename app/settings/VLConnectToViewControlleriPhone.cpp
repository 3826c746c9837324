/*
 * Lets the user put the storage device on a Wi-Fi network: a switch turns the list on, and rows
 * lead to the details or hidden-network screens. A refresh has two steps: a scan fills networks_,
 * then a query for the joined network ends the wait. An overlay and a timeout span both steps, and
 * handleDataDisplay() clears them and picks what is visible. isVisible_ and
 * shouldRefreshFromScratch_ decide whether a refresh runs now or at the next appearance. Observers
 * last from viewDidLoad() to the destructor, except the scan observer, which is added per scan.
 */
#include "app/settings/VLConnectToViewControlleriPhone.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLNetworkDetailsViewController.h"
#include "app/settings/VLNetworkReplies.h"
#include "app/settings/VLOtherNetworkTableViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIView_Layout.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Nib.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr char kConnectToDone[] = "Done";
constexpr char kConnectToSearching[] = "Searching for Wi-Fi devices...";
constexpr char kConnectToGoToSettings[] = "Go to your device's Wi-Fi settings and connect to the storage device.";
// Both placeholders are filled with the device's network name, so a translation needs the same
// two.
constexpr char kConnectToEnableDiscovery[] =
    "Turn on to connect the %@ to a Wi-Fi network. Connecting your %@ to the Internet allows you to access the web "
    "and download firmware updates. You can connect automatically when the Wi-Fi network is in range.";
// Part of the key for the overlay timeout. Scheduling and cancelling have to pass the same object,
// name and empty value to meet.
constexpr char kConnectToTimeOutSelector[] = "overlayTimedOut";
constexpr long kConnectToDiagramTheme = 1;
constexpr long kConnectToDiagramTypeChanging = 6;
constexpr long kConnectToDiagramTypeAccessPoint = 2;
constexpr pf::Size kConnectToContentSize{550, 550};

std::shared_ptr<VLPelloranConnectionManager> connectToManager() {
    return VLPelloranConnectionManager::sharedInstance();
}

// Gives an empty string when there is no current device or the device has no name, so callers can
// format it without a check.
std::string connectToDeviceSSID() {
    const auto device = connectToManager()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

// The layout resource: the diagram on top, the switch row, the two labels,
// the list and the overlay over the whole screen.
std::vector<pf::ObjectPtr> buildConnectToView(const pf::ObjectPtr& owner) {
    const pf::Rect screen{0, 0, 320, 568};
    auto root = pf::View::create(screen);
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    VLConnectToViewControlleriPhone::Outlets outlets;
    outlets.connectivityView = VLConnectivityView::loadFromNib();
    // The diagram has a plain replacement if its resource does not load. The switch row has none,
    // which is why its users check it for null.
    if (!outlets.connectivityView) outlets.connectivityView = VLConnectivityView::create(pf::Rect{0, 0, 320, 112});
    outlets.connectivityView->setFrame(pf::Rect{0, 0, 320, 112});
    outlets.enableNetworkConnectionView = VLMessageSwitchView::loadFromNib();
    if (outlets.enableNetworkConnectionView) outlets.enableNetworkConnectionView->setFrame(pf::Rect{0, 112, 320, 60});
    outlets.noNetworkConnectionEnabledLabel = pf::Label::create(pf::Rect{15, 172, 290, 120});
    outlets.noNetworkConnectionEnabledLabel->setNumberOfLines(0);
    outlets.noDeviceConnectionLabel = pf::Label::create(pf::Rect{15, 120, 290, 80});
    outlets.noDeviceConnectionLabel->setNumberOfLines(0);
    // The list starts below the diagram and the switch row, 112 + 60 = 172, and takes the rest of
    // the height, 568 - 172 = 396.
    outlets.tableView = pf::TableView::create(pf::Rect{0, 172, 320, 396}, pf::TableViewStyle::Plain);
    outlets.tableView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // Not added to the root view here; retrieveNetworkList() places it when a scan starts.
    outlets.activityOverlay = VLActivityIOverlayView::create(screen);
    root->addSubview(outlets.connectivityView);
    if (outlets.enableNetworkConnectionView) root->addSubview(outlets.enableNetworkConnectionView);
    root->addSubview(outlets.noNetworkConnectionEnabledLabel);
    root->addSubview(outlets.noDeviceConnectionLabel);
    root->addSubview(outlets.tableView);
    // The outlets are handed over only to an owner of this class. For another owner the cast gives
    // null and just the root view is returned.
    if (auto screenOwner = std::dynamic_pointer_cast<VLConnectToViewControlleriPhone>(owner)) {
        screenOwner->setOutlets(outlets);
        screenOwner->setView(root);
    }
    return {root};
}

}  // namespace

VLConnectToViewControlleriPhone::VLConnectToViewControlleriPhone() : VLConnectToViewControlleriPhone(kNibName) {}

VLConnectToViewControlleriPhone::VLConnectToViewControlleriPhone(std::string nibName)
    : VLBackgroundPlaybackViewController(std::move(nibName)) {}

std::shared_ptr<VLConnectToViewControlleriPhone> VLConnectToViewControlleriPhone::initWithNibName(
    const std::string& nibName) {
    // An empty name stands for the default layout.
    return std::make_shared<VLConnectToViewControlleriPhone>(nibName.empty() ? std::string(kNibName) : nibName);
}

void VLConnectToViewControlleriPhone::registerNib() {
    // loadView() comes through here for each screen, so the check keeps the layout from being
    // registered a second time.
    if (!pf::Nib::exists(kNibName)) pf::Nib::registerNib(kNibName, pf::Size{320, 568}, buildConnectToView);
}

VLConnectToViewControlleriPhone::~VLConnectToViewControlleriPhone() {
    // Works with the raw pointer, since shared_from_this() is no longer usable in a destructor.
    removeObservers();
    cancelOverlayTimeOut();
    // The overlay may still be showing when the screen goes away in the middle of a scan.
    if (ownedOverlay_) ownedOverlay_->hideActivityOverlay();
}

void VLConnectToViewControlleriPhone::setOutlets(const Outlets& outlets) {
    tableView_ = outlets.tableView;
    noDeviceConnectionLabel_ = outlets.noDeviceConnectionLabel;
    noNetworkConnectionEnabledLabel_ = outlets.noNetworkConnectionEnabledLabel;
    // The overlay is kept in two members: the destructor hides it through this one, while the
    // other methods go through activityOverlay().
    ownedOverlay_ = outlets.activityOverlay;
    activityOverlay_ = outlets.activityOverlay;
    connectivityView_ = outlets.connectivityView;
    enableNetworkConnectionView_ = outlets.enableNetworkConnectionView;
}

void VLConnectToViewControlleriPhone::loadView() {
    // Has to come before the base class loads the view, because the base was given only the
    // layout's name.
    registerNib();
    VLBackgroundPlaybackViewController::loadView();
}

unsigned long VLConnectToViewControlleriPhone::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

// MARK: - Life cycle

void VLConnectToViewControlleriPhone::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    setTitle(VLLocalizedString(kTitle));
    setPreferredContentSize(kConnectToContentSize);
    // Makes the first appearance start a scan, provided the switch is on.
    shouldRefreshFromScratch_ = true;
    if (auto overlay = activityOverlay()) overlay->setStyle(kOverlayStyle);
    auto self = std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
    if (auto switchView = enableNetworkConnectionView()) {
        switchView->setDefaultType(VLMessageSwitchView::kVLMessageSwitchConnect);
        switchView->setMessageSwitchDelegate(self);
    }
    if (auto table = tableView()) {
        table->setDataSource(self);
        table->setDelegate(self);
    }
    // Comes after the outlets are set up, so that a notification finds the switch row and the list
    // ready.
    addInitialObservers();
}

void VLConnectToViewControlleriPhone::addInitialObservers() {
    // A second registration would make the handlers run twice per notification, so the flag lets
    // this run once until removeObservers() clears it.
    if (observing_) return;
    observing_ = true;
    auto self = std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLConnectToViewControlleriPhone::pingFinishedNotification,
                        kVLNetManPingResultNotification);
    center->addObserver(self, &VLConnectToViewControlleriPhone::onDismiss,
                        pf::kApplicationWillResignActiveNotification);
    center->addObserver(self, &VLConnectToViewControlleriPhone::getConnectedNetworkFinishedNotification,
                        VLGetConnectedNetworkFinishedNotification);
    center->addObserver(self, &VLConnectToViewControlleriPhone::joinWIFINetworkFinishedNotification,
                        VLJoinWIFINetworkFinishedNotification);
    center->addObserver(self, &VLConnectToViewControlleriPhone::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(self, &VLConnectToViewControlleriPhone::switchToAccessPointFinishedNotification,
                        VLSwitchToAccessPointFinishedNotification);
    const auto manager = connectToManager();
    // Remembers the manager that was observed, so that removal goes to the same object, and
    // without keeping it alive.
    observed_ = manager;
    kvoProxyAddObserver(manager, std::static_pointer_cast<pf::KeyValueObserver>(self), kVLServiceOK,
                        pf::KeyValueObservingOptionNew, nullptr);
}

void VLConnectToViewControlleriPhone::removeObservers() {
    // Runs ahead of the flag check and has no name filter, so it also takes away a scan observer
    // that is still waiting for its reply.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (!observing_) return;
    observing_ = false;
    if (auto manager = observed_.lock()) kvoProxyRemoveObserver(manager, this, kVLServiceOK);
}

void VLConnectToViewControlleriPhone::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    const auto manager = connectToManager();
    // A drive already on a router has its list on.
    if (manager->connectedNetwork() && !manager->connectedNetwork()->empty()) setNetworkListRetrievalEnabled(true);
    // Has to run before retrieveData(): it hides the overlay and cancels the timeout, and
    // afterwards would take down those of the scan just started.
    handleDataDisplay();
    isVisible_ = true;
    // The flag is cleared by a good scan reply and not here, so after a failed scan the next
    // appearance tries again.
    if (shouldRefreshFromScratch_) retrieveData();
    layoutForAppearance();
    // Opening this screen is what completes the reminder to connect to the Internet.
    if (auto notifications = VLNotificationsManager::sharedInstance()) {
        notifications->markNotificationAsCompleteForIdentifier(kVLNotificationIdentifierTypeOpenConnectToTheInternet);
        notifications->saveAndUpdate();
    }
    // The button hangs on this screen's navigation item, so a strong pointer in its action would
    // keep the screen alive for good.
    std::weak_ptr<VLConnectToViewControlleriPhone> weak =
        std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
    auto done =
        std::make_shared<pf::BarButtonItem>(VLLocalizedString(kConnectToDone), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->dismissModals();
        });
    // The router knows its screens by the right button's tag: the Done button keeps it.
    if (const auto& previous = navigationItem()->rightBarButtonItem()) done->setTag(previous->tag());
    navigationItem()->setRightBarButtonItem(done);
}

void VLConnectToViewControlleriPhone::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    // From here on, pings and refresh requests no longer scan; they leave a note for the next
    // appearance.
    isVisible_ = false;
}

// Stacks the upper views from the top, each starting where the one above ends. With the diagram at
// y = 0, height h, and a switch row 60 high, the row goes to h and the label to h + 60. Without a
// switch row the label follows the diagram directly.
void VLConnectToViewControlleriPhone::layoutForAppearance() {
    auto diagram = connectivityView();
    if (!diagram) return;
    pf::Rect frame = diagram->frame();
    frame.size.height = VLSettingsOnTablet() ? kTabletDiagramHeight : kPhoneDiagramHeight;
    diagram->setFrame(frame);
    diagram->setThemeStyle(kConnectToDiagramTheme);
    diagram->applyCurrentThemeStyle();
    diagram->updateImages();
    double below = frame.origin.y + frame.size.height;
    if (auto switchView = enableNetworkConnectionView()) {
        pf::Rect f = switchView->frame();
        f.origin.y = below;
        switchView->setFrame(f);
        below = f.origin.y + f.size.height;
    }
    if (auto label = noNetworkConnectionEnabledLabel()) {
        pf::Rect f = label->frame();
        f.origin.y = below;
        label->setFrame(f);
    }
}

// MARK: - Display

void VLConnectToViewControlleriPhone::handleDataDisplay() {
    if (!isViewLoaded()) return;
    // Two facts choose among three displays. Service down: the hint to open the Wi-Fi settings.
    // Service up and switch off: the explanation of the switch. Service up and switch on: the
    // list.
    const bool up = VLSettingsServiceUp();
    const bool on = isNetworkListRetrievalEnabled();
    if (auto diagram = connectivityView()) diagram->updateConnectivityState();
    if (auto switchView = enableNetworkConnectionView()) {
        switchView->localizeStrings();
        // Set from the stored setting without animation, as this is a repaint and not a user's
        // action.
        if (auto toggle = switchView->enableSwitch()) toggle->setOn(on, false);
        switchView->setHidden(!up);
    }
    if (auto label = noDeviceConnectionLabel()) {
        label->setText(VLLocalizedString(kConnectToGoToSettings));
        label->setHidden(up);
    }
    if (auto label = noNetworkConnectionEnabledLabel()) {
        const std::string ssid = connectToDeviceSSID();
        // The name goes in twice, once per placeholder.
        label->setText(pf::format(VLLocalizedString(kConnectToEnableDiscovery), ssid, ssid));
        label->setHidden(!(up && !on));
    }
    auto table = tableView();
    if (table) table->setHidden(!(up && on));
    // Each call ends the waiting state, whoever started it. Code that wants the overlay to stay up
    // must show it after this method or return before reaching it.
    if (auto overlay = activityOverlay()) overlay->hideActivityOverlay();
    cancelOverlayTimeOut();
    // Comes after the overlay is hidden, because numberOfRowsInSection() answers 0 while it shows
    // and the list would stay empty.
    if (table && !table->isHidden()) table->reloadData();
}

long VLConnectToViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLConnectToViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    // Empties the list behind the overlay for the length of a scan, so that no old row can be
    // tapped.
    if (auto overlay = activityOverlay(); overlay && overlay->superview() && !overlay->isHidden()) return 0;
    const long count = static_cast<long>(networks_.size());
    // The firmware check adds one row after the networks. Three networks give four rows, the last
    // for a hidden network; no networks give one row, which offers a retry. Where the check fails,
    // the counts are 3 and 0.
    return count + (connectToManager()->firmwareIsEqualOrGreaterThanQiullon() ? 1 : 0);
}

std::shared_ptr<pf::View> VLConnectToViewControlleriPhone::viewForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                                  long) {
    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Default, kVLGenericHeaderIdentifier);
    header->textLabel()->setText(VLLocalizedString(kSectionHeader));
    header->setBackgroundColor(pf::Color::clearColor());
    header->contentView()->setBackgroundColor(pf::Color::colorWithRed(238 / 255.0, 238 / 255.0, 244 / 255.0, 1));
    return header;
}

std::shared_ptr<pf::TableViewCell> VLConnectToViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLNetworkTableViewCelliPhone>(
        table->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = VLNetworkTableViewCelliPhone::initWithStyle(pf::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->textLabel()->setFont(defaultCellTextFont());
    cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    cell->setSelectedBackgroundView(selectedBackgroundView());
    // A recycled cell still carries the marks of its last row. The two text rows return early, so
    // the reset has to come before them.
    cell->setIsDefaultNetwork(false);
    cell->setIsSecureNetwork(false);
    cell->setSignalStrength(0);
    cell->setIsTryingToConnect(false);
    cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
    const long row = indexPath.row;
    const long count = static_cast<long>(networks_.size());
    // With an empty list the one extra row means retry, so this test has to come before the one
    // for the hidden-network row.
    if (networks_.empty()) {
        cell->textLabel()->setText(VLLocalizedString(kRetryRowText));
        cell->textLabel()->setTextColor(pf::Color::darkGrayColor());
        return cell;
    }
    // The row after the last network: with three networks, rows 0 to 2 are networks and row 3
    // leads to the hidden-network screen.
    if (row >= count) {
        cell->textLabel()->setText(VLLocalizedString(kOtherRowText));
        cell->textLabel()->setTextColor(pf::Color::darkGrayColor());
        cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    const auto& network = networks_[static_cast<std::size_t>(row)];
    const auto manager = connectToManager();
    // The name is checked first because two empty optionals compare equal: a network without a
    // name would otherwise look joined whenever nothing is connected.
    const bool joined = network->ssid && manager->connectedNetwork() == network->ssid;
    cell->textLabel()->setText(network->ssid.value_or(""));
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setTextColor(joined ? halvornBlueColor() : pf::Color::darkGrayColor());
    cell->setIsDefaultNetwork(joined);
    cell->setIsSecureNetwork(network->isSecureNetwork());
    cell->setSignalStrength(network->rssi);
    // The same check keeps a nameless network from appearing to connect while no join is under
    // way.
    cell->setIsTryingToConnect(network->ssid && manager->joinNetworkName() == network->ssid);
    return cell;
}

void VLConnectToViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                              const pf::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    table->flashScrollIndicators();
    // The tests follow the order of cellForRowAtIndexPath(), so that a tap does what the row's
    // text says: retry on an empty list, then the extra row, then a network.
    if (networks_.empty()) {
        retrieveNetworkList();
        return;
    }
    if (indexPath.row >= static_cast<long>(networks_.size())) {
        displayHiddenNetworkConnectionScreen();
        return;
    }
    showNetworkDetailsForNetwork(networks_[static_cast<std::size_t>(indexPath.row)]);
}

// MARK: - Scanning

void VLConnectToViewControlleriPhone::retrieveData() {
    // The one gate between the switch and the radio: while the switch is off, a refresh request
    // does nothing and no overlay appears.
    if (isNetworkListRetrievalEnabled()) retrieveNetworkList();
}

// First step of a refresh. The method returns at once; the work goes on in
// getWIFINetworksFinishedNotification() or, if no reply comes, in overlayTimedOut().
void VLConnectToViewControlleriPhone::retrieveNetworkList() {
    if (auto overlay = activityOverlay())
        overlay->showActivityOverlayInView(view(), VLLocalizedString(kConnectToSearching));
    // Reloaded after the overlay is up, which is what makes the row count drop to 0.
    if (auto table = tableView()) table->reloadData();
    isUpdatingAvailableNetworks_ = true;
    auto center = pf::NotificationCenter::defaultCenter();
    // Removing first leaves exactly one observer, even when a scan starts while another is still
    // unanswered.
    center->removeObserver(this, VLScanWIFINetworksFinishedNotification);
    center->addObserver(std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this()),
                        &VLConnectToViewControlleriPhone::getWIFINetworksFinishedNotification,
                        VLScanWIFINetworksFinishedNotification);
    // Armed before the request, so that a reply arriving during the call finds a timeout to
    // restart or cancel.
    startOverlayTimeOut();
    VLNetManager::sharedInstance()->getWIFINetworks(nullptr);
}

// Second step of a refresh, also used after the change to access-point mode. It restarts the
// timeout, so the query gets its full wait however long the scan took.
void VLConnectToViewControlleriPhone::retrieveConnectedNetwork() {
    startOverlayTimeOut();
    VLNetManager::sharedInstance()->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(true);
}

void VLConnectToViewControlleriPhone::getWIFINetworksFinishedNotification(const pf::Notification& notification) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLScanWIFINetworksFinishedNotification);
    isUpdatingAvailableNetworks_ = false;
    // Empty user info means the scan failed. The earlier list stays, and shouldRefreshFromScratch_
    // is left as it was.
    if (notification.userInfo().empty()) {
        handleDataDisplay();
        return;
    }
    shouldRefreshFromScratch_ = false;
    networks_ = VLNetworkItem::arrayOfNetworkItemsFromResponse(VLNetworkRepliesNetworks(notification.userInfo()));
    // The new list is not shown yet: the reply to this query hides the overlay and reloads, so the
    // joined network is marked from the start.
    retrieveConnectedNetwork();
}

// Second reply of a refresh. It stores the joined network and either ends the wait or, if the name
// differs from the stored one, has the list fetched again.
void VLConnectToViewControlleriPhone::getConnectedNetworkFinishedNotification(const pf::Notification& notification) {
    if (!notification.userInfo().empty()) {
        const std::optional<std::string> name = VLNetworkRepliesConnectedNetwork(notification.userInfo());
        const auto manager = connectToManager();
        std::optional<std::string> stored = manager->connectedNetwork();
        // An empty stored name and no name mean the same here. Without this step, "" against no
        // name would count as a change and cost a needless scan.
        if (stored && stored->empty()) stored.reset();
        if (name != stored) {
            // The joined network changed: the list is fetched anew, once. The
            // request layer's own access-point check, which cancels a running
            // scan, goes out first.
            isUpdatingAvailableNetworks_ = true;
            std::weak_ptr<VLConnectToViewControlleriPhone> weak =
                std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
            // Queued for a later turn of the main queue, and held weakly because the screen may be
            // closed before then.
            pf::DispatchQueue::main().async([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->isUpdatingAvailableNetworks_ = false;
                self->retrieveData();
                // retrieveData() sets the flag again if it started a scan. If the switch is off
                // nothing was started, so the display has to be restored here.
                if (!self->isUpdatingAvailableNetworks_) self->handleDataDisplay();
            });
        }
        // Stored before the queued block runs, which is what stops the loop. Stored "A" and reply
        // "B" lead to one more scan; its reply is again "B", equal to the stored name, and the
        // list is shown.
        manager->setConnectedNetwork(name);
    }
    // A scan is running or about to start, so the overlay stays and that scan's own replies finish
    // the job.
    if (isUpdatingAvailableNetworks_) return;
    if (auto overlay = activityOverlay()) overlay->hideActivityOverlay();
    handleDataDisplay();
}

void VLConnectToViewControlleriPhone::startOverlayTimeOut() {
    // A new wait replaces the old one, so a timeout from an earlier step cannot cut a later one
    // short.
    cancelOverlayTimeOut();
    std::weak_ptr<VLConnectToViewControlleriPhone> weak =
        std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
    pf::RunLoop::main().after(kOverlayTimeOut, this, kConnectToTimeOutSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) self->overlayTimedOut();
    });
}

void VLConnectToViewControlleriPhone::cancelOverlayTimeOut() {
    // Names the selector, so other blocks scheduled for this object, such as the one in
    // observeValueForKeyPath(), are left in place.
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kConnectToTimeOutSelector, pf::Value());
}

// networks_ is not touched, so the list from before the scan comes back, or the retry row if there
// was none.
void VLConnectToViewControlleriPhone::overlayTimedOut() {
    // The manager refused without a reply, or none came: nothing is waited for any more.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLScanWIFINetworksFinishedNotification);
    isUpdatingAvailableNetworks_ = false;
    handleDataDisplay();
}

// MARK: - The switch and access-point mode

std::optional<bool> VLConnectToViewControlleriPhone::didChangeValue(bool on, VLMessageSwitchView& sender) {
    // Compared by address, so a report from another switch view is ignored.
    if (&sender == enableNetworkConnectionView().get()) enableNetworkListDetection(on);
    return std::nullopt;
}

void VLConnectToViewControlleriPhone::enableNetworkListDetection(bool on) {
    // Comes first, because retrieveData() and handleDataDisplay() below both read this setting.
    setNetworkListRetrievalEnabled(on);
    if (auto diagram = connectivityView()) {
        diagram->updateConnectivityState();
        diagram->setConnectivityViewType(kConnectToDiagramTypeChanging);
        diagram->startAnimatingConnectivityDots(diagram->connectionAnimationDotsRight());
    }
    if (on) {
        retrieveData();
        return;
    }
    // Cleared before the repaint, so that switching on again does not begin with networks from an
    // earlier scan.
    networks_.clear();
    handleDataDisplay();
    switchToAccessPointMode();
}

void VLConnectToViewControlleriPhone::switchToAccessPointMode() {
    const auto manager = connectToManager();
    const auto device = manager->storedCurrentDevice();
    auto diagram = connectivityView();
    // With access-point mode already on, or no stored device to address, no request is sent and
    // the diagram goes straight to its end state.
    if (manager->isAPMode() || !device) {
        if (diagram) {
            diagram->setConnectivityViewType(kConnectToDiagramTypeAccessPoint);
            diagram->updateImages();
        }
        return;
    }
    VLNetManager::sharedInstance()->swithNetworkToAccessPointMode(device);
    // Set as soon as the request is out, without waiting for the reply. A second call in the
    // meantime takes the early return above and sends nothing.
    manager->setIsAPMode(true);
    if (diagram) {
        diagram->updateConnectivityState();
        diagram->setConnectivityViewType(kConnectToDiagramTypeChanging);
        diagram->startAnimatingConnectivityDots(diagram->connectionAnimationDotsRight());
    }
}

void VLConnectToViewControlleriPhone::switchToAccessPointFinishedNotification(const pf::Notification&) {
    if (auto app = VLAppDelegateProvider::current()) app->stopAnimatingWiFiButtonToState(0);
    // The notification's content is not examined; the device is asked which network it is on now,
    // and that reply updates the screen.
    retrieveConnectedNetwork();
}

// MARK: - Pings, joins and the other screens

void VLConnectToViewControlleriPhone::pingFinishedNotification(const pf::Notification& notification) {
    const pf::Value& result = notification.userInfo()[kVLNetManPingResultKey];
    // The type is checked before the value is read, so a missing or non-string result counts as a
    // bad ping.
    const bool good = result.isString() && result.stringValue() == kVLNetManPingOK;
    // A bad ping alone does not stop the refresh. It ends in a plain repaint only when the
    // manager, too, reports the service as down.
    if (!good && connectToManager()->serviceOK() == 0) {
        handleDataDisplay();
        return;
    }
    // A scan only as the switch allows, and only while the list is seen.
    if (isVisible_)
        retrieveData();
    else
        shouldRefreshFromScratch_ = true;
}

// The screen may have been presented itself or inside a navigation controller, in which case the
// presenter is found on that controller.
bool VLConnectToViewControlleriPhone::isPresentedModally() const {
    if (presentingViewController()) return true;
    const auto navigation = navigationController();
    return navigation && navigation->presentingViewController();
}

void VLConnectToViewControlleriPhone::joinWIFINetworkFinishedNotification(const pf::Notification& notification) {
    // Empty user info means the join failed: the repaint brings the list back, and monitoring is
    // not started.
    if (notification.userInfo().empty()) {
        handleDataDisplay();
        return;
    }
    // On a phone a modal screen closes first, and the join is watched once it has gone. On a
    // tablet, or when the screen was pushed, it stays open and monitoring starts at once.
    if (isPresentedModally() && !VLSettingsOnTablet()) {
        const auto navigation = navigationController();
        std::shared_ptr<pf::ViewController> presented =
            navigation ? std::static_pointer_cast<pf::ViewController>(navigation)
                       : std::static_pointer_cast<pf::ViewController>(shared_from_this());
        if (auto presenter = presented->presentingViewController()) {
            // The completion captures nothing and asks for the shared manager itself, because this
            // screen may already be destroyed when it runs.
            presenter->dismissViewControllerAnimated(
                true, [] { VLPelloranConnectionManager::sharedInstance()->startJoinNetworkMonitoring(); });
            return;
        }
    }
    connectToManager()->startJoinNetworkMonitoring();
}

void VLConnectToViewControlleriPhone::connectionsRequireRefresh() {
    // While another screen covers this one the request is only noted, and viewWillAppear() scans
    // on the way back.
    if (isVisible_)
        retrieveData();
    else
        shouldRefreshFromScratch_ = true;
}

void VLConnectToViewControlleriPhone::displayHiddenNetworkConnectionScreen() {
    auto screen =
        VLTableViewControlleriPhone::initWithStyle<VLOtherNetworkTableViewController>(pf::TableViewStyle::Grouped);
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void VLConnectToViewControlleriPhone::showNetworkDetailsForNetwork(const std::shared_ptr<VLNetworkItem>& network) {
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLNetworkDetailsViewController>(pf::TableViewStyle::Plain);
    // The name check has the same reason as in the list: no name on either side must not count as
    // connected.
    screen->setNetworkConnected(network && network->ssid && connectToManager()->connectedNetwork() == network->ssid);
    screen->setSelectedNetwork(network);
    // Lets the details screen reach this one when the connections need a refresh. It is set before
    // the push, so the screen is complete when it appears.
    screen->setConnectionsDelegate(std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this()));
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void VLConnectToViewControlleriPhone::presentGSLesson() {
    const auto app = VLAppDelegateProvider::current();
    if (!app) return;
    // Both a missing screen and one of another type give null, and then nothing is presented.
    if (const auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(app->gettingStartedViewController()))
        screen->presentGSLesson();
}

// Action of the Done button. It closes without animation, because during the getting-started flow
// the lesson is presented straight afterwards.
void VLConnectToViewControlleriPhone::dismissModals() {
    const auto navigation = navigationController();
    std::shared_ptr<pf::ViewController> presented =
        navigation ? std::static_pointer_cast<pf::ViewController>(navigation)
                   : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController())
        presenter->dismissViewControllerAnimated(false, nullptr);
    const auto app = VLAppDelegateProvider::current();
    if (!app) return;
    if (const auto screen = std::dynamic_pointer_cast<VLGettingStartedScreen>(app->gettingStartedViewController()))
        if (screen->isDuringGettingStartedFlow()) screen->presentGSLesson();
}

void VLConnectToViewControlleriPhone::onDismiss(const pf::Notification&) {
    // A screen that was pushed and not presented stays where it is when the app goes inactive.
    if (!isPresentedModally()) return;
    const auto navigation = navigationController();
    std::shared_ptr<pf::ViewController> presented =
        navigation ? std::static_pointer_cast<pf::ViewController>(navigation)
                   : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController()) presenter->dismissViewControllerAnimated(true, nullptr);
    // Unlike dismissModals(), this does not ask whether the getting-started flow is running.
    presentGSLesson();
}

void VLConnectToViewControlleriPhone::languageChanged(const pf::Notification&) {
    // The title is set separately because handleDataDisplay() renews the labels, the switch row
    // and the list but not the title.
    setTitle(VLLocalizedString(kTitle));
    handleDataDisplay();
}

void VLConnectToViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                             const pf::Dictionary&, void*) {
    if (keyPath != kVLServiceOK) return;
    std::weak_ptr<VLConnectToViewControlleriPhone> weak =
        std::static_pointer_cast<VLConnectToViewControlleriPhone>(shared_from_this());
    // A delay of 0 moves the repaint to a later pass of the run loop, so the views are not rebuilt
    // inside the call that changed the value. The weak pointer covers a screen destroyed in
    // between.
    pf::RunLoop::main().after(0, this, [weak] {
        if (auto self = weak.lock()) self->handleDataDisplay();
    });
}
