/*
 * Declares a controller whose state is its child views, built on load, an overlay built on first
 * use, and a weak delegate for leaving towards the settings. Taps on the ECO switch arrive through
 * the delegate interface it inherits, and replies and language changes arrive as notifications.
 */
#pragma once

// The battery gauge pop-over: the battery bar, the ECO bar with its switch
// (read from and written to the device) and a "Settings >" button that asks
// the delegate to show the power settings. No screen opens it yet.

#include <memory>

#include "app/settings/VLBatteryEcoStatusView.h"
#include "app/settings/VLBatteryProgressView.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

// Both methods have default bodies: a delegate that overrides nothing answers yes to the question,
// and the call that follows does nothing.
class VLBatteryGaugeViewControllerDelegate {
public:
    virtual ~VLBatteryGaugeViewControllerDelegate() = default;
    virtual bool respondsToOpenSettingsViewWithPowerViewSelected() const { return true; }
    virtual void openSettingsViewWithPowerViewSelected() {}
};

/// What the gauge asks of the tablet's main screen when an ECO change fails.
class VLBatteryGaugeMainScreen {
public:
    virtual ~VLBatteryGaugeMainScreen() = default;
    virtual void dismissAllPopovers(bool animated) = 0;
};

class VLBatteryGaugeViewController : public pf::ViewController, public VLBatteryEcoStatusViewDelegate {
public:
    static constexpr pf::Rect kBatteryBarFrame{10, 10, 300, 40};
    // The battery bar ends at 10 + 40 = 50, so starting at 70 leaves a gap of 20 between the bars.
    static constexpr pf::Rect kEcoBarFrame{10, 70, 300, 40};
    static constexpr pf::Size kSettingsButtonSize{180, 20};
    static constexpr double kSettingsButtonBottomMargin = 10;
    /// The ECO status may not come: the overlay goes after this long.
    static constexpr double kEcoStatusTimeOut = 35;

    VLBatteryGaugeViewController() = default;
    ~VLBatteryGaugeViewController() override;
    // The controller has to be owned by a shared pointer, because loading the view and sending
    // requests both call shared_from_this().
    static std::shared_ptr<VLBatteryGaugeViewController> create() {
        return std::make_shared<VLBatteryGaugeViewController>();
    }

    // This view, the ECO bar and the settings button are null until viewDidLoad() has run.
    const std::shared_ptr<VLBatteryProgressView>& batteryProgressView() const { return batteryProgressView_; }
    const std::shared_ptr<VLBatteryEcoStatusView>& batteryEcoStatusView() const { return batteryEcoStatusView_; }
    const std::shared_ptr<pf::Button>& settingsBtn() const { return settingsBtn_; }
    // Null, like the background view below, until displayActivityIndicator() has been called once.
    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const std::shared_ptr<pf::View>& activityBackgroundView() const { return activityBackgroundView_; }
    // Gives a strong pointer for the time of use, or null when no delegate was set or it has since
    // been destroyed.
    std::shared_ptr<VLBatteryGaugeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLBatteryGaugeViewControllerDelegate>& d) { delegate_ = d; }

    void viewDidLoad() override;
    // Needs the views from viewDidLoad(), which it uses without checking.
    void viewWillAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }

    void registerNotifications();
    void updateTitle();
    void updateSettingsButton();
    void updateBatteryLabel();
    void updateBatteryEcoLabel();
    void updateBatteryEcoSwitch();
    void retrieveUpdatedEconoModeStatus();
    void econoModeStatusFinishedNotification(const pf::Notification& notification);
    void setEconoModeStatusFinishedNotification(const pf::Notification& notification);
    // Called by the ECO bar with the switch's new position; the position is a wish until the
    // device has answered.
    void batteryEcoModeSwitchChangedValue(bool on) override;
    void goToSettings(const pf::ObjectPtr& sender);
    void displayActivityIndicator();
    void hideActivityIndicator();

private:
    void batteryStatusFinished(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
    // Replaces a running timeout, so at most one is pending for this controller.
    void armEcoTimeOut();

    std::shared_ptr<VLBatteryProgressView> batteryProgressView_;
    std::shared_ptr<VLBatteryEcoStatusView> batteryEcoStatusView_;
    std::shared_ptr<pf::Button> settingsBtn_;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<pf::View> activityBackgroundView_;
    // Weak, so that a delegate which owns this controller does not form a ring with it.
    std::weak_ptr<VLBatteryGaugeViewControllerDelegate> delegate_;
};
