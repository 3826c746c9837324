#pragma once

// The container of the search screens: upright only on a phone (also when
// the device cannot tell its idiom), landscape either way on a tablet.

#include <memory>

#include "platform/ui/NavigationController.h"

class VLNotRotatingNavigationController : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    static std::shared_ptr<VLNotRotatingNavigationController> create() {
        return std::make_shared<VLNotRotatingNavigationController>();
    }

    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;
    std::string className() const override { return "VLNotRotatingNavigationController"; }
};
