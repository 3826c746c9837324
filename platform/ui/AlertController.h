#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

namespace pf {

class Label;
class TextField;

enum class AlertControllerStyle : long { ActionSheet = 0, Alert = 1 };

/// The newer alert: a controller presented like any other (an action sheet
/// is a pop-over on a pad and needs an anchor there). Its presenter stays on
/// screen. A tap on an action dismisses the alert, then runs the action's handler.
class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                     AlertControllerStyle style);

    const std::string& message() const { return message_; }
    void setMessage(std::string m);
    void setTitle(std::string title) override;
    AlertControllerStyle preferredStyle() const { return style_; }
    const std::vector<AlertActionPtr>& actions() const { return actions_; }
    /// A second cancel action is refused (with a warning), as on the platform.
    void addAction(const AlertActionPtr& action);
    const AlertActionPtr& preferredAction() const { return preferred_; }
    void setPreferredAction(AlertActionPtr a) { preferred_ = std::move(a); }
    /// Only an alert has text fields; the handler configures the new one.
    void addTextFieldWithConfigurationHandler(const std::function<void(const std::shared_ptr<TextField>&)>& handler);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    /// One orientation rule for every alert controller of the process (an
    /// application sets it once); empty members leave the controller's own.
    struct OrientationPolicy {
        std::function<bool()> shouldAutorotate;
        std::function<unsigned long()> supportedInterfaceOrientations;
    };
    static void setOrientationPolicy(OrientationPolicy policy);
    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;

    // The test driver's taps.
    /// False when it is not on screen or the action is disabled.
    bool tapActionAtIndex(std::size_t index);
    bool tapActionWithTitle(const std::string& title);

    void loadView() override;
    /// The first text field takes the keyboard as the alert comes up.
    void viewDidAppear(bool animated) override;
    bool presentationKeepsPresenterVisible(ModalPresentationStyle style) const override;
    /// The alert as the screen shows it.
    std::string screenText() const;
    /// Where each action's row is drawn, in its view's coordinates (none before the view is loaded).
    std::vector<Rect> actionRowFrames() const;

private:
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertActionPtr> actions_;
    AlertActionPtr preferred_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    bool tapped_ = false;
};

using AlertControllerPtr = std::shared_ptr<AlertController>;

}  // namespace pf
