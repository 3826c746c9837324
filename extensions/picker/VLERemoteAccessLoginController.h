#pragma once

// The extensions' sign-in to one kind of remote access: an e-mail address
// and a password, checked for their form while typed; a relay sign-in (or
// the one another screen runs already, which is followed) or a pass-through
// device-list fetch; on success the user name goes to the app-group settings
// and the password to the keychain group the extensions share, and the
// screen goes back with "unwindRemoteLogin".

#include <memory>
#include <string>

#include "extensions/picker/VLEBaseViewController.h"
#include "platform/ui/TextField.h"

class VLEDeviceManager;
class VLEVorrelConnectivity;
namespace pf {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class LayoutConstraint;
class Notification;
class NotificationToken;
class View;
}  // namespace pf

inline constexpr char kVLERemoteAccessUserNamePlaceholder[] = "User name";
inline constexpr char kVLERemoteAccessPasswordPlaceholder[] = "Password";
inline constexpr char kVLERemoteAccessSigningInFormat[] = "Signing in to your %@";
inline constexpr char kVLERemoteAccessValidCredentialsFormat[] = "Sign In to access your %@";
inline constexpr char kVLERemoteAccessIncorrectCredentials[] = "Incorrect user name or password";
inline constexpr char kVLERemoteAccessDefaultProductName[] = "device";
inline constexpr char kVLERemoteAccessFenwoldLogo[] = "Fenwold logo";
inline constexpr char kVLERemoteAccessOstrelLogo[] = "Ostrel logo";
/// The fields' distance from the centre while no keyboard shows.
inline constexpr double kVLERemoteAccessFieldsRestOffset = 86;

class VLERemoteAccessLoginController : public VLEBaseViewController, public pf::TextFieldDelegate {
public:
    VLERemoteAccessLoginController();
    ~VLERemoteAccessLoginController() override;

    /// 1 the relay account, 2 the pass-through service.
    unsigned long deviceType = 0;
    std::shared_ptr<VLEDeviceManager> deviceManager;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool validUserNameAvailable() const;
    bool validPasswordAvailable() const;
    bool validCredentialsAvailable() const;
    void updateUIAndVerifyTextInputValidity(bool valid);
    void updateStatusTextLabel();

    void signInButtonAction();
    void loginToRemoteAccess();
    void saveCredentialsForRemoteAccess();
    void loginToPassThrough();
    void cancelButtonAction();
    bool isSigningIn() const { return signingIn_; }

    void keyboardWillShow(const pf::Notification& notification);
    void keyboardWillHide();

    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) override;
    void textFieldDidEndEditing(const std::shared_ptr<pf::TextField>& textField) override;
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    bool textFieldShouldClear(const std::shared_ptr<pf::TextField>& textField) override;
    void touchesBegan(const pf::TouchSet& touches, const pf::Event* event) override;

    // Outlets.
    std::shared_ptr<pf::TextField> usernameTextField;
    std::shared_ptr<pf::TextField> passwordTextField;
    std::shared_ptr<pf::LayoutConstraint> distanceFromCenterYConstraint;
    std::shared_ptr<pf::ImageView> logoImageView;
    std::shared_ptr<pf::ActivityIndicatorView> signInActivityIndicator;
    std::shared_ptr<pf::Label> loginStatusLabel;
    std::shared_ptr<pf::Button> signInButton;
    std::shared_ptr<pf::View> backBarView;

    std::shared_ptr<VLEVorrelConnectivity> vorrelConnection;
    std::string signingInString;
    std::string signInValidCredString;

    std::string className() const override { return "VLERemoteAccessLoginController"; }

private:
    /// The end of a sign-in, on the main thread; only the first after a press counts.
    void finishSignIn(bool success);
    void showSignInFailure();

    bool signingIn_ = false;
    std::shared_ptr<pf::NotificationToken> keyboardShowObserver_;
    std::shared_ptr<pf::NotificationToken> keyboardHideObserver_;
};
