#pragma once

// A label that places its text with insets and a vertical alignment (top,
// middle or bottom) instead of always centring it.

#include "platform/ui/Label.h"

class VLLabel : public pf::Label {
public:
    enum VerticalTextAlignment : long {
        kVLVerticalTextAlignmentTop = 0,
        kVLVerticalTextAlignmentMiddle = 1,
        kVLVerticalTextAlignmentBottom = 2
    };

    using pf::Label::Label;
    static std::shared_ptr<VLLabel> create(const pf::Rect& frame = {}) { return std::make_shared<VLLabel>(frame); }

    long verticalTextAlignment() const { return verticalTextAlignment_; }
    /// Redraws only on a change.
    void setVerticalTextAlignment(long alignment);
    const pf::EdgeInsets& textInsets() const { return textInsets_; }
    void setTextInsets(const pf::EdgeInsets& insets);

    pf::Rect textRectForBounds(const pf::Rect& bounds, long numberOfLines) const override;
    void drawTextInRect(const pf::Rect& rect) override;

private:
    long verticalTextAlignment_ = kVLVerticalTextAlignmentTop;
    pf::EdgeInsets textInsets_;
};
