#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/QueuedAlert.h"
#include "platform/ui/TextField.h"
#include "platform/ui/internal/AlertBase.h"

namespace pf {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(const std::shared_ptr<AlertView>& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    /// False: not answered, and the system taps the cancel button instead.
    virtual bool alertViewCancel(const std::shared_ptr<AlertView>& alertView) {
        (void)alertView;
        return false;
    }
    virtual void willPresentAlertView(const std::shared_ptr<AlertView>& alertView) { (void)alertView; }
    virtual void didPresentAlertView(const std::shared_ptr<AlertView>& alertView) { (void)alertView; }
    virtual void willDismissWithButtonIndex(const std::shared_ptr<AlertView>& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    virtual void didDismissWithButtonIndex(const std::shared_ptr<AlertView>& alertView, long buttonIndex) {
        (void)alertView;
        (void)buttonIndex;
    }
    /// Empty: not answered (the button stays enabled).
    virtual std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<AlertView>& alertView) {
        (void)alertView;
        return std::nullopt;
    }
};

/// The old-style alert: title, message, buttons (the cancel button first),
/// optional text fields, and a delegate told of each step. A tap tells it
/// clicked, then will dismiss, then (once the alert has gone, on the run
/// loop) did dismiss.
class AlertView : public internal::AlertBase, public QueuedAlert {
public:
    AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             const std::shared_ptr<AlertViewDelegate>& delegate,
                                             std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) {
        delegate_ = d;
        delegateIdentity_ = d ? dynamic_cast<const void*>(d.get()) : nullptr;
    }
    /// -1 when there are no other buttons.
    long firstOtherButtonIndex() const;
    AlertViewStyle alertViewStyle() const { return style_; }
    /// Makes the text fields of the style.
    void setAlertViewStyle(AlertViewStyle style);
    /// Null for an index the style has no field for.
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;

    void show();
    bool isButtonEnabled(long index) const override;
    std::string screenText() const override;

    // As the alert queue sees it.
    long alertTag() const override { return tag(); }
    bool isAlertVisible() const override { return isVisible(); }
    void presentAlert() override { show(); }
    void dismissAlertWithButtonIndex(long index, bool animated) override {
        dismissWithClickedButtonIndex(index, animated);
    }
    long alertCancelButtonIndex() const override { return cancelButtonIndex(); }
    bool isAlertDelegatedTo(const void* identity) const override;
    AlertViewStyle alertTextInputStyle() const override { return style_; }
    std::shared_ptr<TextField> alertFirstTextField() const override { return textFieldAtIndex(0); }
    void reportAlertButtonClicked(long index) override;

protected:
    std::string panelTitle() const override { return title_; }
    std::string panelMessage() const override { return message_; }
    std::vector<std::shared_ptr<TextField>> panelFields() const override { return fields_; }
    void notifyWillPresent() override;
    void notifyDidPresent() override;
    void notifyClicked(long index) override;
    void notifyWillDismiss(long index) override;
    void notifyDidDismiss(long index) override;
    bool notifyCancel() override;

private:
    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    // Kept beside the weak pointer: a delegate being released still finds its alerts.
    const void* delegateIdentity_ = nullptr;
    long firstOther_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
};

using AlertViewPtr = std::shared_ptr<AlertView>;

}  // namespace pf
