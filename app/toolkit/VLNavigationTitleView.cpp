/*
 * Places a title by the middle of its superview instead of its own middle. textRectForBounds
 * computes the position in label coordinates, and drawTextInRect paints a single line there, so
 * measuring and drawing agree.
 */
#include "app/toolkit/VLNavigationTitleView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextMetrics.h"

namespace {

constexpr double kMeasureSide = 999;
// Line-fragment origin and font leading.
constexpr long kMeasureOptions = 3;

}  // namespace

pf::Rect VLNavigationTitleView::textRectForBounds(const pf::Rect& bounds, long numberOfLines) const {
    const pf::Rect own = pf::Label::textRectForBounds(bounds, numberOfLines);
    auto bar = superview();
    // Without a superview there is nothing to centre on, so the label's normal rectangle stands.
    if (!bar) return own;
    const pf::Rect measured =
        pf::boundingRectWithSize(text(), pf::Size{kMeasureSide, kMeasureSide}, kMeasureOptions, *font());
    const double tw = measured.size.width, th = measured.size.height;
    const pf::Rect frame = this->frame();
    double x = own.origin.x;
    // Take a bar 320 wide and a text 100 wide: the text should start at 110 on the bar. A label at
    // x 60, 200 wide, gives 50. One at x 150 would give -40, raised to 0. One at x 20, 120 wide,
    // gives 90, pulled back to 20 so the end stays inside.
    if (tw < frame.size.width) {
        // Centred on the bar, kept inside the label.
        const pf::Point onBar{std::ceil((bar->bounds().size.width - tw) * 0.5), 0};
        x = std::max(0.0, convertPointFromView(onBar, bar.get()).x);
        if (x + own.size.width > frame.size.width) x -= x + own.size.width - frame.size.width;
    }
    const double y = std::ceil((frame.size.height - th) * 0.5);
    return pf::Rect{{x, y}, own.size};
}

void VLNavigationTitleView::drawTextInRect(const pf::Rect& /*rect*/) {
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context || text().empty()) return;
    const pf::Rect place = textRectForBounds(bounds(), 1);
    const auto shownFont = displayedFont();
    const auto lines = displayedLines();
    context->setFillColor(*textColor());
    // The descender is negative, so the bracket is the line's spare height, split evenly above and
    // below the glyphs.
    const double baseline = place.origin.y + shownFont->ascender() +
                            (shownFont->lineHeight() - shownFont->ascender() + shownFont->descender()) / 2;
    context->showText(lines.empty() ? text() : lines.front(), {place.origin.x, baseline}, *shownFont);
}
