/*
 * Builds the no-devices screen in code and passes its two button taps to a weakly held delegate.
 * loadView has to run before setupLocalization, because it makes the labels and buttons that the
 * latter fills; viewDidLoad keeps that order. A tap tells the delegate first and then closes the
 * screen, which happens even if the delegate is gone.
 */
#include "extensions/share/VLENoDevicesViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/Format.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

void VLENoDevicesViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<pf::View>(pf::Rect(0, 0, screen.width, screen.height));
    // Every row keeps a margin of 20 at both sides: on a screen 320 wide, the labels and buttons
    // are 280 wide.
    connectDeviceTitleLabel = std::make_shared<pf::Label>(pf::Rect(20, 100, screen.width - 40, 30));
    chooseStorageDeviceLabel = std::make_shared<pf::Label>(pf::Rect(20, 140, screen.width - 40, 60));
    wifiNetworkWarningLabel = std::make_shared<pf::Label>(pf::Rect(20, 210, screen.width - 40, 60));
    rescanButton = pf::Button::buttonWithType(pf::ButtonType::System);
    rescanButton->setFrame(pf::Rect(20, 290, screen.width - 40, 44));
    cancelButton = pf::Button::buttonWithType(pf::ButtonType::System);
    cancelButton->setFrame(pf::Rect(20, 344, screen.width - 40, 44));
    // The casts give the braced list one element type; labels and buttons mixed would leave the
    // loop nothing to deduce.
    for (const std::shared_ptr<pf::View>& view :
         {std::static_pointer_cast<pf::View>(connectDeviceTitleLabel),
          std::static_pointer_cast<pf::View>(chooseStorageDeviceLabel),
          std::static_pointer_cast<pf::View>(wifiNetworkWarningLabel), std::static_pointer_cast<pf::View>(rescanButton),
          std::static_pointer_cast<pf::View>(cancelButton)})
        root->addSubview(view);
    rescanButton->addTarget([this] { onRescan(); }, pf::kControlEventTouchUpInside);
    cancelButton->addTarget([this] { onCancel(); }, pf::kControlEventTouchUpInside);
    setView(root);
}

void VLENoDevicesViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    setupLocalization();
}

void VLENoDevicesViewController::setupLocalization() {
    const auto& information = VLEDeviceManager::sharedManager()->ssidInformation();
    // No network record, no SSID entry and an entry that is not a string all end in an empty name,
    // so the texts below are still set. With the SSID "Home", that word goes into the warning and
    // into boldNetworkName_.
    const pf::Value* ssid = information ? information->find(pf::kCNNetworkInfoKeySSID) : nullptr;
    const std::string name = ssid && ssid->isString() ? *ssid->string() : std::string();
    connectDeviceTitleLabel->setText(VLLocalizedString(kVLShareExtensionNoInternetConnectionTitle));
    chooseStorageDeviceLabel->setText(VLLocalizedString(kVLShareExtensionChooseStorageDeviceTitle));
    wifiNetworkWarningLabel->setText(
        pf::format(VLLocalizedString(kVLShareExtensionCheckDeviceNetworkConnectionFormat), name));
    boldNetworkName_ = name;
    rescanButton->setTitle(pf::format(VLLocalizedString(kVLShareExtensionRescanButtonFormat), std::string()));
    cancelButton->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
}

void VLENoDevicesViewController::onRescan() {
    if (const auto target = delegate.lock()) target->noDevicesViewControllerDidAskedForRescanOption();
    dismissViewControllerAnimated(true);
}

void VLENoDevicesViewController::onCancel() {
    if (const auto target = delegate.lock()) target->noDevicesViewControllerDidAskedForCancelOption();
    dismissViewControllerAnimated(true);
}
