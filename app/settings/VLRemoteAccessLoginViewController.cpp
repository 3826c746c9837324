/*
 * Runs the sign-in form for one of two account types, chosen by remoteAccessType_, each with its
 * own connection manager. Field edits and button taps become states; setState stores the state and
 * redraws the message, field colours and button from it. A login passes the data-plan check and
 * the format checks, goes to the manager, and ends when the sign-in notification arrives, which
 * counts only while the state is SigningIn. Success stores the credentials and leaves the screen;
 * failure keeps the form open for another try. When already signed in, the same button leads to a
 * confirmed sign-out instead.
 */
#include "app/settings/VLRemoteAccessLoginViewController.h"

#include <algorithm>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/settings/VLRemoteAccessTableViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

namespace {

// These texts are also the keys handed to the localisation functions, so changing the wording here
// changes the lookup too. The %@ is filled with the product name from title(), except in the label
// format, where it takes the analytics outcome.
constexpr char kLoginSignIn[] = "Sign in";
constexpr char kLoginSignOut[] = "Sign out";
constexpr char kLoginUserName[] = "User name";
constexpr char kLoginPassword[] = "Password";
constexpr char kLoginReady[] = "Sign In to access your %@";
constexpr char kLoginSigningIn[] = "Signing in to your %@";
constexpr char kLoginSignedIn[] = "Signed in to your %@";
constexpr char kLoginRefused[] = "Incorrect user name or password";
constexpr char kLoginUnreachable[] = "Unable to connect to %@";
constexpr char kLoginCancel[] = "Cancel";
constexpr char kLoginLabelFormat[] = "_%@";
constexpr double kLoginFieldPadding = 5;
constexpr double kLoginPaddingHeight = 20;
constexpr double kLoginButtonMargin = 20;
constexpr double kLoginBorderWidth = 1;

enum class FieldLook { neutral, accepted, active, wrong };

// The switch has no default, so a new FieldLook value needs its own case; without one, both
// colours would reach the field as null pointers.
void applyLook(pf::TextField& field, FieldLook look) {
    std::shared_ptr<pf::Color> text, border;
    switch (look) {
        case FieldLook::neutral:
            text = defaultTextColor(), border = vorrelBorderColor();
            break;
        case FieldLook::accepted:
            text = defaultTextColor(), border = highlightColor();
            break;
        case FieldLook::active:
            text = highlightTextColor(), border = highlightColor();
            break;
        case FieldLook::wrong:
            text = halvornRedColor(), border = halvornRedColor();
            break;
    }
    field.setTextColor(text);
    field.layer()->setBorderColor(border);
    field.layer()->setBorderWidth(kLoginBorderWidth);
}

// Works out what a field will hold after an edit. The range counts UTF-16 units, so the text is
// converted before cutting and back afterwards. "abc" with range {1, 1} and "XY" gives "aXYc".
std::string replacedText(const std::string& text, pf::Range range, const std::string& replacement) {
    std::u16string units = pf::utf16(text);
    // Clamping the start first keeps the subtraction below from wrapping around. A location of 5
    // in a three-unit text becomes 3 with length 0, so the replacement is appended.
    const std::size_t start = std::min(range.location, units.size());
    const std::size_t length = std::min(range.length, units.size() - start);
    units.replace(start, length, pf::utf16(replacement));
    return pf::utf8(units);
}

// Builds the label as account name, underscore, outcome.
void sendLoginEvent(long type, bool ok) {
    const std::string name = type == 1 ? kVLAnalyticsRemoteAccessTypeBrisola : kVLAnalyticsRemoteAccessTypeTalmet;
    const std::string label =
        name + localizedStringWithFormat(kLoginLabelFormat,
                                         {pf::Value(std::string(ok ? kVLAnalyticsRemoteAccessLoginSuccessful
                                                                   : kVLAnalyticsRemoteAccessLoginFailed))});
    // The app delegate's tracker is preferred and the default one is the fallback; with neither,
    // the event is dropped.
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    if (const auto app = VLAppDelegateProvider::current()) tracker = app->googleDataFormatTracker();
    if (!tracker) tracker = pf::Analytics::defaultTracker();
    if (tracker) tracker->sendEvent(kGoogleAnalyticsActivityString, kLoginToRemoteAccessAction, label, std::nullopt);
}

}  // namespace

