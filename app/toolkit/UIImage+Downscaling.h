#pragma once

// Turning photo files into smaller images within a pixel budget or a box,
// and redrawing images at a size. Files below the fast-path size limit go
// to the image source's thumbnail decoder (JPEG scales while decoding, the
// orientation applied); larger ones, on a capable phone and unless BMP or
// GIF, are downsized band by band so that no more than one band of source
// rows is ever decoded. File downscaling runs one file at a time, on one
// serial queue, with the caller waiting.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace pf {
class DispatchQueue;
class ImageSource;
}  // namespace pf

/// `imageResizedToSize` modes; any other value stretches.
inline constexpr long kVLResizeModeFit = 1;
inline constexpr long kVLResizeModeFill = 2;

/// Pixel budgets of `maxPrefferedTotalSizeForDownscaling`.
inline constexpr long long kVLDownscalingBudgetLowPerformance = 8388608;
inline constexpr long long kVLDownscalingBudget = 10485760;
/// Files at or above these sizes (bytes) skip the fast path.
inline constexpr double kVLFastDownscaleFileLimit = 78643200;                // 75 MiB
inline constexpr double kVLFastDownscaleFileLimitLowPerformance = 31457280;  // 30 MiB
/// The slow path's band: at most this many source pixels (10 MiB at 4 bytes).
inline constexpr double kVLDownsizeBandSourcePixels = 2621440;
/// Destination rows by which neighbouring bands overlap, hiding the seams.
inline constexpr double kVLDownsizeSeamOverlap = 2;
inline constexpr const char* kVLImageResizingQueueLabel = "com.halvorn.ImageResizingQueue";

using VLImageSourcePtr = std::shared_ptr<pf::ImageSource>;

/// The pixel budget for the phone, decided on first use.
long long maxPrefferedTotalSizeForDownscaling();
/// The one serial queue file downscaling runs on.
std::shared_ptr<pf::DispatchQueue> scalingImagesQueue();

/// An image of the file within the pixel budget, or none.
pf::ImagePtr vlScaledImageFromImageAtPathToMaxTotalSize(const std::string& path, double maxTotalSize);
/// An image of the file whose longer side is at most the box's larger side, or none.
pf::ImagePtr vlScaledImageFromImageAtPath(const std::string& path, pf::Size maxSize);
/// The fast path on bytes in memory: no queue, no size or type test. None
/// for empty data or data that is no image.
pf::ImagePtr vlScaledImageFromDataToMaxTotalSize(std::vector<std::uint8_t> data, double maxTotalSize);
/// The fast path within a budget: the image's own size when it is within it.
pf::ImagePtr vlScaledImageFromImageSourceToMaxTotalSize(const VLImageSourcePtr& source, double maxTotalSize);
/// The fast path into a box: a thumbnail from the full image, upright,
/// whose longer side is at most the box's larger side.
pf::ImagePtr vlScaledImageFromImageSource(const VLImageSourcePtr& source, pf::Size maxSize);
/// A source over the file; none for an empty path or a file that cannot be opened.
VLImageSourcePtr vlImageSourceForImageAtPath(const std::string& path);
/// Whether the file is small enough for the fast path (unreadable: size 0).
bool canFastDownscaleImageFromImageSource(const VLImageSourcePtr& source, const std::string& path);
bool canFastDownscaleImageOfSize(double size);
/// Whether the band-by-band path may take this image: not on a
/// low-performance phone, never for BMP or GIF.
bool canSlowDownloadImageFromImageSource(const VLImageSourcePtr& source);
/// The band-by-band downsizing within the budget (never enlarging); none
/// for a file that cannot be opened, an image of no pixels, or a result too
/// large to draw.
pf::ImagePtr vlDownsizedImageFromImageAtPath(const std::string& path, double maxTotalPixels);

/// A copy redrawn to `size` points at `scale`: mode 1 fits (the canvas
/// shrinks to the drawn image), mode 2 fills (the middle kept, the
/// overhang cut equally), others stretch. None for an image without pixels.
pf::ImagePtr imageResizedToSize(const pf::Image& image, pf::Size size, long resizeMode, double scale);

/// Phones counted as low-performance, by hardware model.
bool lowPerformanceDevice();
/// Forgets the budget and fast-path limit decided so far, so that the next
/// use asks `lowPerformanceDevice` again (for tests that change the model).
void VLResetDownscalingLimits();
