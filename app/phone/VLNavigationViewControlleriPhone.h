#pragma once

// The app's navigation container: the root screens and every routed modal
// screen stand inside one.

#include "platform/ui/NavigationController.h"

class VLNavigationViewControlleriPhone : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    static std::shared_ptr<VLNavigationViewControlleriPhone> initWithRootViewController(
        const std::shared_ptr<pf::ViewController>& root) {
        return std::make_shared<VLNavigationViewControlleriPhone>(root);
    }
};
