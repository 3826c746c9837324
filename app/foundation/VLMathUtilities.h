#pragma once

#include "platform/ui/Geometry.h"

/// The largest rectangle of the shape `aspectRatio` (height / width) centred
/// in `rect`: narrower when `rect` is wider than the shape, lower when it is
/// taller. `rect` unchanged when the ratio is not above 0 (or not a number)
/// or the shapes are equal.
pf::Rect aspectFitFrameFromRect(const pf::Rect& rect, double aspectRatio);
