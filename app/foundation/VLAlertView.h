#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Notification.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/AlertView.h"

/// The tag of the alert catalogue's reconnecting alert, which stays up when
/// the application stops being active and which the alert queue leaves alone
/// while the delegate does not allow closing it.
inline constexpr long kVLReestablishingConnectionAlertTag = 1060;
/// The observable key of `VLAlertViewDisplayState`.
inline constexpr char kVLAlertViewIsDisplayedKey[] = "isDisplayed";

class VLAlertView;

/// The observable side of a `VLAlertView`: its property "isDisplayed",
/// announced only when the value really changes.
class VLAlertViewDisplayState : public pf::Observable {
public:
    bool isDisplayed() const { return isDisplayed_; }
    std::shared_ptr<VLAlertView> alertView() const { return alertView_.lock(); }
    pf::Value valueForKey(const std::string& key) const override;

private:
    friend class VLAlertView;
    void setIsDisplayed(bool displayed) {
        setValue(kVLAlertViewIsDisplayedKey, isDisplayed_, displayed, Notify::whenChanged);
    }

    bool isDisplayed_ = false;
    std::weak_ptr<VLAlertView> alertView_;
};

/// The application's alert view: it reports whether it is on screen
/// (`isDisplayed`, observable through `displayState()`), is its own delegate
/// and forwards to the delegate its creator gave (`realDelegate`), and takes
/// itself away with its cancel button when the application stops being
/// active, unless it is the reconnecting alert.
class VLAlertView : public pf::AlertView, public pf::AlertViewDelegate {
public:
    /// `initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:`.
    static std::shared_ptr<VLAlertView> create(std::string title, std::string message,
                                               const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                                               std::string cancelButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});
    /// `initWithFrame:`.
    static std::shared_ptr<VLAlertView> createWithFrame(const pf::Rect& frame);
    ~VLAlertView() override;

    /// From `show` until the alert is dismissed.
    bool isDisplayed() const { return displayState_->isDisplayed(); }
    const std::shared_ptr<VLAlertViewDisplayState>& displayState() const { return displayState_; }
    std::shared_ptr<pf::AlertViewDelegate> realDelegate() const { return realDelegate_.lock(); }

    /// Shows the alert and follows the application's activity while it is up.
    void show();
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);
    /// Dismisses with the cancel button.
    void dismiss(bool animated);
    void dismiss();

    // Its own delegate: each step forwarded to the real delegate.
    bool alertViewCancel(const std::shared_ptr<pf::AlertView>& alertView) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void willDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void didDismissWithButtonIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    /// True when the real delegate is missing or does not answer.
    std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<pf::AlertView>& alertView) override;

    // As the alert queue sees it: shown through its own steps, and delegated to its real delegate too.
    bool isAlertVisible() const override { return isDisplayed() || isVisible(); }
    void presentAlert() override { show(); }
    void dismissAlertWithButtonIndex(long index, bool animated) override {
        dismissWithClickedButtonIndex(index, animated);
    }
    bool isAlertDelegatedTo(const void* identity) const override;

    /// The application will resign active or entered the background.
    void applicationActiveStateChange(const pf::Notification& notification);
    void addInitialObservers();
    void removeInitialObservers();
    /// Keeps a delegate other than itself as the real delegate and becomes its own.
    void handleDelegateSwap();

    VLAlertView(std::string title, std::string message, const std::shared_ptr<pf::AlertViewDelegate>& delegate,
                std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

protected:
    /// After construction by a subclass's factory: keeps the alert's own
    /// reference, swaps delegates and adds the other titles after the first.
    void completeCreation(const std::vector<std::string>& otherButtonTitles);

private:
    std::shared_ptr<VLAlertView> me();

    std::shared_ptr<VLAlertViewDisplayState> displayState_ = std::make_shared<VLAlertViewDisplayState>();
    std::weak_ptr<pf::AlertViewDelegate> realDelegate_;
    const void* realDelegateIdentity_ = nullptr;
};