// Ends the registration made at the end of viewDidLoad, so that the notification centre does not
// call a destroyed screen.
VLRemoteAccessLoginViewController::~VLRemoteAccessLoginViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    typedPassword_.assign(typedPassword_.size(), '\0');
}

std::string VLRemoteAccessLoginViewController::title() const {
    return remoteAccessType_ != kHostedType ? kVLDeviceNameHalvornBrisola : kVLDeviceNameHalvornTalmet;
}

bool VLRemoteAccessLoginViewController::shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation) const {
    return VLSettingsOnTablet();
}

// Callers compare the result with VLRemoteAccessConnectionManager::SignedIn whichever manager
// answered, so both managers must use the same number for being signed in.
long VLRemoteAccessLoginViewController::managerState() const {
    if (remoteAccessType_ == kRelayType) return VLRemoteAccessConnectionManager::sharedInstance()->state();
    return VLVorrelConnectionManager::sharedInstance()->state();
}

bool VLRemoteAccessLoginViewController::refusesCredentials(const pf::Error& error) {
    // This code counts as a refusal in any error domain, whereas the relay's list further down
    // applies only within the server-failure domain.
    if (error.code() == kRefusedCredentialsCode) return true;
    // The relay's credentials server answered that it does not know this
    // name and password: that is a refusal too, not an unreachable service.
    if (error.domain() != VLRAAuthentication::kServerFailureDomain) return false;
    return std::find(std::begin(kRelayRefusalCodes), std::end(kRelayRefusalCodes), error.code()) !=
           std::end(kRelayRefusalCodes);
}

bool VLRemoteAccessLoginViewController::usernameValid(const std::string& text) const {
    return isValidEmailAddressFormat(text);
}

bool VLRemoteAccessLoginViewController::passwordValid(const std::string& text) const {
    return isValidPasswordFormat(text);
}

// MARK: - Set-up

void VLRemoteAccessLoginViewController::buildForm() {
    auto root = view();
    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    scrollView_ = pf::ScrollView::create(root->bounds());
    scrollView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    loginContentView_ = pf::View::create(pf::Rect{0, 0, width, height});
    // Fields keep 20 points free on each side until they reach 400. A width of 320 gives 280 at x
    // 20; a width of 540 gives 400 at x 70.
    const double fieldWidth = std::min(width - 40, 400.0);
    const double x = (width - fieldWidth) / 2;
    usernameTextField_ = pf::TextField::create(pf::Rect{x, 40, fieldWidth, 36});
    passwordTextField_ = pf::TextField::create(pf::Rect{x, 86, fieldWidth, 36});
    signInInformationLabel_ = pf::Label::create(pf::Rect{x, 130, fieldWidth, 24});
    buttonContainer_ = pf::View::create(pf::Rect{0, 164, width, 60});
    signInButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    signInButton_->setFrame(pf::Rect{(width - 160) / 2, 8, 160, 44});
    signInSpinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    // The centre lies 20 points left of the button's edge and level with its middle: the button
    // starts at y 8 and is 44 high, so its middle is at 30.
    signInSpinner_->setCenter(pf::Point{(width - 160) / 2 - 20, 30});
    cancelButton_ = pf::Button::buttonWithType(pf::ButtonType::System);
    cancelButton_->setFrame(pf::Rect{(width - 160) / 2, 236, 160, 30});
    cancelButton_->setTitle(VLLocalizedString(kLoginCancel));
    buttonContainer_->addSubview(signInButton_);
    buttonContainer_->addSubview(signInSpinner_);
    for (const auto& sub : {std::static_pointer_cast<pf::View>(usernameTextField_),
                            std::static_pointer_cast<pf::View>(passwordTextField_),
                            std::static_pointer_cast<pf::View>(signInInformationLabel_), buttonContainer_,
                            std::static_pointer_cast<pf::View>(cancelButton_)})
        loginContentView_->addSubview(sub);
    scrollView_->addSubview(loginContentView_);
    root->addSubview(scrollView_);
    // The buttons belong to this controller and keep these handlers, so a strong pointer in a
    // handler would form a cycle and the controller would never be freed.
    std::weak_ptr<VLRemoteAccessLoginViewController> weak =
        std::static_pointer_cast<VLRemoteAccessLoginViewController>(shared_from_this());
    signInButton_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->onLogin();
        },
        pf::kControlEventTouchUpInside);
    cancelButton_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->onCancel();
        },
        pf::kControlEventTouchUpInside);
}

