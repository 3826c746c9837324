#pragma once

// Thumbnails of local files for the extensions' lists: photos read from
// their header first, so a file too large, too many pixels or of a refused
// kind (BMP, GIF) is never decoded; videos by their middle frame.

#include <string>

#include "platform/ui/Image.h"

namespace vle {

/// Files above this size get no thumbnail.
inline constexpr long long kThumbnailMaximumFileSize = 104857600;
/// Images wider or taller than this get none.
inline constexpr long kThumbnailMaximumPixelSide = 3000;

/// The image upright, its longer side at most `size` pixels (the file's own
/// small image when it holds one); none as above or when it cannot be read.
pf::ImagePtr createThumbnailForImageAtPath(const std::string& path, double size);
/// The frame at half the duration, rounded to whole seconds, upright and
/// within size × size; none for a file without a video track or no frame.
/// Waits for the frame: not for the main thread.
pf::ImagePtr createThumbnailForVideoAtPath(const std::string& path, double size);

}  // namespace vle
