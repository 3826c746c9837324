#pragma once

// The navigation controller of the moments screens: landscape on a tablet
// (turning between its two sides), portrait on a phone and wherever the
// device reports no idiom.

#include "platform/ui/NavigationController.h"

class VLMomentsNavigationController : public pf::NavigationController {
public:
    using pf::NavigationController::NavigationController;
    bool shouldAutorotate() const override;
    unsigned long supportedInterfaceOrientations() const override;
};
