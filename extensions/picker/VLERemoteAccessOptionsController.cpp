#include "extensions/picker/VLERemoteAccessOptionsController.h"

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLERemoteAccessLoginController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kOptionsBackBarHeight = 44;
constexpr double kOptionsTopSpace = 64;
constexpr double kOptionsRowHeight = 56;

/// The options screen's root view: the back bar at the top, the content below
/// it at the top constraint's distance.
class VLERemoteAccessOptionsRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        const double width = bounds().width();
        if (backBar) backBar->setFrame(pf::Rect(0, 20, width, kOptionsBackBarHeight));
        if (!content || !top) return;
        content->setFrame(pf::Rect(0, top->constant(), width, bounds().height() - top->constant()));
    }
    std::shared_ptr<pf::View> backBar;
    std::shared_ptr<pf::View> content;
    std::shared_ptr<pf::LayoutConstraint> top;
};

/// A row of one kind: its display title on the left, the sign-in state on the right.
std::shared_ptr<pf::Control> optionsKindRow(double y, double width, const std::shared_ptr<pf::Label>& title,
                                            const std::shared_ptr<pf::Label>& state) {
    auto row = std::make_shared<pf::Control>(pf::Rect(0, y, width, kOptionsRowHeight));
    row->setBackgroundColor(pf::Color::whiteColor());
    title->setFrame(pf::Rect(15, 0, width * 0.6 - 15, kOptionsRowHeight));
    state->setFrame(pf::Rect(width * 0.6, 0, width * 0.4 - 15, kOptionsRowHeight));
    state->setTextAlignment(pf::TextAlignment::Right);
    state->setTextColor(pf::Color::darkGrayColor());
    state->setFont(pf::Font::systemFontOfSize(14));
    row->addSubview(title);
    row->addSubview(state);
    return row;
}

std::optional<std::string> storedUserOfKind(unsigned long kind) {
    auto shared = sharedUserDefaults();
    return kind == kVLERemoteAccessRelay ? remoteAccessUsername(*shared) : vorrelUsername(*shared);
}

}  // namespace

VLERemoteAccessOptionsController::VLERemoteAccessOptionsController() = default;

void VLERemoteAccessOptionsController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLERemoteAccessOptionsRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::colorWithWhite(239 / 255.0, 1));
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    const double width = screen.width;

    backBarView = pf::View::create();
    auto cancel = pf::Button::buttonWithType(pf::ButtonType::System);
    cancel->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
    cancel->setFrame(pf::Rect(8, 0, 80, kOptionsBackBarHeight));
    std::weak_ptr<VLERemoteAccessOptionsController> weak =
        std::static_pointer_cast<VLERemoteAccessOptionsController>(shared_from_this());
    cancel->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->cancelButtonAction();
        },
        pf::kControlEventTouchUpInside);
    backBarView->addSubview(cancel);

    auto content = pf::View::create(pf::Rect(0, kOptionsTopSpace, width, screen.height - kOptionsTopSpace));
    infoTextView = std::make_shared<pf::TextView>(pf::Rect(15, 0, width - 30, 200));
    infoTextView->setEditable(false);
    infoTextView->setBackgroundColor(pf::Color::clearColor());
    content->addSubview(infoTextView);

    brisolaDisplayTitleLabel = pf::Label::create();
    brisolaDisplayTitleLabel->setText(VLLocalizedString(kVLERemoteAccessFenwoldName));
    brisolaSignInLabel = pf::Label::create();
    talmetDisplayTitleLabel = pf::Label::create();
    talmetDisplayTitleLabel->setText(VLLocalizedString(kVLERemoteAccessOstrelName));
    talmetSignInLabel = pf::Label::create();
    auto brisolaRow = optionsKindRow(210, width, brisolaDisplayTitleLabel, brisolaSignInLabel);
    auto talmetRow = optionsKindRow(210 + kOptionsRowHeight + 1, width, talmetDisplayTitleLabel, talmetSignInLabel);
    brisolaRow->addTarget(
        [weak, row = std::weak_ptr<pf::Control>(brisolaRow)] {
            if (auto me = weak.lock(); me && me->storyboard())
                me->storyboard()->triggerSegue(me, kVLEBrisolaSegueIdentifier, row.lock());
        },
        pf::kControlEventTouchUpInside);
    talmetRow->addTarget(
        [weak, row = std::weak_ptr<pf::Control>(talmetRow)] {
            if (auto me = weak.lock(); me && me->storyboard())
                me->storyboard()->triggerSegue(me, kVLETalmetSegueIdentifier, row.lock());
        },
        pf::kControlEventTouchUpInside);
    content->addSubview(brisolaRow);
    content->addSubview(talmetRow);

    root->addSubview(content);
    root->addSubview(backBarView);
    spaceToTopConstraint = pf::LayoutConstraint::create(kOptionsTopSpace, root);
    root->backBar = backBarView;
    root->content = content;
    root->top = spaceToTopConstraint;
    setView(root);
}

