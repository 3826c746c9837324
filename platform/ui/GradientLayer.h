#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Layer.h"

namespace pf {

/// A layer filled with a gradient through its colours, evenly spaced from
/// `startPoint` to `endPoint` (unit coordinates; top to bottom by default).
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }

    const std::vector<ColorPtr>& colors() const { return colors_; }
    void setColors(std::vector<ColorPtr> colors) { colors_ = std::move(colors); }
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p) { startPoint_ = p; }
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point p) { endPoint_ = p; }

private:
    std::vector<ColorPtr> colors_;
    Point startPoint_{0.5, 0};
    Point endPoint_{0.5, 1};
};

}  // namespace pf
