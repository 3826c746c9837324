#include "extensions/picker/VLERemoteAccessLoginController.h"

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/NSString+Additions.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteConnectionLogin.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEVorrelConnectivity.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr double kLoginFieldWidth = 260;
constexpr double kLoginFieldHeight = 40;

/// The sign-in screen's root view: the back bar at the top and the form
/// (logo, fields, button, status) centred, moved by the vertical constraint.
class VLERemoteAccessLoginRootView : public pf::View {
public:
    using pf::View::View;
    void layoutSubviews() override {
        pf::View::layoutSubviews();
        const pf::Rect b = bounds();
        if (backBar) backBar->setFrame(pf::Rect(0, 20, b.width(), 44));
        if (!form || !offset) return;
        const pf::Size size = form->bounds().size;
        const double centre = b.height() / 2 + offset->constant() - kVLERemoteAccessFieldsRestOffset;
        form->setFrame(pf::Rect((b.width() - size.width) / 2, centre - size.height / 2, size.width, size.height));
    }
    std::shared_ptr<pf::View> backBar;
    std::shared_ptr<pf::View> form;
    std::shared_ptr<pf::LayoutConstraint> offset;
};

std::shared_ptr<pf::TextField> loginFormField(double y) {
    auto field = pf::TextField::create(pf::Rect(0, y, kLoginFieldWidth, kLoginFieldHeight));
    field->setBorderStyle(pf::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(pf::Color::whiteColor());
    field->setLeftView(pf::View::create(pf::Rect(0, 0, 10, 40)));
    field->setLeftViewMode(pf::TextFieldViewMode::Always);
    field->setAutocapitalizationType(pf::TextAutocapitalizationType::None);
    field->setAutocorrectionType(pf::TextAutocorrectionType::No);
    return field;
}

/// The field's text once `replacement` takes the place of `range` (UTF-16 units).
std::string loginTextAfterChange(const std::string& text, pf::Range range, const std::string& replacement) {
    const std::size_t length = pf::utf16Length(text);
    const std::size_t from = std::min(range.location, length);
    const std::size_t to = std::min(from + range.length, length);
    const std::size_t begin = pf::byteOffsetOfUTF16Index(text, from);
    const std::size_t end = pf::byteOffsetOfUTF16Index(text, to);
    return text.substr(0, begin) + replacement + text.substr(end);
}

std::shared_ptr<PNXERemoteConnectionLogin> remoteLoginOf(const std::shared_ptr<VLEDeviceManager>& manager) {
    auto relay = manager ? VLEDeviceManagerRelay::of(*manager) : nullptr;
    return relay ? relay->remoteLogin() : nullptr;
}

}  // namespace

VLERemoteAccessLoginController::VLERemoteAccessLoginController() = default;

VLERemoteAccessLoginController::~VLERemoteAccessLoginController() {
    if (auto login = remoteLoginOf(deviceManager)) vl_removeObserver(login, this);
}

void VLERemoteAccessLoginController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    auto root = std::make_shared<VLERemoteAccessLoginRootView>(pf::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(pf::Color::colorWithWhite(239 / 255.0, 1));
    root->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    std::weak_ptr<VLERemoteAccessLoginController> weak =
        std::static_pointer_cast<VLERemoteAccessLoginController>(shared_from_this());

    backBarView = pf::View::create();
    auto cancel = pf::Button::buttonWithType(pf::ButtonType::System);
    cancel->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
    cancel->setFrame(pf::Rect(8, 0, 80, 44));
    cancel->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->cancelButtonAction();
        },
        pf::kControlEventTouchUpInside);
    backBarView->addSubview(cancel);

    auto form = pf::View::create(pf::Rect(0, 0, kLoginFieldWidth, 300));
    logoImageView = pf::ImageView::create();
    logoImageView->setFrame(pf::Rect(kLoginFieldWidth / 2 - 40, 0, 80, 80));
    usernameTextField = loginFormField(96);
    usernameTextField->setKeyboardType(pf::KeyboardType::EmailAddress);
    usernameTextField->setReturnKeyType(pf::ReturnKeyType::Next);
    passwordTextField = loginFormField(96 + kLoginFieldHeight + 8);
    passwordTextField->setReturnKeyType(pf::ReturnKeyType::Go);
    signInButton = pf::Button::buttonWithType(pf::ButtonType::System);
    signInButton->setFrame(pf::Rect(0, 200, kLoginFieldWidth, 40));
    signInButton->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->signInButtonAction();
        },
        pf::kControlEventTouchUpInside);
    signInActivityIndicator = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorViewStyle::Gray);
    signInActivityIndicator->setFrame(pf::Rect(kLoginFieldWidth - 30, 210, 20, 20));
    signInActivityIndicator->setHidesWhenStopped(true);
    loginStatusLabel = pf::Label::create(pf::Rect(0, 248, kLoginFieldWidth, 44));
    loginStatusLabel->setTextAlignment(pf::TextAlignment::Center);
    loginStatusLabel->setNumberOfLines(2);
    for (const auto& v :
         std::vector<std::shared_ptr<pf::View>>{logoImageView, usernameTextField, passwordTextField, signInButton,
                                                signInActivityIndicator, loginStatusLabel})
        form->addSubview(v);

    root->addSubview(form);
    root->addSubview(backBarView);
    distanceFromCenterYConstraint = pf::LayoutConstraint::create(kVLERemoteAccessFieldsRestOffset, root);
    root->backBar = backBarView;
    root->form = form;
    root->offset = distanceFromCenterYConstraint;
    setView(root);
}

