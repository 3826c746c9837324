/*
 * Shrinks the rectangle by the insets before the base label draws in it; insets of 5 on each side
 * turn 100 by 40 into 90 by 30.
 */
#include "app/toolkit/VLLabelWithEdgeInsets.h"

pf::Rect VLLabelWithEdgeInsets::insetRect(const pf::Rect& rect) const {
    return pf::Rect(rect.origin.x + edgeInsets_.left, rect.origin.y + edgeInsets_.top,
                    rect.size.width - edgeInsets_.left - edgeInsets_.right,
                    rect.size.height - edgeInsets_.top - edgeInsets_.bottom);
}

void VLLabelWithEdgeInsets::drawTextInRect(const pf::Rect& rect) {
    pf::Label::drawTextInRect(insetRect(rect));
}
