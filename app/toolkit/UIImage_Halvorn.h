#pragma once

// The themed navigation-bar images, each built once from its bundle image
// and kept, and tinting an image with a colour.

#include <memory>

namespace pf {
class Color;
class Image;
}  // namespace pf

// The bundle image the back button shows, kActionBarReturnButtonImageDefault.
#include "app/actionbar/VLActionBarConstants.h"

/// The bundle image of that name, stretchable with the caps; none when the bundle has none.
std::shared_ptr<pf::Image> stretchableBundleImage(const char* name, long leftCap, long topCap);

/// "iOS7StyleSmallNavigation", stretchable with caps 0 and 0.
std::shared_ptr<pf::Image> navigationBarBackgroundImageFlatStyleTheme();
/// `kActionBarReturnButtonImageDefault`, stretchable with left cap 18 and top cap 0.
std::shared_ptr<pf::Image> navigationBarBackButtonImageiPhone();
/// "forwardNavButton", stretchable with left cap 18 and top cap 0.
std::shared_ptr<pf::Image> navigationBarForwardButtonImageiPhone();

/// A copy of the image, of its size and scale, painted with the colour
/// wherever the image has coverage, keeping its alpha. None without pixels.
std::shared_ptr<pf::Image> fillWithColor(const pf::Image& image, const pf::Color& color);
