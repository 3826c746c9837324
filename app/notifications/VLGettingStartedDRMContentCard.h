/*
 * Fills in the shared card for identifier type 4 by overriding its hooks, and leaves the button's
 * title and action to the base class.
 */
#pragma once

// The protected-content warning, completed once it has appeared. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLGettingStartedDRMContentCard : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLGettingStartedDRMContentCard> create() {
        return std::make_shared<VLGettingStartedDRMContentCard>();
    }
    long representedIdentifierType() const override { return 4; }
    unsigned long analyticsContentCode() const override { return 61; }
    Completion completion() const override { return Completion::AfterAppear; }
    std::string className() const override { return "VLGettingStartedDRMContentCard"; }

protected:
    // This and the three flags below are false in the base class, so dropping an override quietly
    // turns that feature off for this card.
    bool reportsOnNext() const override { return true; }
    bool roundsButtonCorners() const override { return true; }
    bool shrinksButtonTitle() const override { return true; }
    bool hasArtwork() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;
};
