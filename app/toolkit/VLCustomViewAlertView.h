#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/QueuedAlert.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

class VLCustomViewAlertView;

/// Each call optional.
class VLAlertViewDelegate {
public:
    virtual ~VLAlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(VLCustomViewAlertView& alert, long index) {
        (void)alert;
        (void)index;
    }
    virtual void alertViewCancel(VLCustomViewAlertView& alert) { (void)alert; }
    virtual void willDismissWithButtonIndex(VLCustomViewAlertView& alert, long index) {
        (void)alert;
        (void)index;
    }
    virtual void didDismissWithButtonIndex(VLCustomViewAlertView& alert, long index) {
        (void)alert;
        (void)index;
    }
};

/// The window an own alert shows in, above everything; it gives the key
/// back to the window that had it.
class VLAlertOverlayWindow : public pf::Window {
public:
    explicit VLAlertOverlayWindow(const pf::Rect& frame) : pf::Window(frame) {}
    std::shared_ptr<pf::Window> oldKeyWindow;
};

/// An alert the application draws itself, in a window of its own, queued by
/// the alert queue like a system alert. Buttons: the cancel button is the one
/// whose index is set as such; taps report clicked, then will and did dismiss.
class VLCustomViewAlertView : public pf::View, public pf::QueuedAlert {
public:
    VLCustomViewAlertView();
    static std::shared_ptr<VLCustomViewAlertView> create(std::string title, std::string message,
                                                         const std::shared_ptr<VLAlertViewDelegate>& delegate,
                                                         const std::string& cancelButtonTitle,
                                                         const std::vector<std::string>& otherButtonTitles = {});

    std::string title() const { return titleLabel_->text(); }
    void setTitle(std::string title) { titleLabel_->setText(std::move(title)); }
    std::string message() const { return messageLabel_->text(); }
    void setMessage(std::string message) { messageLabel_->setText(std::move(message)); }
    std::shared_ptr<VLAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLAlertViewDelegate>& d) { delegate_ = d; }

    long addButtonWithTitle(const std::string& title, long tag = 0);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    /// Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    const std::vector<std::shared_ptr<pf::Button>>& buttons() const { return buttons_; }
    long cancelButtonIndex() const { return cancelIndex_; }
    /// Ignored out of range.
    void setCancelButtonIndex(long index);
    long firstOtherButtonIndex() const { return firstOtherIndex_; }
    /// While it has a superview.
    bool isVisible() const { return superview() != nullptr; }

    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);
    /// Reports button 0 as tapped, then goes.
    void dismissCustomAlertWithAnimation(bool animated);
    /// The system cancels it: clicked with the cancel index, the cancel message, then the dismiss messages.
    void cancelBySystem();
    const std::shared_ptr<VLAlertOverlayWindow>& overlayWindow() const { return ow_; }

    // As the alert queue sees it.
    long alertTag() const override { return tag(); }
    bool isAlertVisible() const override { return isVisible(); }
    void presentAlert() override { show(); }
    void dismissAlertWithButtonIndex(long index, bool animated) override {
        dismissWithClickedButtonIndex(index, animated);
    }
    long alertCancelButtonIndex() const override { return cancelIndex_; }
    bool isAlertDelegatedTo(const void* identity) const override;
    pf::AlertViewStyle alertTextInputStyle() const override { return pf::AlertViewStyle::Default; }
    std::shared_ptr<pf::TextField> alertFirstTextField() const override { return nullptr; }
    void reportAlertButtonClicked(long index) override;

private:
    void onButtonPress(long index);
    void releaseWindow();

    std::shared_ptr<pf::Label> titleLabel_;
    std::shared_ptr<pf::Label> messageLabel_;
    std::vector<std::shared_ptr<pf::Button>> buttons_;
    std::weak_ptr<VLAlertViewDelegate> delegate_;
    long cancelIndex_ = -1;
    long firstOtherIndex_ = -1;
    std::shared_ptr<VLAlertOverlayWindow> ow_;
};
