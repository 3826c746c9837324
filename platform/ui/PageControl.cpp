/*
 * Turns a finished touch into a step of one page and keeps the current page within the page count.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace pf {

namespace {
constexpr double kPageDotPitch = 16;
}

void PageControl::setNumberOfPages(long pages) {
    numberOfPages_ = std::max(0L, pages);
    // Clamps the current page again: on page 4 of 5, a new count of 3 moves it to 2.
    setCurrentPage(currentPage_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    setNeedsDisplay();
}

void PageControl::endTrackingWithTouch(const Touch& touch, const Event*) {
    if (!isEnabled() || numberOfPages_ == 0) return;
    const Point p = touch.locationInView(this);
    if (!isInsideForTracking(p)) return;
    const Rect b = bounds();
    const double row = static_cast<double>(numberOfPages_) * kPageDotPitch;
    // With 5 pages, page 0 and midX 100, the row is 80 wide and the current dot's centre is 100 -
    // 40 + 8 = 68. A touch at 90 moves to page 1; one at 60 asks for -1, is clamped to 0 and sends
    // nothing.
    const double currentCentre = b.midX() - row / 2 + (static_cast<double>(currentPage_) + 0.5) * kPageDotPitch;
    const long before = currentPage_;
    setCurrentPage(p.x > currentCentre ? currentPage_ + 1 : currentPage_ - 1);
    if (currentPage_ != before) sendActionsForControlEvents(kControlEventValueChanged);
}

Size PageControl::sizeThatFits(Size) const {
    return {static_cast<double>(numberOfPages_) * kPageDotPitch, 37};
}

std::string PageControl::screenText() const {
    if (numberOfPages_ == 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return {};
    return "page " + std::to_string(currentPage_ + 1) + " of " + std::to_string(numberOfPages_);
}

}  // namespace pf
