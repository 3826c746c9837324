#pragma once

// The pixels of a view's last draw, kept by its layer for renders to
// composite again. Not part of the platform's interface.

#include <memory>

#include "platform/ui/Geometry.h"

namespace pf {
class GraphicsContext;
}

namespace pf::internal {

struct BackingStore {
    std::shared_ptr<GraphicsContext> context;
    /// The view's bounds and the device pixels a point when it was drawn.
    Rect bounds;
    double scale = 0;
    /// Cleared by setNeedsDisplay.
    bool valid = false;
};

}  // namespace pf::internal
