#pragma once

// Turning downloaded or cached bytes into images, and the scale a cache key
// announces.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

/// Whether the data looks like GIF: its first byte is 'G'.
bool imx_isGIF(const pf::Data& data);
/// A GIF's image, else the platform decoder's image; none when nothing decodes it.
/// With `minLongSide` pixels, a larger still image is decoded small where its
/// codec can, its longer side not below that (`ImageSource::createImageAtIndex`).
pf::ImagePtr imx_imageWithData(const pf::Data& data, long minLongSide = 0);
/// An animated image of GIF data with several frames (each frame's delay
/// from `frameDurationAtIndex`), an ordinary image for one frame, none for
/// none.
pf::ImagePtr imx_animatedGIFWithData(const pf::Data& data);
/// Seconds a frame shows: the unclamped delay, else the delay, else 0.1;
/// under 0.011 counts as 0.1 (both single-precision values).
double frameDurationAtIndex(const std::optional<double>& unclampedDelayTime, const std::optional<double>& delayTime);
/// The bundle's "name@2x.gif" on a screen of scale above 1, else
/// "name.gif", as `imx_animatedGIFWithData`; without either, the named
/// image of that name.
pf::ImagePtr imx_animatedGIFNamed(const std::string& name);
/// The animation filled into `size` (points): scaled by the larger of the
/// two factors, centred on the longer side, every frame drawn in turn into
/// one context of that size at the screen's scale (not cleared between
/// frames) and taken after each draw; the duration stays. The image itself
/// when it already has the size or the size is 0 by 0; none for an image
/// without frames.
pf::ImagePtr imx_animatedImageByScalingAndCroppingToSize(const pf::ImagePtr& image, pf::Size size);
/// The image with scale 2 when the key ends in "@2x." and a 3- or
/// 4-character extension, else 1, over the same pixels.
pf::ImagePtr IMXScaledImageForKey(const std::string& key, const pf::ImagePtr& image);
/// The scale `IMXScaledImageForKey` gives the key's images.
double IMXScaleForKey(const std::string& key);