void VLERemoteAccessLoginController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    auto me = std::dynamic_pointer_cast<pf::TextFieldDelegate>(shared_from_this());
    usernameTextField->setDelegate(me);
    passwordTextField->setDelegate(me);
    passwordTextField->setSecureTextEntry(true);

    usernameTextField->setText("");
    passwordTextField->setText("");
    loginStatusLabel->setText("");
    usernameTextField->setPlaceholder(VLLocalizedString(kVLERemoteAccessUserNamePlaceholder));
    passwordTextField->setPlaceholder(VLLocalizedString(kVLERemoteAccessPasswordPlaceholder));
    signInButton->setTitle(VLLocalizedString(kVLERemoteAccessSignInTitle), pf::kControlStateNormal);

    const char* product = deviceType == kVLERemoteAccessRelay         ? kVLERemoteAccessFenwoldName
                          : deviceType == kVLERemoteAccessPassThrough ? kVLERemoteAccessOstrelName
                                                                      : kVLERemoteAccessDefaultProductName;
    signingInString = pf::format(VLLocalizedString(kVLERemoteAccessSigningInFormat).c_str(), std::string(product));
    signInValidCredString = pf::format(VLLocalizedString(kVLERemoteAccessValidCredentialsFormat).c_str(), title());

    // Another screen's automatic sign-in is running: follow it.
    if (deviceType == kVLERemoteAccessRelay) {
        auto login = remoteLoginOf(deviceManager);
        if (login && login->state() == PNXERemoteConnectionLogin::kSigningIn) {
            usernameTextField->setText(login->username().value_or(""));
            passwordTextField->setText(login->password().value_or(""));
            signInButtonAction();
        }
    }
}

void VLERemoteAccessLoginController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    auto center = pf::NotificationCenter::defaultCenter();
    std::weak_ptr<VLERemoteAccessLoginController> weak =
        std::static_pointer_cast<VLERemoteAccessLoginController>(shared_from_this());
    keyboardShowObserver_ =
        center->addObserverForName(pf::kKeyboardWillShowNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto me = weak.lock()) me->keyboardWillShow(n);
        });
    keyboardHideObserver_ =
        center->addObserverForName(pf::kKeyboardWillHideNotification, nullptr, [weak](const pf::Notification&) {
            if (auto me = weak.lock()) me->keyboardWillHide();
        });
    auto shared = sharedUserDefaults();
    const bool relay = deviceType == kVLERemoteAccessRelay;
    logoImageView->setImage(pf::Image::imageNamed(relay ? kVLERemoteAccessFenwoldLogo : kVLERemoteAccessOstrelLogo));
    // A followed sign-in keeps the credentials it was given.
    if (!signingIn_)
        usernameTextField->setText((relay ? remoteAccessUsername(*shared) : vorrelUsername(*shared)).value_or(""));
    updateUIAndVerifyTextInputValidity(validCredentialsAvailable());
    if (showsNavigationBackItem()) backBarView->setAlpha(0);
}

