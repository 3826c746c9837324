#pragma once

// A label whose text is drawn inside its rectangle less the edge insets.

#include "platform/ui/Label.h"

class VLLabelWithEdgeInsets : public pf::Label {
public:
    using pf::Label::Label;
    static std::shared_ptr<VLLabelWithEdgeInsets> create(const pf::Rect& frame = {}) {
        return std::make_shared<VLLabelWithEdgeInsets>(frame);
    }
    const pf::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const pf::EdgeInsets& insets) { edgeInsets_ = insets; }
    /// The rectangle the text is drawn in for `rect`.
    pf::Rect insetRect(const pf::Rect& rect) const;
    void drawTextInRect(const pf::Rect& rect) override;

private:
    pf::EdgeInsets edgeInsets_;
};
