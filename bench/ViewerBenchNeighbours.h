#pragma once

// The photo viewer's neighbours for its benchmarks: no casting, no counts, no prompts.

#include <memory>

#include "app/viewer/VLImageViewerNeighbours.h"

class QuietViewerBenchNeighbours : public VLImageViewerAppNeighbours {
public:
    bool isCastConnected() const override { return false; }
    bool shouldDisplayStreamingButton() const override { return false; }
    bool isRelayConnection() const override { return false; }
    void incViewCountOfItem(const std::shared_ptr<VLBaseItem>&) override {}
    void userDidSignificantEvent() override {}
    void rateApp() override {}
    bool isDuringMailPresentation() const override { return false; }
    void showNoImageAvailableAlert() override {}
};