void VLERemoteAccessOptionsController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    infoTextView->setScrollEnabled(false);
    infoTextView->setText(pf::format("%@\n\n%@\n\n%@\n\n\n", VLLocalizedString(kVLERemoteAccessInfoFirstParagraph),
                                     VLLocalizedString(kVLERemoteAccessInfoSecondParagraph),
                                     VLLocalizedString(kVLERemoteAccessInfoThirdParagraph)));
    infoTextView->setScrollEnabled(true);
    if (showsNavigationBackItem()) {
        backBarView->setAlpha(0);
        spaceToTopConstraint->setConstant(spaceToTopConstraint->constant() - 44);
    }
}

void VLERemoteAccessOptionsController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    talmetSignInLabel->setText(VLLocalizedString(kVLERemoteAccessSignInTitle));
    brisolaSignInLabel->setText(VLLocalizedString(kVLERemoteAccessSignInTitle));
    if (!deviceManager) return;
    if (deviceManager->vorrelConnection())
        talmetSignInLabel->setText(storedUserOfKind(kVLERemoteAccessPassThrough).value_or(""));
    if (auto relay = VLEDeviceManagerRelay::of(*deviceManager); relay && relay->remoteConnection())
        brisolaSignInLabel->setText(storedUserOfKind(kVLERemoteAccessRelay).value_or(""));
}

bool VLERemoteAccessOptionsController::shouldPerformSegueWithIdentifier(const std::string& identifier,
                                                                        const pf::ObjectPtr&) {
    if (!deviceManager) return true;
    if (identifier == kVLEBrisolaSegueIdentifier) {
        auto relay = VLEDeviceManagerRelay::of(*deviceManager);
        if (relay && relay->remoteConnection()) {
            presentSignOutAlertForType(kVLERemoteAccessRelay);
            return false;
        }
    } else if (identifier == kVLETalmetSegueIdentifier && deviceManager->vorrelConnection()) {
        presentSignOutAlertForType(kVLERemoteAccessPassThrough);
        return false;
    }
    return true;
}

void VLERemoteAccessOptionsController::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                                       const pf::ObjectPtr& sender) {
    VLEBaseViewController::prepareForSegue(segue, sender);
    auto login = std::dynamic_pointer_cast<VLERemoteAccessLoginController>(segue->destinationViewController());
    if (!login) return;
    if (segue->identifier() == kVLEBrisolaSegueIdentifier) login->deviceType = kVLERemoteAccessRelay;
    if (segue->identifier() == kVLETalmetSegueIdentifier) login->deviceType = kVLERemoteAccessPassThrough;
    login->deviceManager = deviceManager;
}

void VLERemoteAccessOptionsController::presentSignOutAlertForType(unsigned long kind) {
    std::string title;
    if (kind == kVLERemoteAccessPassThrough)
        title = talmetDisplayTitleLabel->text();
    else if (kind == kVLERemoteAccessRelay)
        title = brisolaDisplayTitleLabel->text();
    else
        return;
    const std::string message =
        VLLocalizedString(pf::format(kVLERemoteAccessSignOutFormat, title, storedUserOfKind(kind).value_or("")));
    auto alert = pf::AlertController::alertControllerWithTitle("", message, pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionCancelTitle),
                                                      pf::AlertActionStyle::Cancel, {}));
    std::weak_ptr<VLERemoteAccessOptionsController> weak =
        std::static_pointer_cast<VLERemoteAccessOptionsController>(shared_from_this());
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString("OK"), pf::AlertActionStyle::Default,
                                                      [weak, kind](const auto&) {
                                                          if (auto me = weak.lock()) me->logOutForDeviceType(kind);
                                                      }));
    presentViewController(alert, true);
}

void VLERemoteAccessOptionsController::logOutForDeviceType(unsigned long kind) {
    if (kind != kVLERemoteAccessPassThrough && kind != kVLERemoteAccessRelay) return;
    const std::optional<std::string> user = storedUserOfKind(kind);
    if (kind == kVLERemoteAccessPassThrough) {
        KeychainItemWrapper::setUsernameAndPasswordForService(user.value_or(""), std::string(), kVLKeychainServiceName);
        if (deviceManager) deviceManager->setVorrelConnection(nullptr);
        performSegueWithIdentifier(kVLETalmetSegueIdentifier, nullptr);
        return;
    }
    KeychainItemWrapper::setUsernameAndPasswordForService(user.value_or(""), std::string(),
                                                          kVLKeychainServiceNameSharedRemoteAccess);
    if (auto relay = deviceManager ? VLEDeviceManagerRelay::of(*deviceManager) : nullptr)
        relay->throwAwayRemoteConnection();
    performSegueWithIdentifier(kVLEBrisolaSegueIdentifier, nullptr);
}

void VLERemoteAccessOptionsController::cancelButtonAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
