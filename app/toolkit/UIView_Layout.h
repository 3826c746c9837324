#pragma once

// Frame shortcuts, the descendants list and a blurred snapshot of views,
// and the selected-cell background (the view layout category's methods, as
// free functions).

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"

namespace pf {
class Image;
class View;
}  // namespace pf

pf::Point frameOrigin(const pf::View& view);
/// Moves the frame, keeping its size.
void setFrameOrigin(pf::View& view, pf::Point origin);
pf::Size frameSize(const pf::View& view);
/// Resizes the frame, keeping its origin.
void setFrameSize(pf::View& view, pf::Size size);
double frameWidth(const pf::View& view);
double frameHeight(const pf::View& view);
void setFrameWidth(pf::View& view, double width);
void setFrameHeight(pf::View& view, double height);
/// The view, then all its descendants, depth first in subview order.
std::vector<std::shared_ptr<pf::View>> allSubViews(const std::shared_ptr<pf::View>& view);
/// The view and its subviews drawn at the screen's scale, blurred
/// (radius 30, white at 0.3 over it, saturation 1.8). None for empty bounds.
std::shared_ptr<pf::Image> blurredSnapshot(pf::View& view);
/// A new plain view in `halvornBlueColor`, for selected cells.
std::shared_ptr<pf::View> selectedBackgroundView();
