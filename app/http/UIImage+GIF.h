#pragma once

// Turning downloaded or cached bytes into images, and the scale a cache key
// announces.

#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

/// Whether the data looks like GIF: its first byte is 'G'.
bool imx_isGIF(const pf::Data& data);
/// A GIF's image, else the platform decoder's image; none when nothing decodes it.
pf::ImagePtr imx_imageWithData(const pf::Data& data);
/// The image of GIF data, none for none.
pf::ImagePtr imx_animatedGIFWithData(const pf::Data& data);
/// The image with scale 2 when the key ends in "@2x." and a 3- or
/// 4-character extension, else 1, over the same pixels.
pf::ImagePtr IMXScaledImageForKey(const std::string& key, const pf::ImagePtr& image);
