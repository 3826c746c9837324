#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"

namespace pf {

/// A layer filled with a gradient through its colours from `startPoint` to
/// `endPoint` (unit coordinates; top to bottom by default), at `locations`
/// (0..1, one per colour) or evenly spaced when there are none.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }

    const std::vector<ColorPtr>& colors() const { return colors_; }
    void setColors(std::vector<ColorPtr> colors) { colors_ = std::move(colors); }
    const std::vector<double>& locations() const { return locations_; }
    void setLocations(std::vector<double> locations) { locations_ = std::move(locations); }
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p) { startPoint_ = p; }
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p) { endPoint_ = p; }

private:
    std::vector<ColorPtr> colors_;
    std::vector<double> locations_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

}  // namespace pf
