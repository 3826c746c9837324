/*
 * Sets up the shared card for identifier type 5 through overrides, with create() as the factory;
 * the button keeps the base's title.
 */
#pragma once

// The remote web-access folders; its button leads to the shared-folders card. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLGettingStartedFerrowynContentCard : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLGettingStartedFerrowynContentCard> create() {
        return std::make_shared<VLGettingStartedFerrowynContentCard>();
    }
    long representedIdentifierType() const override { return 5; }
    unsigned long analyticsContentCode() const override { return 62; }
    Completion completion() const override { return Completion::AfterAppear; }
    std::string className() const override { return "VLGettingStartedFerrowynContentCard"; }

protected:
    bool reportsOnNext() const override { return true; }
    bool hasArtwork() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;
    // Replaces the base's action and does not call it, so this card has to dismiss itself and
    // clear its own notification.
    void buttonAction() override;
};
