#pragma once

// Downscaling photo files and redrawing images at a size: what the photo
// feed and the thumbnail operations scale with. The file functions decode
// only as much as the size needs (JPEG scales while decoding) and apply the
// file's orientation; they run one at a time on a serial resizing queue, so
// large decodes never overlap.

#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

/// `imageResizedToSize` modes.
inline constexpr long kVLResizeModeFit = 1;
inline constexpr long kVLResizeModeFill = 2;

/// Pixel budgets of `maxPrefferedTotalSizeForDownscaling`.
inline constexpr long long kVLDownscalingBudgetLowPerformance = 8388608;
inline constexpr long long kVLDownscalingBudget = 10485760;

/// An upright image of the file whose longer side is at most the larger of
/// the two sides of `maxSize` (never enlarged); none when the file is no
/// readable image.
pf::ImagePtr vlScaledImageFromImageAtPath(const std::string& path, pf::Size maxSize);
/// The same, sized so that width x height stays within `pixelCount`; the
/// whole image when it is already within it.
pf::ImagePtr vlScaledImageFromImageAtPathToMaxTotalSize(const std::string& path, long long pixelCount);

/// A copy redrawn into a bitmap of `size` points at `scale`: mode 2 fills
/// the size keeping the shape and cuts the overhang equally from both sides,
/// mode 1 fits inside it, other modes stretch. None for an image without pixels.
pf::ImagePtr imageResizedToSize(const pf::Image& image, pf::Size size, long resizeMode, double scale);

/// The pixel budget for downscaled photos, decided once: 8388608 on a
/// low-performance device, otherwise 10485760.
long long maxPrefferedTotalSizeForDownscaling();
/// Whether this is a low-performance device (the first call of the budget
/// reads it; tests and the device facts set it before).
void VLSetLowPerformanceDevice(bool lowPerformance);
