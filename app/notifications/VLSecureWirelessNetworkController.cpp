#include "app/notifications/VLSecureWirelessNetworkController.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr unsigned long kWifiStatusWPA = 2;
// Settings dialog types: a new password for a WPA network, or for an open one.
constexpr long kDialogNewWPAPassword = 6;
constexpr long kDialogSetPasswordOnOpenNetwork = 7;

}  // namespace

void VLSecureWirelessNetworkController::loadView() {
    auto root = std::make_shared<pf::View>(pf::Rect{0, 0, 320, 480});
    auto title = pf::Label::create(pf::Rect{20, 200, 280, 30});
    title->setNumberOfLines(0);
    auto description = pf::Label::create(pf::Rect{20, 235, 280, 80});
    description->setNumberOfLines(0);
    auto secure = pf::Button::buttonWithType(pf::ButtonType::Custom);
    secure->setFrame(pf::Rect{20, 330, 280, 40});
    auto notNow = pf::Button::buttonWithType(pf::ButtonType::Custom);
    notNow->setFrame(pf::Rect{20, 380, 280, 40});
    if (auto label = notNow->titleLabel()) {
        label->setNumberOfLines(1);
        label->setAdjustsFontSizeToFitWidth(true);
    }
    for (const auto& part : {std::static_pointer_cast<pf::View>(title), std::static_pointer_cast<pf::View>(description),
                             std::static_pointer_cast<pf::View>(secure), std::static_pointer_cast<pf::View>(notNow)})
        root->addSubview(part);
    std::weak_ptr<VLSecureWirelessNetworkController> weak = self<VLSecureWirelessNetworkController>();
    secure->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->secureWIrelessNetwokAction(pf::ObjectPtr());
        },
        pf::kControlEventTouchUpInside);
    notNow->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->notNowAction(pf::ObjectPtr());
        },
        pf::kControlEventTouchUpInside);
    title_ = title;
    description_ = description;
    secure_ = secure;
    notNow_ = notNow;
    setView(root);
}

void VLSecureWirelessNetworkController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    updateStringsForLocalisation();
}

void VLSecureWirelessNetworkController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

unsigned long VLSecureWirelessNetworkController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLSecureWirelessNetworkController::updateStringsForLocalisation() {
    const std::string ssid = gettingStartedNeighbours()->currentDeviceSSID();
    if (auto title = labelSecureDeviceTitle())
        title->setText(ssid.empty() ? VLLocalizedString("Secure Your Device")
                                    : localizedStringWithFormat("Secure Your %@", {pf::Value(ssid)}));
    if (auto description = labelSecureDeviceDescription())
        description->setText(
            VLLocalizedString("Set a password to secure your wireless device. If no password is set, "
                              "anyone can access your device."));
    if (auto secure = buttonSecure()) secure->setTitle(VLLocalizedString("Set Password"), pf::kControlStateNormal);
    if (auto notNow = buttonNotNow()) notNow->setTitle(VLLocalizedString("Not now"), pf::kControlStateNormal);
}

void VLSecureWirelessNetworkController::secureWIrelessNetwokAction(const pf::ObjectPtr&) {
    const long type = gettingStartedNeighbours()->pelloranWifiStatus() == kWifiStatusWPA
                          ? kDialogNewWPAPassword
                          : kDialogSetPasswordOnOpenNetwork;
    auto dialog = VLSettingsDialogTableViewControlleriPhone::initWithDialogType(type);
    dialog->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    dialog->setPresentedByUnprotectedWiFiDialogSetPassword(true);
    auto nav = navigationController();
    if (!nav) return;
    nav->pushViewController(dialog, true);
    nav->setNavigationBarHidden(false);
}

void VLSecureWirelessNetworkController::notNowAction(const pf::ObjectPtr&) {
    dismissViewControllerAnimated(true);
}
