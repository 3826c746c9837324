#pragma once

// Streaming to TVs; "Next" in the flow, "Close" outside it. Main thread only.

#include "app/notifications/VLGettingStartedCard.h"

class VLStreamingServiceController : public VLGettingStartedCard {
public:
    static std::shared_ptr<VLStreamingServiceController> create() {
        return std::make_shared<VLStreamingServiceController>();
    }
    long representedIdentifierType() const override { return 2; }
    unsigned long analyticsContentCode() const override { return 59; }
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "VLStreamingServiceController"; }

protected:
    std::string buttonTitle() const override { return nextOrClose(); }
    bool roundsButtonCorners() const override { return true; }
    bool hasArtwork() const override { return true; }
    std::string titleText() const override;
    std::string explanationText() const override;
};
