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
    pf::Rect rect = pf::Label::textRectForBounds(bounds, numberOfLines);
    double top = rect.origin.y;
    if (verticalTextAlignment_ == kVLVerticalTextAlignmentMiddle)
        top = std::ceil((bounds.size.height - rect.size.height) / 2);
    else if (verticalTextAlignment_ == kVLVerticalTextAlignmentBottom)
        top = bounds.size.height - rect.size.height;
    return pf::Rect(rect.origin.x + textInsets_.left, top + textInsets_.top,
                    rect.size.width - textInsets_.left - textInsets_.right,
                    rect.size.height - textInsets_.top - textInsets_.bottom);
}

void VLLabel::drawTextInRect(const pf::Rect& rect) {
    pf::Label::drawTextInRect(textRectForBounds(rect, numberOfLines()));
}
