/*
 * Shows the no-connection message and closes in one of two ways: on the button, or when a
 * notification reports the connection back. Both paths tell the weakly held delegate which of the
 * two happened, then dismiss the screen. The observer is set up by create() and not by a
 * constructor, so a screen made any other way would not close by itself.
 */
#include "extensions/share/VLENoWifiViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace {
constexpr char kNoWifiOkTitle[] = "Ok";
}  // namespace

std::shared_ptr<VLENoWifiViewController> VLENoWifiViewController::create() {
    auto screen = std::make_shared<VLENoWifiViewController>();
    // A weak pointer can be taken only once a shared owner exists, hence after make_shared. A
    // strong one in the block would let the observer keep the screen alive.
    const std::weak_ptr<VLENoWifiViewController> weak = screen;
    screen->reachabilityObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLExtensionNetworkReachabilityChangedNotification, nullptr, [weak](const pf::Notification& notification) {
            if (const auto self = weak.lock()) self->reachabilityChanged(notification);
        });
    return screen;
}

void VLENoWifiViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<pf::View>(pf::Rect(0, 0, screen.width, screen.height));
    connectDeviceLabel = std::make_shared<pf::Label>(pf::Rect(20, 100, screen.width - 40, 30));
    deviceNotConnectedLabel = std::make_shared<pf::Label>(pf::Rect(20, 140, screen.width - 40, 80));
    cancelButton = pf::Button::buttonWithType(pf::ButtonType::System);
    cancelButton->setFrame(pf::Rect(20, 240, screen.width - 40, 44));
    root->addSubview(connectDeviceLabel);
    root->addSubview(deviceNotConnectedLabel);
    root->addSubview(cancelButton);
    cancelButton->addTarget([this] { onCancel(); }, pf::kControlEventTouchUpInside);
    setView(root);
}

void VLENoWifiViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    setupLocalization();
}

void VLENoWifiViewController::setupLocalization() {
    cancelButton->setTitle(VLLocalizedString(kNoWifiOkTitle));
    connectDeviceLabel->setText(VLLocalizedString(kVLShareExtensionNoInternetConnectionTitle));
    deviceNotConnectedLabel->setText(VLLocalizedString(kVLShareExtensionYourDeviceIsNotConnectedFormat));
}

void VLENoWifiViewController::reachabilityChanged(const pf::Notification& notification) {
    const pf::Value* status = notification.userInfo().find(kVLExtensionInternetStatusKey);
    // A missing status, one that is not a bool, and false all leave the screen open.
    if (!status || !status->isBool() || !status->boolValue()) return;
    const std::weak_ptr<VLENoWifiViewController> weak =
        std::static_pointer_cast<VLENoWifiViewController>(shared_from_this());
    // The dismissal is interface work, so it is queued to the main queue whatever thread posted
    // the notification. The screen may be gone when the block runs; the weak pointer then makes it
    // do nothing.
    pf::DispatchQueue::main().async([weak] {
        const auto self = weak.lock();
        if (!self) return;
        if (const auto target = self->delegate.lock()) target->didChangeReachabilityStatusInNoWifiViewController();
        self->dismissViewControllerAnimated(true);
    });
}

void VLENoWifiViewController::onCancel() {
    if (const auto target = delegate.lock()) target->didDismissedNoWifiViewController();
    dismissViewControllerAnimated(true);
}
