/*
 * Shows the devices to choose from, as a caption with a spinner above a table, and sends the user
 * on when there are none. Loading builds the views and starts observing discovery; a discovery
 * report that leaves the list empty opens the no-device screen. The observing ends when the screen
 * goes away and is set up anew when it returns. Segues hand the shared device manager to the next
 * screen, and coming back from the remote login rebuilds the device list.
 */
#include "extensions/picker/VLEDeviceViewController.h"

#include <algorithm>

#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

constexpr double kDeviceChoiceCaptionHeight = 30;

/// The caption with its spinner above the table, the table below them at the top constraint's distance.
class VLEDeviceChoiceRootView : public pf::View {
public:
    using pf::View::View;
    // With a width of 320 and a top of 12, the caption spans x 15 to 275, the spinner 280 to 310,
    // and the table starts at y 42 and takes the remaining height. Caption, spinner and table move
    // together with the constraint.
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

// A null device matches nothing, not even another null.
bool deviceChoiceSameAddress(const VLEZRVDevicePtr& a, const VLEZRVDevicePtr& b) {
    return a && b && a->zrvDeviceAddress() == b->zrvDeviceAddress();
}

}  // namespace

VLEDeviceViewController::VLEDeviceViewController() : VLEDeviceChoiceTable(Match::Address) {}

VLEDeviceViewController::~VLEDeviceViewController() = default;

void VLEDeviceViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLEDeviceChoiceRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // This has to come before the root takes its subviews below, because the label, spinner and
    // table it is given are read from this screen's members.
    loadDeviceChoiceViews(std::static_pointer_cast<pf::ViewController>(shared_from_this()), *root);
    topTableConstraint = pf::LayoutConstraint::create(0, root);
    root->caption = onlineSectionLabel;
    root->spinner = onlineSectionActivityIndicator;
    root->table = deviceListTableView;
    // The root shares this constraint object, so an offset set on it later is what the next layout
    // reads.
    root->topConstraint = topTableConstraint;
    setView(root);
}

void VLEDeviceViewController::viewDidLoad() {
    VLECustomLayoutViewController::viewDidLoad();
    setUpDeviceChoice();
    observeDiscovery(false);
    reloadSection(kVLEDeviceChoiceRememberedSection);
}

// Opens the no-device screen only while this screen is the visible one and presents nothing;
// otherwise a further empty report would open it again on top of itself or over another screen.
void VLEDeviceViewController::discoveryUpdated() {
    auto navigation = navigationController();
    if (presentedViewController() || !discoveryManager || !discoveryManager->filteredZRVDevices().empty()) return;
    if (!navigation || navigation->visibleViewController().get() != this) return;
    performSegueWithIdentifier(kVLShareExtensionSegueIdentifierNoDevices, shared_from_this());
}

void VLEDeviceViewController::viewWillAppear(bool animated) {
    VLECustomLayoutViewController::viewWillAppear(animated);
    // Back from the no-device screen the scan it asked for still has to stop the spinner.
    observeDiscovery(false);
    observeDeviceLists(*this);
}

void VLEDeviceViewController::viewWillDisappear(bool animated) {
    VLECustomLayoutViewController::viewWillDisappear(animated);
    // Pairs with viewWillAppear, which starts the observing again on every return.
    stopObservingDeviceChoice();
}

// The device choice's own keys are tried first; the rest, such as "isContentLoaded", fall through
// to the base classes.
pf::Value VLEDeviceViewController::valueForKey(const std::string& key) const {
    if (auto value = deviceChoiceValueForKey(key)) return *value;
    return VLECustomLayoutViewController::valueForKey(key);
}

// The entry matches when its address contains the checked one, so a checked "nas" marks an entry
// "nas:81". An empty checked address is refused first, since an empty string is found in every
// string and would mark all entries that have an address. The checked device must not be null; the
// entry may be.
bool VLEDeviceViewController::isCheckedRememberedDevice(const VLEZRVDevicePtr& entry,
                                                        const VLEZRVDevicePtr& checked) const {
    const auto address = checked->zrvDeviceAddress();
    if (!address || address->empty()) return false;
    const auto own = entry ? entry->zrvDeviceAddress() : std::nullopt;
    return own && own->find(*address) != std::string::npos;
}

void VLEDeviceViewController::rememberedDeviceChecked() {
    deviceListTableView->reloadData();
}

// Drops remembered devices that discovery has found on the local network, so that a device is not
// listed twice: with A, B, C remembered and B found, A and C stay in that order. Without a
// discovery manager the list is left as it is.
void VLEDeviceViewController::refreshRememberedDevices() {
    if (!discoveryManager) return;
    const auto lan = discoveryManager->filteredZRVDevices();
    std::erase_if(rememberedDevicesArray_, [&](const VLEZRVDevicePtr& device) {
        return std::any_of(lan.begin(), lan.end(),
                           [&](const auto& found) { return deviceChoiceSameAddress(device, found); });
    });
}

void VLEDeviceViewController::noZRVViewControllerDidAskForRescanOption() {
    onlineSectionActivityIndicator->startAnimating();
}

// The constraint is made in loadView, so this must not be called before the view is loaded.
void VLEDeviceViewController::adjustLayoutWithTopLayoutGuideOffset(double offset) {
    topTableConstraint->setConstant(offset);
}

void VLEDeviceViewController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                              const pf::ObjectPtr& sender) {
    VLECustomLayoutViewController::prepareForSegue(segue, sender);
    if (segue->identifier() == kVLShareExtensionSegueIdentifierNoDevices) {
        // The cast yields null when the storyboard supplies another class of screen, and the segue
        // then goes on without a delegate or manager being set.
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

// Returning from the no-device screen changes nothing here. The list is rebuilt only when the
// login action arrives through the login's own unwind segue; the same action with another segue,
// or with none, leaves it alone.
void VLEDeviceViewController::performUnwindSegueAction(const std::string& action,
                                                       const std::shared_ptr<pf::StoryboardSegue>& segue) {
    if (action == kVLEUnwindFromRemoteAccessLoginAction && segue &&
        segue->identifier() == kVLEUnwindRemoteLoginSegueIdentifier)
        setDeviceList(getFilteredDevices());
}
