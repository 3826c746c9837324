#pragma once

// The app's navigation containers. VLNavigationViewControlleriPhone is the
// one used throughout (the window's root container, the browse screen's
// inner container, the routed modal screens): it passes orientation
// questions to the screen on top and keeps its screens out from under the
// status bar. The tab bar and portrait containers are for layout files.

#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

class VLNavigationViewControlleriPhone : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    static std::shared_ptr<VLNavigationViewControlleriPhone> initWithRootViewController(
        const std::shared_ptr<pf::ViewController>& root) {
        return std::make_shared<VLNavigationViewControlleriPhone>(root);
    }

    /// Turns off edge extension.
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    /// The screen on top's answer.
    unsigned long supportedInterfaceOrientations() const override;
    /// The screen on top's on a tablet; portrait on a phone.
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    /// The keyboard hides when its field resigns, also in a form sheet.
    bool disablesAutomaticKeyboardDismissal() const override { return false; }
};

class VLTabBarControlleriPhone : public pf::TabBarController {
public:
    using pf::TabBarController::TabBarController;
    /// The selected screen's answers.
    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;
};

class VLPortraitNavigationController : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return pf::InterfaceOrientation::Portrait;
    }
    unsigned long supportedInterfaceOrientations() const override { return pf::kInterfaceOrientationMaskPortrait; }
};
