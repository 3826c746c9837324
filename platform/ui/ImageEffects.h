#pragma once

// The blur the platform's sample effects give: a blur of a radius in
// points, the colours' saturation scaled, then a tint laid over, kept
// within the image's coverage.

#include <memory>

namespace pf {

class Color;
class Image;

/// The image blurred (about a Gaussian of `radius` points, at the image's
/// scale), its saturation multiplied by `saturationDeltaFactor` (1 keeps
/// it, 0 is grey), then covered with the tint colour at the colour's alpha
/// (none: no tint). An upright image of the same size and scale; none for
/// an image without pixels. A radius below one pixel does not blur.
std::shared_ptr<Image> applyBlurWithRadius(const Image& image, double radius, const Color* tintColor,
                                           double saturationDeltaFactor);

}  // namespace pf
