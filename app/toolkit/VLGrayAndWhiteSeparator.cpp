/*
 * Paints the separator directly as two stacked filled rectangles.
 */
#include "app/toolkit/VLGrayAndWhiteSeparator.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"

void VLGrayAndWhiteSeparator::drawRect(const pf::Rect& rect) {
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    // Rounding down keeps the boundary on a whole unit and leaves the odd one to white: height 5
    // gives 2 gray and 3 white.
    const double grayHeight = std::floor(rect.size.height / 2);
    context->setFillColor(0.624, 0.631, 0.627, 1);
    context->fillRect(pf::Rect(rect.origin.x, rect.origin.y, rect.size.width, grayHeight));
    context->setFillColor(1, 1, 1, 1);
    context->fillRect(
        pf::Rect(rect.origin.x, rect.origin.y + grayHeight, rect.size.width, rect.size.height - grayHeight));
}
