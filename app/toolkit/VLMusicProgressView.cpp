/*
 * Gives a progress view a thin rounded border and lays out its track, fill, indicator and cancel
 * button side by side. create does the styling once the object exists, and layoutSubviews derives
 * each frame from the bounds and the current progress.
 */
#include "app/toolkit/VLMusicProgressView.h"

#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"

namespace {
// The share of the width the track takes, in single precision as the row's layout has it.
constexpr float kTrackShare = 0.8f;
}  // namespace

VLMusicProgressView::VLMusicProgressView(const pf::Rect& frame) : VLProgressView(frame, 4) {}

std::shared_ptr<VLMusicProgressView> VLMusicProgressView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLMusicProgressView>(frame);
    view->setupDefaults();
    view->setClipsToBounds(true);
    view->layer()->setBorderColor(
        pf::Color::colorWithRed(static_cast<float>(0.8), static_cast<float>(0.79), static_cast<float>(0.79), 1));
    view->layer()->setBorderWidth(1);
    view->layer()->setCornerRadius(2);
    view->setBackgroundColor(pf::Color::whiteColor());
    view->setProgress(0);
    view->setDelegate(nullptr);
    view->changeDownloadProgressWithStyle(0);
    return view;
}

void VLMusicProgressView::layoutSubviews() {
    // The base layout runs first, so the frames set below replace its own.
    VLProgressView::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // For bounds of 300 by 20 at progress 0.5, the track is 240 wide from x 1, the button starts
    // at 242 with width 57, the fill is 120 wide, and the indicator stands at 121.
    const double a = std::floor(w * static_cast<double>(kTrackShare));
    const double rowHeight = h - 2;
    emptyBar()->setFrame(pf::Rect(1, 0, a, rowHeight));
    cancelButton()->setFrame(pf::Rect(a + 2, 0, w - (a + 2) - 1, rowHeight));
    progressBar()->setFrame(pf::Rect(1, 0, std::floor(a * progress()), rowHeight));
    progressBarIndicator()->setFrame(pf::Rect(progressBar()->frame().maxX(), 0, 3, h));
}
