/*
 * Fixes the card's identity and choices by overriding its base class's virtual methods, with the
 * two texts and the button's action defined in the source file.
 */
#pragma once

// Adding private folders; its button starts the play-a-video lesson's screen. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLGettingStartedSharedFoldersCard : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLGettingStartedSharedFoldersCard> create() {
        return std::make_shared<VLGettingStartedSharedFoldersCard>();
    }
    // Has to stay the same number as the identifier that buttonAction() clears, or the button
    // would act on another notification.
    long representedIdentifierType() const override { return 6; }
    unsigned long analyticsContentCode() const override { return 62; }
    Completion completion() const override { return Completion::AfterAppear; }
    std::string className() const override { return "VLGettingStartedSharedFoldersCard"; }

protected:
    bool reportsOnNext() const override { return true; }
    std::string buttonTitle() const override { return std::string("Ok"); }
    bool hasArtwork() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;
    void buttonAction() override;
};