void VLRemoteAccessLoginViewController::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    // Must come before everything below, which uses the scroll view, fields and button without
    // null checks.
    buildForm();
    setTitle(title());
    setPreferredContentSize(pf::Size{kContentWidth, kContentWidth});
    const pf::Size bounds = view()->bounds().size;
    // The extra height makes room for the offset applied when a field begins editing. With
    // scrolling disabled, the user cannot drag the form; it moves only through setContentOffset.
    scrollView_->setContentSize(pf::Size{bounds.width, bounds.height + scrollOffset()});
    scrollView_->setScrollEnabled(false);
    scrollView_->setBackgroundColor(tableScreenBackgroundColor());
    loginContentView_->setBackgroundColor(tableScreenBackgroundColor());

    // Either value may be missing, in which case its field starts out empty.
    std::optional<std::string> user, password;
    if (remoteAccessType_ == kRelayType) {
        const auto relay = VLRemoteAccessConnectionManager::sharedInstance();
        user = relay->username();
        password = relay->password();
    } else {
        const auto hosted = VLVorrelConnectionManager::sharedInstance();
        user = hosted->vorrelUsername();
        password = hosted->vorrelPassword();
    }
    auto self = std::static_pointer_cast<VLRemoteAccessLoginViewController>(shared_from_this());
    struct Field {
        std::shared_ptr<pf::TextField> field;
        std::optional<std::string> value;
        const char* placeholder;
    };
    for (const Field& f :
         {Field{usernameTextField_, user, kLoginUserName}, Field{passwordTextField_, password, kLoginPassword}}) {
        f.field->setText(f.value.value_or(""));
        f.field->setPlaceholder(VLLocalizedString(f.placeholder));
        f.field->setLeftView(pf::View::create(pf::Rect{0, 0, kLoginFieldPadding, kLoginPaddingHeight}));
        f.field->setLeftViewMode(pf::TextFieldViewMode::Always);
        f.field->setTintColor(halvornBlueColor());
        f.field->setDelegate(self);
        applyLook(*f.field, FieldLook::neutral);
    }
    // The password is never shown in clear.
    passwordTextField_->setSecureTextEntry(true);
    usernameTextField_->setKeyboardType(pf::KeyboardType::EmailAddress);

    // The initial title and enabled flag follow the manager, not signInState_, because the account
    // may have been signed in before this screen opened.
    const bool signedIn = managerState() == VLRemoteAccessConnectionManager::SignedIn;
    signInButton_->setTitle(VLLocalizedString(signedIn ? kLoginSignOut : kLoginSignIn));
    signInButton_->setBackgroundColor(halvornBlueColor());
    // Two non-empty fields are enough here, while edits are judged by the format checks.
    // attemptLoginForUserNameAndPassword checks the format again before any request.
    signInButton_->setEnabled(signedIn ||
                              (!isNilOrEmpty(usernameTextField_->text()) && !isNilOrEmpty(passwordTextField_->text())));
    // Widens the button when its title does not fit, as a longer translation may not. A title
    // needing 200 in a 160 button gives a width of 220, growing 30 on each side, and the spinner
    // moves left by the excess of 40, so it stays clear of the new edge.
    const pf::Size fitting = signInButton_->sizeThatFits(pf::Size{0, 0});
    const pf::Rect frame = signInButton_->frame();
    if (fitting.width > frame.size.width) {
        const double excess = fitting.width - frame.size.width;
        signInSpinner_->setCenter(pf::Point{signInSpinner_->center().x - excess, signInSpinner_->center().y});
        const double newWidth = fitting.width + kLoginButtonMargin;
        signInButton_->setFrame(
            pf::Rect{frame.origin.x + (frame.size.width - newWidth) / 2, frame.origin.y, newWidth, frame.size.height});
    }
    // Brings signInState_ in line with the manager. Without it, onLogin would not offer the
    // sign-out and the fields would accept editing while signed in.
    if (signedIn) setState(SignedIn);
    pf::NotificationCenter::defaultCenter()->addObserver(
        self, &VLRemoteAccessLoginViewController::vorrelSignInNotificationFinished,
        kVLRemoteAccessSignInNotificationFinished);
}