void VLERemoteAccessLoginController::viewWillDisappear(bool animated) {
    VLEBaseViewController::viewWillDisappear(animated);
    keyboardShowObserver_.reset();
    keyboardHideObserver_.reset();
    if (auto login = remoteLoginOf(deviceManager)) vl_removeObserver(login, this);
}

bool VLERemoteAccessLoginController::validUserNameAvailable() const {
    return vle::isValidEmailAddressFormat(usernameTextField->text());
}

bool VLERemoteAccessLoginController::validPasswordAvailable() const {
    return vle::isValidPasswordFormat(passwordTextField->text());
}

bool VLERemoteAccessLoginController::validCredentialsAvailable() const {
    return validUserNameAvailable() && validPasswordAvailable();
}

void VLERemoteAccessLoginController::updateUIAndVerifyTextInputValidity(bool valid) {
    const auto color = valid ? pf::Color::blackColor() : pf::Color::darkGrayColor();
    usernameTextField->setTextColor(color);
    passwordTextField->setTextColor(color);
    signInButton->setEnabled(valid);
}

void VLERemoteAccessLoginController::updateStatusTextLabel() {
    const bool empty = usernameTextField->text().empty() && passwordTextField->text().empty();
    loginStatusLabel->setText(validCredentialsAvailable() || empty ? std::string() : signInValidCredString);
}

void VLERemoteAccessLoginController::signInButtonAction() {
    if (signingIn_) return;
    if (!validCredentialsAvailable()) {
        updateUIAndVerifyTextInputValidity(false);
        updateStatusTextLabel();
        return;
    }
    loginStatusLabel->setText(signingInString);
    signInButton->setEnabled(false);
    signInActivityIndicator->startAnimating();
    signingIn_ = true;
    if (deviceType == kVLERemoteAccessRelay)
        loginToRemoteAccess();
    else if (deviceType == kVLERemoteAccessPassThrough)
        loginToPassThrough();
}

void VLERemoteAccessLoginController::finishSignIn(bool success) {
    if (!signingIn_) return;
    signingIn_ = false;
    if (!success) {
        showSignInFailure();
        return;
    }
    saveCredentialsForRemoteAccess();
    performSegueWithIdentifier(kVLEUnwindRemoteLoginSegueIdentifier, shared_from_this());
}

void VLERemoteAccessLoginController::showSignInFailure() {
    loginStatusLabel->setText(VLLocalizedString(kVLERemoteAccessIncorrectCredentials));
    signInButton->setEnabled(true);
    signInActivityIndicator->stopAnimating();
}

void VLERemoteAccessLoginController::loginToRemoteAccess() {
    std::weak_ptr<VLERemoteAccessLoginController> weak =
        std::static_pointer_cast<VLERemoteAccessLoginController>(shared_from_this());
    auto outcome = [weak](bool success) {
        pf::DispatchQueue::main().async([weak, success] {
            if (auto me = weak.lock()) me->finishSignIn(success);
        });
    };
    auto login = remoteLoginOf(deviceManager);
    if (!login) {
        outcome(false);
        return;
    }
    if (login->state() == PNXERemoteConnectionLogin::kSigningIn) {
        // With the initial value, a sign-in that ended just now is not missed.
        vl_addObserver(
            login, std::static_pointer_cast<VLERemoteAccessLoginController>(shared_from_this()),
            kPNXERemoteConnectionLoginStateKey, pf::KeyValueObservingOptionInitial | pf::KeyValueObservingOptionNew,
            VLMakeObserverHandler([outcome](pf::Observable*, const std::string&, const pf::Dictionary& change) {
                const auto state = static_cast<unsigned long>(change[pf::kKeyValueChangeNewKey].integerValue());
                if (state != PNXERemoteConnectionLogin::kSigningIn)
                    outcome(state == PNXERemoteConnectionLogin::kSignedIn);
            }));
        return;
    }
    login->loginWithCredentials(pf::Dictionary{{kPNXERemoteConnectionNameKey, usernameTextField->text()},
                                               {kPNXERemoteConnectionPasswordKey, passwordTextField->text()}},
                                [outcome](bool success, const pf::ErrorPtr&) { outcome(success); });
}

