#pragma once

// Every frame of a GIF drawn on its logical screen (disposal applied), with
// the frame's delay as the image source's GIF dictionary gives it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Bitmap.h"

namespace pf {

struct GIFFrame {
    std::shared_ptr<const Bitmap> bitmap;
    /// The delay the file gives, in seconds; none without a control block.
    std::optional<double> unclampedDelayTime;
    /// The same, with delays under 0.011 s read as 0.1 s.
    std::optional<double> delayTime;
};

/// The frames; empty for data that is no GIF or cut short before the first
/// frame (frames after a break are dropped).
std::vector<GIFFrame> GIFFramesWithData(const std::vector<std::uint8_t>& data);

}  // namespace pf
