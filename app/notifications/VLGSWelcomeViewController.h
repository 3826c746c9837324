/*
 * Gives the shared card code the identifier type to complete, the analytics code to report and
 * rounded button corners, while the button keeps the inherited action of turning the page or
 * dismissing the card.
 */
#pragma once

// The first card: the welcome. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLGSWelcomeViewController : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLGSWelcomeViewController> create() { return std::make_shared<VLGSWelcomeViewController>(); }
    long representedIdentifierType() const override { return 1; }
    unsigned long analyticsContentCode() const override { return 58; }
    void viewDidLoad() override;
    std::string className() const override { return "VLGSWelcomeViewController"; }

protected:
    bool roundsButtonCorners() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;
};
