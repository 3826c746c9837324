#pragma once

// A view whose border and corners are given in its layout resource; each
// layout copies them into its layer.

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

class VLERoundedBorderView : public pf::View {
public:
    using pf::View::View;

    long borderWidth = 0;
    pf::ColorPtr borderColor;
    double cornerRadius = 0;

    void layoutSubviews() override {
        pf::View::layoutSubviews();
        layer()->setBorderWidth(static_cast<double>(borderWidth));
        layer()->setBorderColor(borderColor);
        layer()->setCornerRadius(cornerRadius);
    }
    std::string className() const override { return "VLERoundedBorderView"; }
};
