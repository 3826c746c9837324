/*
 * Fixes the choices that the getting-started card leaves to its subclasses, such as its
 * identifier, analytics code and button look, and leaves the texts and artwork to the source file.
 */
#pragma once

// Automatic upload; completes nothing itself. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLAutoUploadController : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLAutoUploadController> create() { return std::make_shared<VLAutoUploadController>(); }
    long representedIdentifierType() const override { return 3; }
    unsigned long analyticsContentCode() const override { return 60; }
    Completion completion() const override { return Completion::None; }
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "VLAutoUploadController"; }

protected:
    std::string buttonTitle() const override { return nextOrClose(); }
    bool roundsButtonCorners() const override { return true; }
    bool shrinksButtonTitle() const override { return true; }
    bool hasArtwork() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;

private:
    // Kept per card, so a newly created one, whose artwork has its full height again, is trimmed
    // afresh.
    bool artworkTrimmed_ = false;
};
