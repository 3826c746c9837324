/*
 * Lets the user pick a device, on top of the shared device choice table, which supplies the lists,
 * the labels and the observing. loadView and viewDidLoad build and fill the table; after that,
 * discovery's news arrives in discoveryUpdated, which may drop the manager's current device and
 * present the no-devices screen. That screen answers through the delegate methods, and the sign-in
 * flow comes back through the unwind methods, which rebuild the online list. Observing ends when
 * the screen disappears and is started again when it appears.
 */
#include "extensions/share/VLEShExtDeviceViewController.h"

#include <algorithm>

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr double kShExtDeviceCaptionHeight = 30;

/// The caption with its spinner at the top inset, the table below them.
class VLEShExtDeviceRootView : public pf::View {
public:
    using pf::View::View;
    // The table fills the whole view, and its content inset keeps the first row clear of the
    // caption. At a width of 320 the caption spans 15 to 275 and the spinner 280 to 310. The views
    // are assigned after the root is made, so each may still be null here.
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
    // A device without a serial matches nothing, so two such devices are not taken for the same
    // one.
    if (!a || !b) return false;
    const auto serial = a->zrvDeviceSerial();
    return serial && serial == b->zrvDeviceSerial();
}

bool shExtIsLanDevice(const VLEZRVDevicePtr& device) {
    return device && (device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWireless ||
                      device->zrvDeviceNetworkType() == kVLEZRVDeviceNetworkTypeWired);
}

}  // namespace

VLEShExtDeviceViewController::VLEShExtDeviceViewController() : VLEDeviceChoiceTable(Match::Serial) {}

VLEShExtDeviceViewController::~VLEShExtDeviceViewController() = default;

// Needs a shared owner to exist already, so it cannot be used from the constructor.
std::shared_ptr<VLEShExtDeviceViewController> VLEShExtDeviceViewController::self() {
    return std::static_pointer_cast<VLEShExtDeviceViewController>(shared_from_this());
}

void VLEShExtDeviceViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLEShExtDeviceRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // Comes before the three assignments below, which hand the table, caption and spinner to the
    // root for its layout.
    loadDeviceChoiceViews(self(), *root);
    root->caption = onlineSectionLabel;
    root->spinner = onlineSectionActivityIndicator;
    root->table = deviceListTableView;
    setView(root);
}

void VLEShExtDeviceViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    setUpDeviceChoice();
    // 64 for the top inset plus 30 for the caption gives 94. The offset of -94 matches the inset,
    // so the list opens with its first row just below the caption and not under it.
    const double top = kVLEShExtDeviceTableTopInset + kShExtDeviceCaptionHeight;
    deviceListTableView->setContentInset(pf::EdgeInsets{top, 0, 0, 0});
    deviceListTableView->setContentOffset(pf::Point{0, -top});
    setupLocalization();
    observeDiscovery(true);
    // The spinner tells that the search is still going on, so it stays off when local devices are
    // already known.
    if (discoveryManager->filteredZRVDevices().empty()) onlineSectionActivityIndicator->startAnimating();
    reloadSection(kVLEDeviceChoiceRememberedSection);
}

void VLEShExtDeviceViewController::setupLocalization() {
    setTitle(VLLocalizedString(kVLShareExtensionSelectDeviceTitle));
    setUpDeviceChoiceCaption();
}

void VLEShExtDeviceViewController::discoveryUpdated() {
    // Further news can arrive while the no-devices screen is up; without this check it would be
    // presented a second time.
    if (std::dynamic_pointer_cast<VLENoDevicesViewController>(presentedViewController())) return;
    if (!discoveryManager || !discoveryManager->filteredZRVDevices().empty()) return;
    // No device on the local network: a local choice is gone, a relay or
    // pass-through one stays, and the no-devices screen shows only when
    // nothing at all can be reached.
    if (deviceManager && shExtIsLanDevice(deviceManager->currentDevice())) deviceManager->setCurrentDevice(nullptr);
    // This list is wider than the local one tested above. If it still holds a relay device, the
    // user has something to choose and the method ends here, with a wired or wireless choice
    // already cleared.
    if (!getFilteredDevices().empty()) return;
    // A choice still set at this point is not a local one, and it goes too, since nothing is left
    // to reach it by.
    if (deviceManager && deviceManager->currentDevice()) deviceManager->setCurrentDevice(nullptr);
    performSegueWithIdentifier(kVLShareExtensionSegueIdentifierNoDevices, shared_from_this());
}

