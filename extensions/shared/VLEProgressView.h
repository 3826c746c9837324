#pragma once

// The horizontal bar of an upload row: a fill layer over a background layer,
// the fill as wide as the progress (0 to 100). A finished bar fades out and
// stays invisible until a lower value shows it again.

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

inline constexpr char kVLEProgressViewFadeAnimationKey[] = "fadeAnimation";

class VLEProgressView : public pf::View {
public:
    using pf::View::View;

    double progress() const { return progress_; }
    /// An unchanged value does nothing; 100 fades the bar out, any other value shows it again.
    void setProgress(double progress);

    pf::ColorPtr progressFillColor;
    pf::ColorPtr backgroundFillColor;
    const std::shared_ptr<pf::Layer>& fillLayer() const { return fillLayer_; }
    const std::shared_ptr<pf::Layer>& backgroundLayer() const { return backgroundLayer_; }

    void layoutSubviews() override;
    std::string className() const override { return "VLEProgressView"; }

private:
    double progress_ = 0;
    std::shared_ptr<pf::Layer> fillLayer_;
    std::shared_ptr<pf::Layer> backgroundLayer_;
};
