#pragma once

// The sign-in screen of one remote-access account: the user name (an
// e-mail address) and the password, a status line and the Sign in / Sign
// out button, with twelve states driven by the field events and the result
// of the sign-in. The password is typed in secure entry and goes only to the
// account's manager and the keychain. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/phone/VLViewControlleriPhone.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

class VLRemoteAccessLoginViewController : public VLViewControlleriPhone {
public:
    static constexpr long kHostedType = 0;
    static constexpr long kRelayType = 1;
    static constexpr long kDataChargesAlertTag = 1026;
    static constexpr long kSignOutAlertTag = 1064;
    /// The sign-in error the service answers for refused credentials.
    static constexpr long kRefusedCredentialsCode = 3;
    /// The relay credentials server's answers to an unknown user, a wrong
    /// access key (the password) and credentials that do not match.
    static constexpr long kRelayRefusalCodes[] = {1000, 1085, 1130};
    /// Whether a sign-in's error says the credentials were refused.
    static bool refusesCredentials(const pf::Error& error);
    static constexpr double kContentWidth = 550;
    static constexpr double kKeyboardLimit = 512;
    static constexpr double kKeyboardOffset = 280;

    enum State : long {
        Empty = 0,
        UsernameRejected = 1,
        PasswordRejected = 2,
        Ready = 3,
        SigningIn = 4,
        SignedIn = 5,
        Refused = 6,
        Unreachable = 7,
        UsernameValidEditing = 8,
        UsernameInvalidEditing = 9,
        PasswordValidEditing = 10,
        PasswordInvalidEditing = 11,
    };

    ~VLRemoteAccessLoginViewController() override;

    long remoteAccessType() const { return remoteAccessType_; }
    void setRemoteAccessType(long type) { remoteAccessType_ = type; }
    long signInState() const { return signInState_; }
    /// The product name of the type; not localised.
    std::string title() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;

    void onLogin();
    void onCancel();
    void attemptLoginForUserNameAndPassword(const std::string& username, const std::string& password);
    /// Stores the typed user name (defaults, app group) and both in the keychain; false for an unknown type.
    bool saveCredentials();
    double scrollOffset() const;
    void setTextFieldsEnabled(bool enabled);
    void updateSignInButtonStateEnabled(bool enabled);
    void updateSignInInformationTextLabelForSignInState();
    void updateRemoteAccessScreenForSignInState();
    void vorrelSignInNotificationFinished(const pf::Notification& notification);

    bool textFieldShouldBeginEditing(const std::shared_ptr<pf::TextField>& textField) override;
    void textFieldDidEndEditing(const std::shared_ptr<pf::TextField>& textField) override;
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    // Outlets.
    const std::shared_ptr<pf::TextField>& usernameTextField() const { return usernameTextField_; }
    const std::shared_ptr<pf::TextField>& passwordTextField() const { return passwordTextField_; }
    const std::shared_ptr<pf::Label>& signInInformationLabel() const { return signInInformationLabel_; }
    const std::shared_ptr<pf::Button>& signInButton() const { return signInButton_; }
    const std::shared_ptr<pf::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<pf::ActivityIndicatorView>& signInSpinner() const { return signInSpinner_; }
    const std::shared_ptr<pf::Button>& cancelButton() const { return cancelButton_; }

private:
    void buildForm();
    void setState(long state);
    /// The type's manager state (0 signed out, 1 signing in, 2 signed in, 3 failed).
    long managerState() const;
    bool usernameValid(const std::string& text) const;
    bool passwordValid(const std::string& text) const;
    void applyButtonEnabledFromFields();
    void signInWithCredentials(const std::string& username, const std::string& password);
    void signOutConfirmed();

    long remoteAccessType_ = kHostedType;
    long signInState_ = Empty;
    std::shared_ptr<pf::TextField> usernameTextField_, passwordTextField_;
    std::shared_ptr<pf::Label> signInInformationLabel_;
    std::shared_ptr<pf::Button> signInButton_, cancelButton_;
    std::shared_ptr<pf::ScrollView> scrollView_;
    std::shared_ptr<pf::ActivityIndicatorView> signInSpinner_;
    std::shared_ptr<pf::View> loginContentView_, buttonContainer_;
    // The credentials of the sign-in in progress, for saveCredentials; in memory only.
    std::string typedUsername_, typedPassword_;
};