void VLEShExtDeviceViewController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    // viewWillDisappear stopped the observing, so returning from a pushed screen such as the
    // sign-in has to start it again.
    observeDiscovery(true);
    observeDeviceLists(*this);
}

void VLEShExtDeviceViewController::viewWillDisappear(bool animated) {
    VLEBaseViewController::viewWillDisappear(animated);
    stopObservingDeviceChoice();
}

pf::Value VLEShExtDeviceViewController::valueForKey(const std::string& key) const {
    if (auto value = deviceChoiceValueForKey(key)) return *value;
    return VLEBaseViewController::valueForKey(key);
}

void VLEShExtDeviceViewController::refreshRememberedDevices() {
    const auto& online = deviceList();
    // Works in place and can only shorten the list. With serials A and B remembered and B online,
    // A is left; a remembered device without a serial stays as well.
    std::erase_if(rememberedDevicesArray_, [&](const VLEZRVDevicePtr& remembered) {
        return std::any_of(online.begin(), online.end(),
                           [&](const VLEZRVDevicePtr& device) { return shExtSameSerial(remembered, device); });
    });
}

bool VLEShExtDeviceViewController::isCheckedRememberedDevice(const VLEZRVDevicePtr& entry,
                                                             const VLEZRVDevicePtr& checked) const {
    return shExtSameSerial(entry, checked);
}

void VLEShExtDeviceViewController::rememberedDeviceChecked() {
    refreshRememberedDevices();
    const std::weak_ptr<VLEShExtDeviceViewController> weak = self();
    // The list is filtered at once, but the redraw is queued to the main queue and not run inside
    // this call. The screen may be closed before its turn comes, hence the weak pointer.
    pf::DispatchQueue::main().async([weak] {
        if (auto screen = weak.lock(); screen && screen->deviceListTableView) screen->deviceListTableView->reloadData();
    });
}

bool VLEShExtDeviceViewController::shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                 const pf::IndexPath& indexPath) {
    if (indexPath.section != kVLEDeviceChoiceOnlineSection) return true;
    const auto row = static_cast<std::size_t>(indexPath.row);
    const auto& online = deviceList();
    // The bounds test comes first because the row may lie past the devices: with two online, row 2
    // does not highlight. A negative row turns into a huge number in the cast and fails the same
    // test.
    return row < online.size() && online[row] && online[row]->zrvDeviceReachability() == 1;
}

void VLEShExtDeviceViewController::didSelectSignInRow(const std::shared_ptr<pf::TableView>& tableView,
                                                      const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (auto board = storyboard())
        board->triggerSegue(self(), kVLShareExtensionSegueIdentifierGoToLoginFlow,
                            tableView->cellForRowAtIndexPath(indexPath));
}

void VLEShExtDeviceViewController::noDevicesViewControllerDidAskedForRescanOption() {
    // Just the spinner is started here, as the no-devices screen dismisses itself after this call.
    // If later news still finds nothing, discoveryUpdated presents it again.
    onlineSectionActivityIndicator->startAnimating();
}

void VLEShExtDeviceViewController::noDevicesViewControllerDidAskedForCancelOption() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLEShExtDeviceViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                   const pf::ObjectPtr& sender) {
    VLEBaseViewController::prepareForSegue(segue, sender);
    if (segue->identifier() == kVLShareExtensionSegueIdentifierNoDevices) {
        // Set before the screen shows, so that its first tap already finds a delegate. It is held
        // weakly there, so the two screens do not keep each other alive.
        if (auto noDevices = std::dynamic_pointer_cast<VLENoDevicesViewController>(segue->destinationViewController()))
            noDevices->delegate = self();
    } else if (segue->identifier() == kVLShareExtensionSegueIdentifierGoToLoginFlow) {
        // The sign-in screens get this same manager, not one of their own.
        if (auto options =
                std::dynamic_pointer_cast<VLERemoteAccessOptionsController>(segue->destinationViewController()))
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
    // Both the action and the segue's identifier have to match; any other way back leaves the list
    // as it was. The list is asked for anew, so devices that became reachable through the sign-in
    // can appear.
    if (action == kVLEUnwindFromRemoteAccessLoginAction && segue &&
        segue->identifier() == kVLEUnwindRemoteLoginSegueIdentifier)
        setDeviceList(getFilteredDevices());
}