// Checks again on each appearance, since the manager's state can change while the screen is
// hidden. It also sets the title colour to match, which the plain setEnabled in viewDidLoad does
// not.
void VLRemoteAccessLoginViewController::viewWillAppear(bool animated) {
    VLViewControlleriPhone::viewWillAppear(animated);
    const bool signedIn = managerState() == VLRemoteAccessConnectionManager::SignedIn;
    updateSignInButtonStateEnabled(
        signedIn || (!isNilOrEmpty(usernameTextField_->text()) && !isNilOrEmpty(passwordTextField_->text())));
}

// Returns how far to move the form up while a field is edited, or 0 when the view does not exist
// yet or is at least kKeyboardLimit high. In a view 400 high with the button container at y 164,
// 236 points lie below the container's top; the offset is whatever kKeyboardOffset exceeds that
// by.
double VLRemoteAccessLoginViewController::scrollOffset() const {
    if (!scrollView_ || scrollView_->bounds().size.height >= kKeyboardLimit) return 0;
    const double containerY = buttonContainer_ ? buttonContainer_->frame().origin.y : 0;
    // The form never scrolls above its top, where a short container would put it.
    return std::max(0.0, kKeyboardOffset - (scrollView_->bounds().size.height - containerY));
}

// MARK: - States

void VLRemoteAccessLoginViewController::setState(long state) {
    // The state is stored first because both updates read it. Changing signInState_ directly would
    // leave the message and colours showing the previous state.
    signInState_ = state;
    updateSignInInformationTextLabelForSignInState();
    updateRemoteAccessScreenForSignInState();
}

void VLRemoteAccessLoginViewController::setTextFieldsEnabled(bool enabled) {
    usernameTextField_->setEnabled(enabled);
    passwordTextField_->setEnabled(enabled);
}

// Colour and enabled flag change together here. The states that call setEnabled directly leave the
// title colour as it was.
void VLRemoteAccessLoginViewController::updateSignInButtonStateEnabled(bool enabled) {
    signInButton_->setTitleColor(enabled ? UIControlsHighlightTextColor() : UIControlsDisabledTextColor());
    signInButton_->setEnabled(enabled);
}

// Reads what the fields hold now, so it does not suit shouldChangeCharactersInRange, which runs
// before the edit reaches the field.
void VLRemoteAccessLoginViewController::applyButtonEnabledFromFields() {
    updateSignInButtonStateEnabled(usernameValid(usernameTextField_->text()) &&
                                   passwordValid(passwordTextField_->text()));
}

void VLRemoteAccessLoginViewController::updateSignInInformationTextLabelForSignInState() {
    auto& label = *signInInformationLabel_;
    const pf::Value product(title());
    auto show = [&label](const std::string& text, const std::shared_ptr<pf::Color>& colour) {
        label.setText(text);
        label.setTextColor(colour);
    };
    switch (signInState_) {
        case Empty:
        case UsernameRejected:
        case PasswordRejected:
        case UsernameInvalidEditing:
        case PasswordInvalidEditing:
            show("", defaultTextColor());
            break;
        case Ready:
            show(localizedStringWithFormat(kLoginReady, {product}), defaultTextColor());
            break;
        case SigningIn:
            show(localizedStringWithFormat(kLoginSigningIn, {product}), defaultTextColor());
            break;
        case SignedIn:
            show(localizedStringWithFormat(kLoginSignedIn, {product}), halvornLightGrayColor());
            break;
        case Refused:
            show(VLLocalizedString(kLoginRefused), halvornRedColor());
            break;
        case Unreachable:
            show(localizedStringWithFormat(kLoginUnreachable, {product}), halvornRedColor());
            break;
        // UsernameValidEditing and PasswordValidEditing end up here, so the label keeps its last
        // message while a valid entry is being typed.
        default:
            break;
    }
}

