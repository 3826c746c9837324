/*
 * Builds and fills a screen that asks for a firmware update before cloud services can go on. The
 * view is built in code first, then its texts are set according to a stored flag that tells
 * whether the firmware binary is already uploaded. If it is, the button offers the installation;
 * if not, the button is collapsed and a plain request remains. A press restarts the device, closes
 * what is presented and leads to the Wi-Fi connections.
 */
#include "app/settings/VLSettingsUpdateFWForCloudServicesViewController.h"

#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr char kUpdateFWShortDescription[] =
    "In order to continue using Cloud Services and synchronize your content, please update your storage device "
    "firmware.";
// Shown only when the update is ready; %@ takes the SSID of the current device, or an empty string
// without one.
constexpr char kUpdateFWReadyDescription[] =
    "In order to continue using Cloud Services and synchronize your content, please update your storage device "
    "firmware. The update for %@ is ready to install. During installation, the device will be restarted and you "
    "will be disconnected.";

}  // namespace

void VLSettingsUpdateFWForCloudServicesViewController::loadView() {
    // Laid out for a 320-point width with margins of 20 and gaps of 10: the title ends at 20 + 44
    // = 64, the description runs from 74 to 234, and the button starts at 244.
    auto root = std::make_shared<pf::View>(pf::Rect{0, 0, 320, 480});
    auto title = pf::Label::create(pf::Rect{20, 20, 280, 44});
    title->setNumberOfLines(0);
    auto description = pf::Label::create(pf::Rect{20, 74, 280, 160});
    description->setNumberOfLines(0);
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    button->setFrame(pf::Rect{20, 244, 280, kButtonHeight});
    heightConstraint_ = pf::LayoutConstraint::create(kButtonHeight, button);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const auto& part : {std::static_pointer_cast<pf::View>(title), std::static_pointer_cast<pf::View>(description),
                             std::static_pointer_cast<pf::View>(button)})
        root->addSubview(part);
    titleLabel_ = title;
    descriptionLabel_ = description;
    restartDeviceButton_ = button;
    restartButtonHeightConstraint_ = heightConstraint_;
    // The button keeps this handler and the screen keeps the button's view, so a strong pointer
    // here would form a cycle and the screen would never be freed. shared_from_this needs the
    // screen to be owned by a shared_ptr already.
    std::weak_ptr<VLSettingsUpdateFWForCloudServicesViewController> weak =
        std::static_pointer_cast<VLSettingsUpdateFWForCloudServicesViewController>(shared_from_this());
    button->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->didPressRestartButton();
        },
        pf::kControlEventTouchUpInside);
    setView(root);
}

void VLSettingsUpdateFWForCloudServicesViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    // Must come after the view is loaded, as it writes to the labels, button and constraint that
    // loadView stores.
    setupViews();
}

void VLSettingsUpdateFWForCloudServicesViewController::setupViews() {
    setTitle(VLLocalizedString("Cloud Storage"));
    if (auto title = titleLabel()) title->setText(VLLocalizedString("Please update your storage device firmware"));
    auto description = descriptionLabel();
    if (pf::UserDefaults::standardUserDefaults()->boolForKey(kVLIsFWBinaryUploadedKey)) {
        if (auto button = restartDeviceButton())
            button->setTitle(VLLocalizedString("Install Update"), pf::kControlStateNormal);
        const auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
        const std::string ssid = device && device->ssid ? *device->ssid : std::string();
        if (description) description->setText(localizedStringWithFormat(kUpdateFWReadyDescription, {pf::Value(ssid)}));
    } else {
        // With nothing to install yet, a height of 0 takes the button out of sight; its title is
        // not set in this branch.
        if (auto constraint = restartButtonHeightConstraint()) constraint->setConstant(0);
        if (description) description->setText(VLLocalizedString(kUpdateFWShortDescription));
    }
}

void VLSettingsUpdateFWForCloudServicesViewController::didPressRestartButton() {
    // The restart is requested first, so it goes out even when no root screen is found below and
    // the method returns early.
    VLPelloranConnectionManager::sharedInstance()->restartPelloran();
    auto delegate = VLAppDelegateProvider::current();
    auto root = delegate ? delegate->currentViewController() : nullptr;
    if (!root) return;
    std::weak_ptr<pf::ViewController> weakRoot = root;
    // The connections screen is opened from the completion, once the dismissal is over, because
    // the root cannot present reliably while it is still dismissing. The weak pointer skips this
    // step if the root has gone by then.
    root->dismissViewControllerAnimated(true, [weakRoot] {
        if (auto screen = weakRoot.lock()) displayWifiConnections(screen, pf::ObjectPtr());
    });
}
