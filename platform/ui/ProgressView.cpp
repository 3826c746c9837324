/*
 * Draws a flat progress bar, a track with the done part painted over it, and describes it as a
 * whole percentage.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/GraphicsContext.h"

namespace pf {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, 2)), style_(style) {}

void ProgressView::setProgress(double progress, bool) {
    // NaN is caught first because std::clamp would hand it back; 1.7 becomes 1 and -0.2 becomes 0.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const {
    return {size.width, 2};
}

std::string ProgressView::screenText() const {
    // Rounded to the nearest percent: 0.256 reads as 26%.
    return "progress " + std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
}

void ProgressView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    context->saveGState();
    if (trackTint_) {
        context->setFillColor(*trackTint_);
    } else {
        context->setFillColor(0.72, 0.72, 0.72, 1);
    }
    context->fillRect(b);
    context->setFillColor(*(progressTint_ ? progressTint_ : tintColor()));
    // At 0.25 a bar 150 wide is filled for 37.5.
    context->fillRect(Rect(b.minX(), b.minY(), b.width() * std::clamp(progress_, 0.0, 1.0), b.height()));
    context->restoreGState();
}

}  // namespace pf