// Several states touch only the field they concern, so the other keeps the look of an earlier
// state. The result therefore depends on the path taken, not just on the current state.
void VLRemoteAccessLoginViewController::updateRemoteAccessScreenForSignInState() {
    auto& user = *usernameTextField_;
    auto& password = *passwordTextField_;
    switch (signInState_) {
        case Empty:
            applyLook(user, FieldLook::neutral);
            applyLook(password, FieldLook::neutral);
            signInButton_->setEnabled(false);
            break;
        // Only the user name turns red; the password field says nothing about this error and is
        // left alone.
        case UsernameRejected:
            applyLook(user, FieldLook::wrong);
            updateSignInButtonStateEnabled(false);
            break;
        case PasswordRejected:
            applyLook(password, FieldLook::wrong);
            updateSignInButtonStateEnabled(false);
            break;
        case Ready:
            applyLook(user, FieldLook::accepted);
            applyLook(password, FieldLook::accepted);
            updateSignInButtonStateEnabled(true);
            break;
        // Locks the form while a request runs. Refused and Unreachable unlock the fields, but no
        // state stops the spinner: whoever ends the sign-in has to call stopAnimating itself.
        case SigningIn:
            applyLook(user, FieldLook::active);
            applyLook(password, FieldLook::active);
            signInButton_->setEnabled(false);
            setTextFieldsEnabled(false);
            signInSpinner_->startAnimating();
            break;
        // The fields stay disabled if they were locked by a sign-in; signOutConfirmed enables them
        // again. The button must work, as it now signs out.
        case SignedIn:
            applyLook(user, FieldLook::accepted);
            applyLook(password, FieldLook::accepted);
            signInButton_->setEnabled(true);
            break;
        // Keeps the user name and empties the password so that it is typed again. Unreachable
        // keeps both, because the credentials were not what failed, and the same attempt can be
        // repeated with one tap.
        case Refused:
            applyLook(user, FieldLook::accepted);
            password.setText("");
            applyLook(password, FieldLook::accepted);
            updateSignInButtonStateEnabled(true);
            setTextFieldsEnabled(true);
            break;
        case Unreachable:
            applyLook(user, FieldLook::neutral);
            applyLook(password, FieldLook::neutral);
            updateSignInButtonStateEnabled(true);
            setTextFieldsEnabled(true);
            break;
        // The field being edited is already known to be valid, so the button depends on the other
        // one alone. The password cases mirror this.
        case UsernameValidEditing:
            applyLook(user, FieldLook::active);
            updateSignInButtonStateEnabled(passwordValid(password.text()));
            break;
        case UsernameInvalidEditing:
            applyLook(user, FieldLook::neutral);
            updateSignInButtonStateEnabled(false);
            break;
        case PasswordValidEditing:
            applyLook(password, FieldLook::active);
            updateSignInButtonStateEnabled(usernameValid(user.text()));
            break;
        case PasswordInvalidEditing:
            applyLook(password, FieldLook::neutral);
            updateSignInButtonStateEnabled(false);
            break;
        default:
            break;
    }
}

// MARK: - Field events

bool VLRemoteAccessLoginViewController::textFieldShouldBeginEditing(const std::shared_ptr<pf::TextField>& field) {
    // While signed in the fields only display the account; returning false keeps the keyboard away
    // until the user signs out.
    if (signInState_ == SignedIn) return false;
    if (field == usernameTextField_) {
        setState(usernameValid(field->text()) ? UsernameValidEditing : UsernameInvalidEditing);
    } else if (field == passwordTextField_) {
        setState(passwordValid(field->text()) ? PasswordValidEditing : PasswordInvalidEditing);
    }
    applyButtonEnabledFromFields();
    scrollView_->setContentOffset(pf::Point{0, scrollOffset()}, true);
    return true;
}

bool VLRemoteAccessLoginViewController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& field,
                                                                      pf::Range range, const std::string& replacement) {
    // The field still holds the old text at this point, so validity is judged on the text it is
    // about to have.
    const std::string text = replacedText(field->text(), range, replacement);
    if (field == usernameTextField_) {
        if (usernameValid(text)) {
            // The editing state comes first and Ready replaces it when the other field is valid
            // too. Typing the last character of a valid address beside a valid password thus ends
            // in Ready, with both fields accepted and the button enabled.
            setState(UsernameValidEditing);
            if (passwordValid(passwordTextField_->text())) setState(Ready);
        } else {
            setState(UsernameInvalidEditing);
        }
    } else if (field == passwordTextField_) {
        if (passwordValid(text)) {
            setState(PasswordValidEditing);
            if (usernameValid(usernameTextField_->text())) setState(Ready);
        } else {
            setState(PasswordInvalidEditing);
        }
    }
    // The edit is let through even when the result is invalid, since an address has to pass
    // through incomplete forms while it is typed.
    return true;
}

