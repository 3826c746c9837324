/*
 * Positions a label's text by computing its rectangle before the base class draws it.
 * drawTextInRect() asks textRectForBounds() for the place, which combines the insets with the
 * vertical alignment; the setters only store a value and request a redraw when it differs.
 */
#include "app/toolkit/VLLabel.h"

#include <cmath>

void VLLabel::setVerticalTextAlignment(long alignment) {
    if (alignment == verticalTextAlignment_) return;
    verticalTextAlignment_ = alignment;
    setNeedsDisplay();
}

void VLLabel::setTextInsets(const pf::EdgeInsets& insets) {
    if (insets == textInsets_) return;
    textInsets_ = insets;
    setNeedsDisplay();
}

pf::Rect VLLabel::textRectForBounds(const pf::Rect& bounds, long numberOfLines) const {
    // Laid out between the insets, the text keeps its own size: a rectangle
    // cut by the insets after the layout would truncate it.
    const pf::Rect inner(bounds.origin.x + textInsets_.left, bounds.origin.y + textInsets_.top,
                         bounds.size.width - textInsets_.left - textInsets_.right,
                         bounds.size.height - textInsets_.top - textInsets_.bottom);
    // The base class measures the text in the reduced area: bounds of 100 by 40 with insets of 5
    // on each side leave 90 by 30 for the layout.
    const pf::Rect text = pf::Label::textRectForBounds(inner, numberOfLines);
    double top = bounds.origin.y;
    if (verticalTextAlignment_ == kVLVerticalTextAlignmentMiddle)
        top = std::ceil((bounds.size.height - text.size.height) / 2);
    else if (verticalTextAlignment_ == kVLVerticalTextAlignmentBottom)
        top = bounds.size.height - text.size.height;
    // Width and height come from the measured text, not from the bounds, and the left edge already
    // includes the left inset.
    return pf::Rect(inner.origin.x, top + textInsets_.top, text.size.width, text.size.height);
}

void VLLabel::drawTextInRect(const pf::Rect& rect) {
    pf::Label::drawTextInRect(textRectForBounds(rect, numberOfLines()));
}
