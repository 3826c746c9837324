#pragma once

// What the old-style alert view and action sheet share: a list of button
// titles, the cancel index, showing on a stack of visible alerts (the top one
// takes the taps), and the order of a button tap: clicked, will dismiss,
// then did dismiss once the alert has gone (on the run loop). Not part of
// the platform's interface.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf {
class Label;
class TextField;
}  // namespace pf

namespace pf::internal {

class AlertBase : public View {
public:
    /// How long showing and hiding an alert takes.
    static constexpr double kAnimationDuration = 0.2;

    ~AlertBase() override;

    long addButtonWithTitle(std::string title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    /// Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    /// -1 when there is no cancel button.
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    bool isVisible() const { return visible_; }

    /// Dismisses it as if button `index` had been chosen, without a click.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // The test driver's taps.
    /// A tap on button `index`: false when it is not showing, not the top alert, or the button is disabled.
    bool tapButtonAtIndex(long index);
    bool tapButtonWithTitle(const std::string& title);
    /// The system cancels it (the delegate's cancel, or a tap on the cancel button when it has none).
    void cancelBySystem();
    virtual bool isButtonEnabled(long index) const;

    // Drawn by the screen's renderer over the whole screen (its frame), as a panel.
    /// Sizes it to the main screen and lays out its panel.
    void placeOverScreen();
    void layoutSubviews() override;
    void drawRect(const Rect& rect) override;
    /// The button whose drawn row holds `point` (in the alert's coordinates), or -1.
    long buttonIndexAtPoint(Point point) const;
    /// Where each button's row is drawn, in the alert's coordinates.
    std::vector<Rect> buttonRowFrames() const;

    /// The alerts and sheets on screen, the one taking taps last.
    static std::vector<std::shared_ptr<AlertBase>> visibleAlerts();
    /// Drops them all without telling anyone (tests).
    static void removeAllVisible();

protected:
    AlertBase() = default;
    void showAlert();

    virtual void notifyWillPresent() {}
    virtual void notifyDidPresent() {}
    virtual void notifyClicked(long index) { (void)index; }
    virtual void notifyWillDismiss(long index) { (void)index; }
    virtual void notifyDidDismiss(long index) { (void)index; }
    /// False: the delegate does not answer.
    virtual bool notifyCancel() { return false; }

    std::string buttonsText() const;

    // What the panel shows besides the buttons.
    virtual std::string panelTitle() const { return {}; }
    virtual std::string panelMessage() const { return {}; }
    virtual std::vector<std::shared_ptr<TextField>> panelFields() const { return {}; }
    virtual bool panelIsSheet() const { return false; }
    virtual bool isButtonDestructive(long index) const {
        (void)index;
        return false;
    }

    std::vector<std::string> titles_;
    long cancelIndex_ = -1;

private:
    AlertPanelLayout panelLayout() const;
    void ensurePanelLabels();

    bool visible_ = false;
    bool dismissing_ = false;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
};

}  // namespace pf::internal
