/*
 * Fits a shape into a rectangle by keeping the side that limits it and shrinking the other about
 * the same centre.
 */
#include "app/foundation/VLMathUtilities.h"

pf::Rect aspectFitFrameFromRect(const pf::Rect& rect, double aspectRatio) {
    if (!(aspectRatio > 0)) return rect;
    const double width = rect.size.width;
    const double height = rect.size.height;
    const double shape = height / width;
    if (shape == aspectRatio) return rect;
    pf::Rect fitted = rect;
    // A 200 by 100 rect with ratio 1 has shape 0.5, so the width becomes 100 and x moves by 50.
    if (shape < aspectRatio) {
        fitted.size.width = height / aspectRatio;
        fitted.origin.x += (width - fitted.size.width) / 2;
    } else {
        fitted.size.height = width * aspectRatio;
        fitted.origin.y += (height - fitted.size.height) / 2;
    }
    return fitted;
}