// Leaving a field is the moment an invalid entry turns red; during typing it only looks neutral.
// If the field left is valid but the other is not, the state stays as it was.
void VLRemoteAccessLoginViewController::textFieldDidEndEditing(const std::shared_ptr<pf::TextField>& field) {
    if (managerState() == VLRemoteAccessConnectionManager::SignedIn) return;
    // Not while a sign-in the fields ended editing for is running.
    if (signInState_ == SigningIn) return;
    const bool user = usernameValid(usernameTextField_->text());
    const bool password = passwordValid(passwordTextField_->text());
    if (field == usernameTextField_) {
        if (!user)
            setState(UsernameRejected);
        else if (password)
            setState(Ready);
    } else if (field == passwordTextField_) {
        if (!password)
            setState(PasswordRejected);
        else if (user)
            setState(Ready);
    }
    // Comes last so that it overrides a rejection set just above: a form left entirely blank goes
    // back to neutral instead of showing an error.
    if (isNilOrEmpty(usernameTextField_->text()) && isNilOrEmpty(passwordTextField_->text())) {
        setState(Empty);
        signInButton_->setTitle(VLLocalizedString(kLoginSignIn));
    }
}

// Return in the user name field moves on to the password; in the password field it submits,
// provided both entries are valid and the account is not signed in yet.
bool VLRemoteAccessLoginViewController::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& field) {
    if (field == usernameTextField_) {
        passwordTextField_->becomeFirstResponder();
    } else if (field == passwordTextField_ && passwordValid(field->text()) &&
               usernameValid(usernameTextField_->text()) &&
               managerState() != VLRemoteAccessConnectionManager::SignedIn) {
        // Must be set before the fields resign. Resigning triggers textFieldDidEndEditing, which
        // would otherwise move the state to Ready; it returns early once it sees SigningIn.
        setState(SigningIn);
        usernameTextField_->resignFirstResponder();
        passwordTextField_->resignFirstResponder();
        onLogin();
    }
    if (field == usernameTextField_ || field == passwordTextField_)
        scrollView_->setContentOffset(pf::Point{0, 0}, true);
    return true;
}

// MARK: - Sign-in and sign-out

void VLRemoteAccessLoginViewController::onLogin() {
    // Signed in, the button reads "Sign out": the same confirmation as the accounts list.
    if (signInState_ == SignedIn && managerState() == VLRemoteAccessConnectionManager::SignedIn) {
        // The name shown in the confirmation comes from the shared defaults for the relay and from
        // the manager for the hosted account. Nothing is signed out here; that waits for the
        // answer in clickedButtonAtIndex.
        const std::optional<std::string> account = remoteAccessType_ == kRelayType
                                                       ? remoteAccessUsername(*sharedUserDefaults())
                                                       : VLVorrelConnectionManager::sharedInstance()->vorrelUsername();
        showSignOutFromRemoteAccess(
            title(), account.value_or(""),
            std::static_pointer_cast<pf::AlertViewDelegate>(
                std::static_pointer_cast<VLRemoteAccessLoginViewController>(shared_from_this())));
        return;
    }
    // Also reached when the screen and the manager disagree; if the manager is already signed in,
    // the call below returns without a request.
    attemptLoginForUserNameAndPassword(usernameTextField_->text(), passwordTextField_->text());
}

