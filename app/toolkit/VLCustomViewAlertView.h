#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/QueuedAlert.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

class VLCheckBox;
class VLCustomViewAlertView;

namespace pf {
class Notification;
}

// The outside video players the player-choice alert offers, by button tag.
inline constexpr char kVLAcePlayerButtonTitle[] = "AcePlayer";
inline constexpr char kVLGoodPlayerButtonTitle[] = "GoodPlayer";
inline constexpr char kVLVLCPlayerButtonTitle[] = "VLC";
inline constexpr char kVLInfuse3PlayerButtonTitle[] = "Infuse 3";
inline constexpr char kVLURLSchemeAcePlayer[] = "aceplayer://";
inline constexpr char kVLURLSchemeGoodPlayer[] = "goodplayer://";
inline constexpr char kVLURLSchemeVlcPlayer[] = "vlc://";
inline constexpr char kVLURLSchemeInfuse3Player[] = "infuse://";
/// The bundle image laid over the scrolling message.
inline constexpr char kVLCustomViewAlertViewMessageShadowImage[] = "VLCustomViewAlertViewMessageListViewShadow";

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

/// The window an own alert shows in, above everything, over a shaded
/// gradient; it gives the key back to the window that had it.
class VLAlertOverlayWindow : public pf::Window {
public:
    explicit VLAlertOverlayWindow(const pf::Rect& frame) : pf::Window(frame) {}
    /// Remembers the key window, takes the alert level, then shows and takes the key.
    void makeKeyAndVisible();
    /// Gives the key back to `oldKeyWindow` (or the topmost window left) while it holds it.
    void resignKey();
    void drawRect(const pf::Rect& rect) override;

    std::shared_ptr<pf::Window> oldKeyWindow;
};

/// The overlay window's root: its view holds the alert. Portrait on a phone,
/// either landscape on a tablet; a rotation re-centres the alert.
class VLAlertViewController : public pf::ViewController {
public:
    void viewDidLoad() override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
};

/// An alert the application draws itself, in a window of its own, queued by
/// the alert queue like a system alert: a title, a message (in a scrolling
/// text view once too tall), optionally a check-box row and a text field, and
/// buttons side by side (exactly two, layout 0) or stacked. Taps report
/// clicked (and cancel for the cancel button), then will and did dismiss.
class VLCustomViewAlertView : public pf::View, public pf::QueuedAlert {
public:
    static constexpr double kDefaultWidth = 284;
    static constexpr double kDefaultMaxHeight = 358;

    VLCustomViewAlertView();
    explicit VLCustomViewAlertView(const pf::Rect& frame);
    ~VLCustomViewAlertView() override;
    /// `init` / `initWithFrame:`: a frame that is not empty also gives the width and maximum height.
    static std::shared_ptr<VLCustomViewAlertView> create(const pf::Rect& frame = {});
    /// `initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:`,
    /// with the check-box row. An empty cancel title adds no cancel button.
    static std::shared_ptr<VLCustomViewAlertView> create(std::string title, std::string message,
                                                         const std::shared_ptr<VLAlertViewDelegate>& delegate,
                                                         const std::string& cancelButtonTitle,
                                                         const std::vector<std::string>& otherButtonTitles = {});
    /// The same with titles as loose values: null when one is not a string.
    static std::shared_ptr<VLCustomViewAlertView> createWithTitleValues(
        std::string title, std::string message, const std::shared_ptr<VLAlertViewDelegate>& delegate,
        const std::string& cancelButtonTitle, const std::vector<pf::Value>& otherButtonTitles);

