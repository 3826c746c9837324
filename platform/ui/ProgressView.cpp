#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, 2)), style_(style) {}

void ProgressView::setProgress(double progress, bool) {
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const {
    return {size.width, 2};
}

std::string ProgressView::screenText() const {
    return "progress " + std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
}

}  // namespace pf