void VLERemoteAccessLoginController::saveCredentialsForRemoteAccess() {
    if (!pf::Thread::isMainThread()) {
        pf::DispatchQueue::main().sync([this] { saveCredentialsForRemoteAccess(); });
        return;
    }
    if (deviceType == kVLERemoteAccessPassThrough) {
        auto shared = sharedUserDefaults();
        setVorrelUsername(*shared, usernameTextField->text());
        KeychainItemWrapper::setUsernameAndPasswordForService(usernameTextField->text(), passwordTextField->text(),
                                                              kVLKeychainServiceName);
        shared->synchronize();
        return;
    }
    auto login = remoteLoginOf(deviceManager);
    if (!login) return;
    const std::optional<std::string> user = login->username();
    const std::optional<std::string> password = login->password();
    if (!user) return;
    auto shared = sharedUserDefaults();
    setRemoteAccessUsername(*shared, user);
    KeychainItemWrapper::setUsernameAndPasswordForService(*user, password, kVLKeychainServiceNameSharedRemoteAccess);
    shared->synchronize();
}

void VLERemoteAccessLoginController::loginToPassThrough() {
    vorrelConnection = VLEVorrelConnectivity::create(usernameTextField->text(), passwordTextField->text());
    loginStatusLabel->setText("");
    std::weak_ptr<VLERemoteAccessLoginController> weak =
        std::static_pointer_cast<VLERemoteAccessLoginController>(shared_from_this());
    auto lister = vorrelConnection;
    lister->updateDevicesListWithCompletion([weak, lister](const auto&, const pf::ErrorPtr& error) {
        auto me = weak.lock();
        if (!me) return;
        if (!error && me->deviceManager) me->deviceManager->setVorrelConnection(lister);
        me->finishSignIn(!error);
    });
}

void VLERemoteAccessLoginController::cancelButtonAction() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLERemoteAccessLoginController::keyboardWillShow(const pf::Notification& notification) {
    view()->layoutIfNeeded();
    auto begin = std::dynamic_pointer_cast<pf::GeometryValue>(
        notification.userInfo()[pf::kKeyboardFrameBeginUserInfoKey].object());
    const double keyboard = begin ? begin->rectValue().height() : 0;
    const double offset =
        pf::Screen::mainScreen()->bounds().height() * 0.5 - (keyboard + kVLERemoteAccessFieldsRestOffset);
    if (offset >= 0) return;
    distanceFromCenterYConstraint->setConstant(offset + kVLERemoteAccessFieldsRestOffset - 43);
    auto root = view();
    pf::View::animateWithDuration(0.5, [root] { root->layoutIfNeeded(); });
}

void VLERemoteAccessLoginController::keyboardWillHide() {
    distanceFromCenterYConstraint->setConstant(kVLERemoteAccessFieldsRestOffset);
    auto root = view();
    pf::View::animateWithDuration(0.5, [root] { root->layoutIfNeeded(); });
}

bool VLERemoteAccessLoginController::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) {
    if (textField == usernameTextField) {
        passwordTextField->becomeFirstResponder();
        return false;
    }
    if (textField == passwordTextField) {
        passwordTextField->resignFirstResponder();
        signInButtonAction();
    }
    return true;
}

void VLERemoteAccessLoginController::textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>&) {
    updateUIAndVerifyTextInputValidity(validCredentialsAvailable());
}

void VLERemoteAccessLoginController::textFieldDidEndEditing(const std::shared_ptr<pf::TextField>&) {
    updateUIAndVerifyTextInputValidity(validCredentialsAvailable());
}

bool VLERemoteAccessLoginController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField,
                                                                   pf::Range range,
                                                                   const std::string& replacementString) {
    const std::string text = loginTextAfterChange(textField->text(), range, replacementString);
    bool valid = false;
    if (textField == usernameTextField)
        valid = validPasswordAvailable() && vle::isValidEmailAddressFormat(text);
    else if (textField == passwordTextField)
        valid = validUserNameAvailable() && vle::isValidPasswordFormat(text);
    updateUIAndVerifyTextInputValidity(valid);
    return true;
}

bool VLERemoteAccessLoginController::textFieldShouldClear(const std::shared_ptr<pf::TextField>&) {
    updateUIAndVerifyTextInputValidity(false);
    return true;
}

void VLERemoteAccessLoginController::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
    view()->endEditing(true);
    updateUIAndVerifyTextInputValidity(validCredentialsAvailable());
    VLEBaseViewController::touchesBegan(touches, event);
}