void VLRemoteAccessLoginViewController::attemptLoginForUserNameAndPassword(const std::string& username,
                                                                           const std::string& password) {
    scrollView_->setContentOffset(pf::Point{0, 0}, true);
    if (managerState() == VLRemoteAccessConnectionManager::SignedIn) return;
    if (remoteAccessType_ != kHostedType && remoteAccessType_ != kRelayType) return;
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    // With Wi-Fi down, the data plan up and no consent to use it, no request is sent. The user is
    // asked first, but only if a complete pair of credentials exists, typed or stored. An
    // agreement brings control back to this method through clickedButtonAtIndex.
    if (!manager->wifiUP() && manager->dataPlanUP() &&
        !VLNeighbour<VLConnectionApplication>()->allowsCommunicationOverDataPlan()) {
        std::optional<std::string> storedUser, storedPassword;
        if (remoteAccessType_ == kRelayType) {
            const auto relay = VLRemoteAccessConnectionManager::sharedInstance();
            storedUser = relay->username(), storedPassword = relay->password();
        } else {
            const auto hosted = VLVorrelConnectionManager::sharedInstance();
            storedUser = hosted->vorrelUsername(), storedPassword = hosted->vorrelPassword();
        }
        if ((!isNilOrEmpty(username) && !isNilOrEmpty(password)) ||
            (!isNilOrEmpty(storedUser) && !isNilOrEmpty(storedPassword)))
            showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(std::static_pointer_cast<pf::AlertViewDelegate>(
                std::static_pointer_cast<VLRemoteAccessLoginViewController>(shared_from_this())));
        return;
    }
    // Entries in the wrong format end the attempt without a message, so a caller cannot assume
    // that a request was started.
    if (!passwordValid(password) || !usernameValid(username)) return;
    usernameTextField_->resignFirstResponder();
    passwordTextField_->resignFirstResponder();
    signInWithCredentials(username, password);
}

void VLRemoteAccessLoginViewController::signInWithCredentials(const std::string& username,
                                                              const std::string& password) {
    // Kept until the answer arrives, because saveCredentials stores exactly what was sent rather
    // than what the fields hold by then.
    typedUsername_ = username;
    typedPassword_ = password;
    // Set before the manager is called: an answer delivered during that call would be ignored if
    // the state were not yet SigningIn.
    setState(SigningIn);
    if (remoteAccessType_ == kRelayType) {
        VLRemoteAccessConnectionManager::sharedInstance()->logInWithUsernameAndPassowrd(username, password);
        return;
    }
    // The check after the call tests signInState_ as well, since an answer handled during the call
    // has already moved the state on and must not be overwritten with Unreachable.
    const auto hosted = VLVorrelConnectionManager::sharedInstance();
    hosted->getVorrelAgentsForUsername(username, password, true);
    // Refused without a request (one already running): no answer will come.
    if (signInState_ == SigningIn && hosted->state() != VLVorrelConnectionManager::Requested) {
        signInSpinner_->stopAnimating();
        setState(Unreachable);
        sendLoginEvent(remoteAccessType_, false);
    }
}

void VLRemoteAccessLoginViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                             long buttonIndex) {
    if (!alertView) return;
    if (alertView->tag() == kDataChargesAlertTag) {
        auto app = VLNeighbour<VLConnectionApplication>();
        if (buttonIndex != 0) {
            // Consent has to be recorded before the retry, or the same check would raise the alert
            // again. The credentials are read from the fields afresh.
            app->setAllowsCommunicationOverDataPlan(true);
            attemptLoginForUserNameAndPassword(usernameTextField_->text(), passwordTextField_->text());
        } else {
            // Button 0 declines: the refusal is recorded, the service flag is reset and the
            // wake-up ping is cancelled, with no login attempt.
            app->setAllowsCommunicationOverDataPlan(false);
            VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
            VLNetManager::sharedInstance()->cancelWakeUpPing();
        }
        return;
    }
    // Button 0 leaves the account signed in; any other index confirms the sign-out.
    if (alertView->tag() == kSignOutAlertTag && buttonIndex != 0) signOutConfirmed();
}

void VLRemoteAccessLoginViewController::signOutConfirmed() {
    VLRemoteAccessSignOut(remoteAccessType_);
    setTextFieldsEnabled(true);
    // Empty resets the look and disables the button but does not clear the fields. The last call
    // therefore has to follow it, enabling the button again if the remaining text is still valid.
    setState(Empty);
    signInButton_->setTitle(VLLocalizedString(kLoginSignIn));
    applyButtonEnabledFromFields();
}

