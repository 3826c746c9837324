#pragma once

// Drawing a tree of standalone layers (not views) into a graphics context,
// as they show at a moment of the layer clock: the values of their running
// or held property animations applied. Layers under an affine transform are
// drawn exactly; a layer under perspective is drawn through the affine map of
// three of its projected corners, which is for looking at, not measuring
// (tests compare the matrices). Layers seen edge-on or from behind the eye
// are left out. Sublayers are drawn in tree order, without depth sorting.

#include <optional>

#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transform3D.h"

namespace pf {

class GraphicsContext;

/// The value a layer shows for a key path at `mediaTime`: its own, or that of
/// its animation under that path (in a group too). Paths: "opacity",
/// "position.x", "position.y", "bounds.size.width", "bounds.size.height" and
/// the transform parts "transform.rotation.x|y|z" and
/// "transform.translation.x|y|z" (also under "sublayerTransform.").
double presentationNumber(const Layer& layer, const std::string& keyPath, double mediaTime);
/// The transform or sublayer transform a layer shows: its own with the
/// animated parts, composed as rotation (x, y, z), then translation, then the
/// layer's own matrix (its perspective), as the layer's parts are recomposed.
Transform3D presentationTransform(const Layer& layer, bool sublayer, double mediaTime);

/// The layer's placement in its superlayer's space (anchor, transform, position).
Transform3D presentationPlacement(const Layer& layer, double mediaTime);

/// The affine map through three projected corners that puts a layer's face
/// (its bounds, origin at 0) into root's bounds space; none when seen edge-on,
/// from behind the eye, or when the layer is not under `root`.
std::optional<AffineTransform> projectedFaceTransform(const Layer& layer, const Layer& root, double mediaTime);

/// The tree under `root` drawn in root's bounds space (its origin at the
/// context's top left): background colour, contents (stretched over the
/// bounds), then sublayers, clipped when a layer masks to bounds, faded by
/// the opacities above it.
void renderLayerInContext(const Layer& root, GraphicsContext& context, double mediaTime);
void renderLayerInContext(const Layer& root, GraphicsContext& context);

}  // namespace pf
