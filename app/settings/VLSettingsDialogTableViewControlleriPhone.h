#pragma once

// One stage of a device administration dialog: renaming the device's
// Wi-Fi network, or the new password, its re-entry, or the current password
// of a Wi-Fi password change, turn-off or turn-on. A stage checks its entry,
// pushes the next stage or sends the change to the device, and takes the
// device's answer when the answer's action is its own. Passwords stay in
// the stages of one flow: never logged, stored or shown. Main thread only.

#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/TextField.h"

class VLPelloranConnectionManager;

class VLSettingsDialogTableViewControlleriPhone : public VLTableViewControlleriPhone,
                                                  public pf::TextFieldDelegate,
                                                  public pf::KeyValueObserver {
public:
    enum DialogType : long {
        kDialogRename = 1,
        kDialogNewPassword = 4,
        kDialogNewPasswordAgain = 5,
        kDialogTurnOff = 6,
        kDialogTurnOn = 7,
        kDialogTurnOnAgain = 8,
    };
    static constexpr long kMinimumPasswordLength = 8;
    static constexpr double kReconnectPingDelay = 5;
    static constexpr double kFooterHeight = 40;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLSettingsDialogTableViewControlleriPhone() override;
    static std::shared_ptr<VLSettingsDialogTableViewControlleriPhone> initWithDialogType(long type);

    long dialogType() const { return dialogType_; }
    const std::shared_ptr<pf::TextField>& textField() const { return textField_; }
    const std::shared_ptr<pf::BarButtonItem>& rightButton() const { return rightButton_; }
    const std::string& currentSSID() const { return currentSSID_; }
    void setCurrentSSID(std::string ssid) { currentSSID_ = std::move(ssid); }
    void setCurrentPassword(std::string password) { currentPassword_ = std::move(password); }
    long failedCount() const { return failedCount_; }
    bool presentedByUnprotectedWiFiDialogSetPassword() const { return presentedByUnprotectedWiFi_; }
    void setPresentedByUnprotectedWiFiDialogSetPassword(bool on) { presentedByUnprotectedWiFi_ = on; }
    std::shared_ptr<pf::ViewController> popToViewController() const { return popTo_.lock(); }
    void setPopToViewController(const std::shared_ptr<pf::ViewController>& screen) { popTo_ = screen; }
    std::shared_ptr<VLSettingsDialogTableViewControlleriPhone> previousDialogStageViewCtrl() const {
        return previous_.lock();
    }
    void setPreviousDialogStageViewCtrl(const std::shared_ptr<VLSettingsDialogTableViewControlleriPhone>& stage) {
        previous_ = stage;
    }

    void clearField();
    /// The header, detail and footer texts of the stage, localised.
    std::string headerText() const;
    std::string headerDetailText() const;
    std::string footerText() const;
    /// Whether the return key may be pressed now.
    bool isReturnKeyEnabled() const;

    std::string title() const override;
    std::string trackedScreenName() const override;
    std::string backButtonTitle() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;

    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    /// The right button and the return key.
    void rightBarButtonClicked();
    void handleConfirmationButtonEnabling();
    void netManagerActionFinishedNotification(const pf::Notification& notification);
    void onDismiss();

private:
    void confirmRename(const std::string& text);
    void confirmNewPassword(const std::string& text);
    void confirmReEntry(const std::string& text);
    void confirmTurnOff(const std::string& text);
    void closeFlow();
    void textChanged(const pf::Notification& notification);
    void applicationWillResignActive(const pf::Notification& notification);
    /// The action number of the device's answer this stage takes, or 0.
    long takenAction() const;

    long dialogType_ = 0;
    std::shared_ptr<pf::TextField> textField_;
    std::shared_ptr<pf::BarButtonItem> rightButton_;
    std::string currentSSID_;
    std::string currentPassword_;
    long failedCount_ = 0;
    bool presentedByUnprotectedWiFi_ = false;
    bool awaitingAnswer_ = false;
    std::weak_ptr<pf::ViewController> popTo_;
    std::weak_ptr<VLSettingsDialogTableViewControlleriPhone> previous_;
    std::weak_ptr<VLPelloranConnectionManager> observed_;
};
