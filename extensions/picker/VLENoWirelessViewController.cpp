#include "extensions/picker/VLENoWirelessViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

/// A stand-in screen's root: its labels stacked from the top constraint down.
class VLENoListRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        double y = top ? top->constant() : 0;
        const double width = bounds().width();
        const double column = widthConstraint ? std::min(width, widthConstraint->constant()) : width - 40;
        for (const auto& view : stacked) {
            if (!view) continue;
            view->setFrame(pf::Rect((width - column) / 2, y, column, 60));
            y += 70;
        }
    }
    std::vector<std::shared_ptr<pf::View>> stacked;
    std::shared_ptr<pf::LayoutConstraint> top;
    std::shared_ptr<pf::LayoutConstraint> widthConstraint;
};

std::shared_ptr<VLENoListRootView> noListRoot() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLENoListRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::whiteColor());
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    return root;
}

std::shared_ptr<pf::Label> noListLabel(const std::shared_ptr<VLENoListRootView>& root) {
    auto label = pf::Label::create();
    label->setNumberOfLines(0);
    label->setTextAlignment(pf::TextAlignment::Center);
    root->addSubview(label);
    root->stacked.push_back(label);
    return label;
}

}  // namespace

VLENoWirelessViewController::VLENoWirelessViewController() = default;

// The observer's token ends its registration.
VLENoWirelessViewController::~VLENoWirelessViewController() = default;

void VLENoWirelessViewController::loadView() {
    auto root = noListRoot();
    topConstraint = pf::LayoutConstraint::create(100, root);
    root->top = topConstraint;
    connectToLabel = noListLabel(root);
    connectMessageLabel = noListLabel(root);
    setView(root);
}

void VLENoWirelessViewController::viewDidLoad() {
    VLECustomLayoutViewController::viewDidLoad();
    connectToLabel->setText(VLLocalizedString(kVLShareExtensionNoInternetConnectionTitle));
    connectMessageLabel->setText(VLLocalizedString(kVLShareExtensionYourDeviceIsNotConnectedFormat));
    std::weak_ptr<VLENoWirelessViewController> weak =
        std::static_pointer_cast<VLENoWirelessViewController>(shared_from_this());
    reachabilityObserver = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLExtensionNetworkReachabilityChangedNotification, nullptr, [weak](const pf::Notification& notification) {
            const pf::Value status = notification.userInfo()[kVLExtensionInternetStatusKey];
            if (!status.isNumber() || !status.boolValue()) return;
            // The manager posts on the main thread; from another one the screen goes back there.
            auto leave = [weak] {
                auto me = weak.lock();
                if (!me || !me->reachabilityObserver) return;
                me->reachabilityObserver.reset();
                me->performSegueWithIdentifier(kVLEUnwindFromNoWiFiSegue, me);
            };
            if (pf::Thread::isMainThread())
                leave();
            else
                pf::DispatchQueue::main().async(leave);
        });
}

void VLENoWirelessViewController::adjustLayoutWithTopLayoutGuideOffset(double offset) {
    if (topConstraint->constant() == offset) return;
    topConstraint->setConstant(offset);
    view()->layoutIfNeeded();
}

VLENoZRVViewController::VLENoZRVViewController() = default;

void VLENoZRVViewController::loadView() {
    auto root = noListRoot();
    topConstraint = pf::LayoutConstraint::create(100, root);
    messageLabelWidthConstraint = pf::LayoutConstraint::create(kNarrowMessageWidth, root);
    root->top = topConstraint;
    root->widthConstraint = messageLabelWidthConstraint;
    connectToLabel = noListLabel(root);
    messageLabel = noListLabel(root);
    messageLabel->setFont(pf::Font::systemFontOfSize(16));
    rescanButton = pf::Button::buttonWithType(pf::ButtonType::System);
    std::weak_ptr<VLENoZRVViewController> weak = std::static_pointer_cast<VLENoZRVViewController>(shared_from_this());
    rescanButton->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->rescanAction();
        },
        pf::kControlEventTouchUpInside);
    root->addSubview(rescanButton);
    root->stacked.push_back(rescanButton);
    setView(root);
}

pf::AttributedString VLENoZRVViewController::messageForNetworkName(const std::optional<std::string>& name,
                                                                   double labelFontSize) {
    pf::AttributedString text(VLLocalizedString(kVLShareExtensionChooseStorageDeviceTitle) + "\n");
    pf::StringAttributes gap;
    gap.font = pf::Font::fontWithName(kVLENoZRVGapFontName, labelFontSize / 2);
    text.append(pf::AttributedString("\n", gap));
    const std::string makeSure =
        pf::format(VLLocalizedString(kVLShareExtensionCheckDeviceNetworkConnectionFormat), name.value_or(""));
    pf::AttributedString last(makeSure);
    if (name && !name->empty()) {
        // In characters, as the string counts them.
        const std::u32string chars = last.characters();
        const std::u32string wanted = pf::AttributedString(*name).characters();
        if (const auto at = chars.find(wanted); at != std::u32string::npos)
            last.setFont({at, wanted.size()}, pf::Font::fontWithName(kVLENoZRVNameFontName, labelFontSize));
    }
    text.append(last);
    return text;
}

void VLENoZRVViewController::viewDidLoad() {
    VLECustomLayoutViewController::viewDidLoad();
    connectToLabel->setText(VLLocalizedString(kVLShareExtensionNoInternetConnectionTitle));
    auto manager = deviceManager ? deviceManager : VLEDeviceManager::sharedManager();
    std::optional<std::string> name;
    if (const auto& info = manager->ssidInformation()) {
        const pf::Value ssid = (*info)[pf::kCNNetworkInfoKeySSID];
        if (ssid.isString()) name = ssid.stringValue();
    }
    messageText = messageForNetworkName(name, messageLabel->font()->pointSize());
    messageLabel->setText(messageText.string());
    rescanButton->setTitle(pf::format(VLLocalizedString(kVLShareExtensionRescanButtonFormat), std::string()));
}

void VLENoZRVViewController::viewDidAppear(bool animated) {
    VLECustomLayoutViewController::viewDidAppear(animated);
    std::weak_ptr<pf::View> weakView = view();
    pf::View::animateWithDuration(kFadeInDuration, [weakView] {
        if (auto shown = weakView.lock()) {
            shown->setHidden(false);
            shown->setAlpha(1);
        }
    });
}

void VLENoZRVViewController::adjustLayoutWithTopLayoutGuideOffset(double offset) {
    if (topConstraint->constant() == offset) return;
    topConstraint->setConstant(offset);
    const pf::Rect bounds = view()->bounds();
    messageLabelWidthConstraint->setConstant(bounds.width() > bounds.height() ? kWideMessageWidth
                                                                              : kNarrowMessageWidth);
    view()->layoutIfNeeded();
}

void VLENoZRVViewController::rescanAction() {
    if (auto listener = delegate.lock()) listener->noZRVViewControllerDidAskForRescanOption();
    performSegueWithIdentifier(kVLEUnwindFromNoDevicesSegue, shared_from_this());
}
