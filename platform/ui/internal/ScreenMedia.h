#pragma once

// The screen page's moving pictures and sound, apart from its touches: the
// messages a page sends about what it took and whether it plays sound, and
// the sound messages it is sent. Not part of the platform's interface.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf::internal {

/// A page asks for its frames one by one on this path: it says when it took each.
inline constexpr const char* kScreenEventsTakingPath = "/events?taken";
/// The JPEG quality of the frames of a playing movie.
inline constexpr int kScreenMotionQuality = 80;
/// Frames sent to a page that says what it takes and not taken yet.
inline constexpr int kScreenFramesInFlight = 1;
/// Sound queued for one page past which its oldest is dropped (about a second).
inline constexpr std::size_t kScreenMaxQueuedSoundBytes = 176400;

/// A page's message about frames or sound.
struct ScreenMediaMessage {
    enum class Kind { Taken, SoundOn, SoundOff } kind = Kind::Taken;
};
/// None when `message` is not one of them (another kind of page event, or malformed).
std::optional<ScreenMediaMessage> parseScreenMediaMessage(const std::string& message);

/// The binary message of samples: "PCM1", the stream (u32), the media time
/// of the first frame (f64), then 16-bit stereo frames; little-endian.
std::vector<std::uint8_t> screenSoundMessage(long stream, const std::int16_t* samples, std::size_t frames,
                                             double mediaTime);
/// The binary message of a frame that changes only a part of the one the
/// page drew before it: "RGN1", the part's left and top in pixels (u32
/// each, little-endian), then the part as JPEG.
std::vector<std::uint8_t> screenRegionMessage(long left, long top, const std::vector<std::uint8_t>& jpeg);

/// The text message that drops what a page holds of a stream ("flush") or ends it ("end").
std::string screenSoundControl(long stream, const char* event);

}  // namespace pf::internal
