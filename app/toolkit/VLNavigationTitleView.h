#pragma once

#include "platform/ui/Label.h"

/// A title label that centres its text over the whole navigation bar (its
/// superview) rather than over the room left between the bar buttons, as
/// long as the text fits inside the label; always centred vertically.
class VLNavigationTitleView : public pf::Label {
public:
    using pf::Label::Label;
    static std::shared_ptr<VLNavigationTitleView> create(const pf::Rect& frame = {}) {
        return std::make_shared<VLNavigationTitleView>(frame);
    }

    pf::Rect textRectForBounds(const pf::Rect& bounds, long numberOfLines) const override;
    /// Draws the text in `textRectForBounds` of the bounds with one line; the rectangle given is not used.
    void drawTextInRect(const pf::Rect& rect) override;
};