void VLRemoteAccessLoginViewController::vorrelSignInNotificationFinished(const pf::Notification& notification) {
    // Only the answer to this screen's own sign-in (the managers also sign in by themselves).
    if (signInState_ != SigningIn) return;
    signInSpinner_->stopAnimating();
    scrollView_->setContentOffset(pf::Point{0, 0}, true);
    // Stays null when the notification carries no error, which by itself does not yet mean
    // success.
    const auto error = notification.userInfo()[kVLErrorKey].objectAs<pf::Error>();
    // A reply without an error counts only when the account really is signed in.
    const bool ok = !error && managerState() == VLRemoteAccessConnectionManager::SignedIn;
    if (!ok) {
        // Only a recognised refusal blames the credentials. Any other error, or no error with the
        // account still not signed in, is shown as Unreachable.
        setState(error && refusesCredentials(*error) ? Refused : Unreachable);
    } else {
        setState(SignedIn);
        // Has to run before the password is overwritten and cleared below, as it writes
        // typedPassword_ to the keychain.
        saveCredentials();
        if (remoteAccessType_ == kRelayType) VLAPIVersionsManager::sharedInstance()->getBrisolaFWVersionRequest();
    }
    typedPassword_.assign(typedPassword_.size(), '\0');
    typedPassword_.clear();
    sendLoginEvent(remoteAccessType_, ok);
    // The title follows the manager's state after the attempt, so a failure brings back "Sign in".
    signInButton_->setTitle(
        VLLocalizedString(managerState() == VLRemoteAccessConnectionManager::SignedIn ? kLoginSignOut : kLoginSignIn));
    if (!ok) return;
    // Captures nothing from this controller, which may be gone by the time the dismissal ends, and
    // looks up the current screen only when it runs.
    auto afterDismissal = [] {
        if (const auto app = VLAppDelegateProvider::current())
            if (const auto screen = app->currentViewController()) displayDeviceSelection(screen);
    };
    // Inside a navigation controller it is that container which was presented, so its presenter is
    // the one to ask for the dismissal.
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController()) {
        presenter->dismissViewControllerAnimated(true, afterDismissal);
    } else {
        // A pop takes no completion handler here, so device selection is requested straight after
        // the pop starts.
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        afterDismissal();
    }
}

// Stores the user name in the standard and the shared defaults, and the name with its password in
// the keychain, under keys that depend on the account type. Returns false, with nothing written,
// for a type that is neither hosted nor relay.
bool VLRemoteAccessLoginViewController::saveCredentials() {
    if (remoteAccessType_ != kHostedType && remoteAccessType_ != kRelayType) return false;
    const bool relay = remoteAccessType_ == kRelayType;
    auto standard = pf::UserDefaults::standardUserDefaults();
    standard->setObject(typedUsername_, relay ? kUserDefaultsRemoteAccessUsername : kUserDefaultsTalmetUserName);
    standard->synchronize();
    auto shared = sharedUserDefaults();
    if (relay)
        setRemoteAccessUsername(*shared, typedUsername_);
    else
        setVorrelUsername(*shared, typedUsername_);
    shared->synchronize();
    KeychainItemWrapper::setUsernameAndPasswordForService(
        typedUsername_, typedPassword_, relay ? kVLKeychainServiceNameSharedRemoteAccess : kVLKeychainServiceName);
    // The relay's manager is given its state and user name here explicitly, so that it matches
    // what has just been stored.
    if (relay) {
        const auto manager = VLRemoteAccessConnectionManager::sharedInstance();
        manager->setState(VLRemoteAccessConnectionManager::SignedIn);
        manager->setUsername(typedUsername_);
    }
    // The hosted manager keeps the name and password it signed in with.
    return true;
}

void VLRemoteAccessLoginViewController::onCancel() {
    auto presented = navigationController() ? std::static_pointer_cast<pf::ViewController>(navigationController())
                                            : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    // Dismisses only when this screen is the root of what was presented. As the second screen of a
    // presented navigation stack it is popped instead, returning to the first. With neither a
    // presenter nor a navigation controller, nothing happens.
    const bool modal = presented->presentingViewController() &&
                       (!navigationController() || navigationController()->viewControllers().size() <= 1);
    if (modal) {
        presented->presentingViewController()->dismissViewControllerAnimated(true, nullptr);
    } else if (auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}