    std::string title() const { return titleLabel()->text(); }
    void setTitle(std::string title);
    /// Read from the label; written to the label and the text view.
    std::string message() const { return messageLabel()->text(); }
    void setMessage(std::string message);
    void setMessageTextColor(const pf::ColorPtr& color);
    std::shared_ptr<VLAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLAlertViewDelegate>& d) {
        delegate_ = d;
        delegateIdentity_ = d ? dynamic_cast<const void*>(d.get()) : nullptr;
    }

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

    /// 0: two buttons side by side, any other number stacked; 1: always stacked.
    long buttonLayout() const { return buttonLayout_; }
    void setButtonLayout(long layout) { buttonLayout_ = layout; }
    /// The stored width, no wider than the superview less 20 while there is one.
    double width() const;
    /// 0 or less: 284. Never below the background's width.
    void setWidth(double width);
    double maxHeight() const;
    /// 0 or less: 358. Never below the background's height.
    void setMaxHeight(double maxHeight);
    /// 0 without, 1 with the text field; 1 follows the keyboard.
    long style() const { return style_; }
    void setStyle(long style);
    bool isUsedForUnsupportedFiles() const { return usedForUnsupportedFiles_; }
    void setIsUsedForUnsupportedFiles(bool used) { usedForUnsupportedFiles_ = used; }
    /// Set once the message was too tall; never cleared.
    bool usesMessageTextView() const { return usesMessageTextView_; }

    // The parts, each made on first use.
    const std::shared_ptr<pf::ImageView>& backgroundImageView() const;
    const std::shared_ptr<pf::Label>& titleLabel() const;
    const std::shared_ptr<pf::Label>& messageLabel() const;
    const std::shared_ptr<pf::TextView>& messageTextView() const;
    const std::shared_ptr<pf::ImageView>& messageTextViewMaskView() const;
    const std::shared_ptr<pf::TextField>& inputTextField() const;
    const std::shared_ptr<VLCheckBox>& checkBox() const;
    const std::shared_ptr<pf::Label>& checkBoxLabel() const;

    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);
    /// Reports button 0 as tapped (whatever the cancel index), then goes.
    void dismissCustomAlertWithAnimation(bool animated);
    /// The system cancels it: clicked with the cancel index, the cancel message, then the dismiss messages.
    void cancelBySystem();
    const std::shared_ptr<VLAlertOverlayWindow>& overlayWindow() const { return ow_; }

    /// (width, height) from the sizing rules; the argument is ignored.
    pf::Size sizeThatFits(pf::Size size) const override;
    void layoutSubviews() override;
    /// Centred on the point, its frame on whole points.
    void centreOnWholePoints(pf::Point centre);

    // As the alert queue sees it.
    long alertTag() const override { return tag(); }
    bool isAlertVisible() const override { return isVisible(); }
    void presentAlert() override { show(); }
    void dismissAlertWithButtonIndex(long index, bool animated) override {
        dismissWithClickedButtonIndex(index, animated);
    }
    long alertCancelButtonIndex() const override { return cancelIndex_; }
    bool isAlertDelegatedTo(const void* identity) const override;
    pf::AlertViewStyle alertTextInputStyle() const override {
        return style_ == 1 ? pf::AlertViewStyle::PlainTextInput : pf::AlertViewStyle::Default;
    }
    std::shared_ptr<pf::TextField> alertFirstTextField() const override {
        return style_ == 1 ? inputTextField() : nullptr;
    }
    void reportAlertButtonClicked(long index) override;
    void setAlertDismissalHandler(std::function<void()> handler) override { dismissalHandler_ = std::move(handler); }

protected:
    /// The sizes the last sizing pass found.
    struct Metrics {
        pf::Size title;
        pf::Size message;
        pf::Size textField;
        double buttonHeight = 0;
        bool sideBySide = false;
        pf::Size total;
    };

    void VLAlertView_commonInit();
    pf::Size titleLabelSize() const;
    pf::Size messageLabelSize() const;
    pf::Size inputTextFieldSize() const;
    pf::Size buttonsAreaSize_SideBySide() const;
    pf::Size buttonsAreaSize_Stacked() const;
    /// Sizes everything (and, once the message is too tall, moves it to the text view).
    Metrics recalcSizeAndLayout() const;
    void pulse();
    /// The frame the alert has without its transform.
    pf::Rect untransformedFrame() const;
    /// Tells the delegate the alert is gone, then gives the key back once more.
    void releaseWindow(long index);
    void onButtonPress(const std::shared_ptr<pf::Button>& button);
    /// Rebuilds the player list for the check box's new state.
    virtual void checkMarkTapped();
    void onKeyboardWillShow(const pf::Notification& notification);
    void onKeyboardWillHide(const pf::Notification& notification);

private:
    std::shared_ptr<pf::Button> makeButton(const std::string& title, long tag);
    bool canOpenScheme(const char* scheme) const;

    mutable std::shared_ptr<pf::ImageView> backgroundImageView_;
    mutable std::shared_ptr<pf::Label> titleLabel_;
    mutable std::shared_ptr<pf::Label> messageLabel_;
    mutable std::shared_ptr<pf::TextView> messageTextView_;
    mutable std::shared_ptr<pf::ImageView> messageTextViewMaskImageView_;
    mutable std::shared_ptr<pf::TextField> inputTextField_;
    mutable std::shared_ptr<VLCheckBox> checkBox_;
    mutable std::shared_ptr<pf::Label> checkBoxLabel_;
    std::vector<std::shared_ptr<pf::Button>> buttons_;
    std::weak_ptr<VLAlertViewDelegate> delegate_;
    // Kept beside the weak pointer: a delegate being released still finds its alerts.
    const void* delegateIdentity_ = nullptr;
    long cancelIndex_ = -1;
    long firstOtherIndex_ = -1;
    long buttonLayout_ = 0;
    double width_ = kDefaultWidth;
    double maxHeight_ = kDefaultMaxHeight;
    long style_ = 0;
    bool usedForUnsupportedFiles_ = false;
    mutable bool usesMessageTextView_ = false;
    bool observingKeyboard_ = false;
    bool dismissing_ = false;
    std::shared_ptr<VLAlertOverlayWindow> ow_;
    std::function<void()> dismissalHandler_;
};
