#pragma once

// What the four playback screens share: the streaming manager they talk to,
// the registration of their layouts, the dark blur of their backdrops, and
// the state tables that turn the engine's and the receiver's values into
// images, enabled and hidden controls and texts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

namespace pf {
class Image;
class Button;
}  // namespace pf
class VLStreamingManager;

/// The manager the screens use: the installed one (tests), else the shared one.
using VLPlaybackStreamingManagerProvider = VLServiceProvider<VLStreamingManager>;
std::shared_ptr<VLStreamingManager> VLPlaybackStreamingManager();

/// Registers the screens' nibs and storyboards whose names are not registered yet.
void VLRegisterPlaybackScreens();

inline constexpr char kVLNowPlayingNibiPhone[] = "VLNowPlayingViewControlleriPhone";
inline constexpr char kVLNowPlayingNibiPad[] = "VLNowPlayingViewControlleriPad";
inline constexpr char kVLChromecastPlayingSceneIdentifier[] = "VLChromecastPlayingViewController";
inline constexpr char kVLChromecastPlaylistSceneIdentifier[] = "VLChromecastPlaylistViewController";
inline constexpr char kVLChromecastPlaylistSegue[] = "goToPlaylist";
inline constexpr char kVLChromecastPlayingCellIdentifier[] = "VLChromecastPlayingTableViewCell";

/// A blur of the platform's image effects: radius, tint (white, alpha), saturation.
struct VLPlaybackBlur {
    double radius;
    double tintWhite;
    double tintAlpha;
    double saturation;
};
/// The dark effect behind the now-playing screen and the cast remote.
inline constexpr VLPlaybackBlur kVLPlaybackDarkBlur{20, 0.11, 0.73, 1.8};
/// The video remote's cover.
inline constexpr VLPlaybackBlur kVLVideoRemoteCoverBlur{6, 0.11, 0.2, 1};
std::shared_ptr<pf::Image> VLPlaybackBlurredImage(const std::shared_ptr<pf::Image>& image, const VLPlaybackBlur& blur);

/// A button's normal and highlighted images by name ("": none).
struct VLButtonImages {
    std::string normal;
    std::string highlighted;
    bool operator==(const VLButtonImages&) const = default;
};
void VLApplyButtonImages(pf::Button& button, const VLButtonImages& images);

// ---- The now-playing screen
VLButtonImages VLNowPlayingPlayButtonImages(bool playButtonOn);
/// Hidden in play modes 2 to 5; else the images of the shuffle flag.
struct VLNowPlayingShuffleDisplay {
    bool hidden;
    VLButtonImages images;
    bool operator==(const VLNowPlayingShuffleDisplay&) const = default;
};
VLNowPlayingShuffleDisplay VLNowPlayingShuffle(long playMode, bool shuffle);
/// The normal image is the cache manager's; this is the highlighted one.
std::string VLNowPlayingRepeatHighlightedImage(long repeatMode);
/// The engine's next repeat mode: off, all, one, off.
long VLNowPlayingNextRepeatMode(long repeatMode);
/// The route-change reason as logged.
std::string VLNowPlayingRouteChangeText(long reason);

// ---- The cast now-playing remote
struct VLCastRemotePlayStateDisplay {
    std::string status;
    bool statusWhite;
    VLButtonImages play;
    bool controlsEnabled;
    bool bottomViewHidden;
    bool nextEnabled;
    bool previousEnabled;
    bool operator==(const VLCastRemotePlayStateDisplay&) const = default;
};
VLCastRemotePlayStateDisplay VLCastRemotePlayState(long playState, bool hasQueueInfo, std::int64_t currentItemIdx,
                                                   unsigned long long queueItemsCount);
/// Repeat and shuffle images of a queue repeat mode; none for modes other than 1 to 4.
struct VLCastRemoteRepeatImages {
    std::string repeat;
    std::string shuffle;
    bool operator==(const VLCastRemoteRepeatImages&) const = default;
};
std::optional<VLCastRemoteRepeatImages> VLCastRemoteRepeat(unsigned long long mode);
/// What the repeat button asks for: off, one, all, off; none for other modes.
std::optional<unsigned long long> VLCastRemoteRepeatTap(unsigned long long mode);
/// What the shuffle button asks for.
unsigned long long VLCastRemoteShuffleTap(unsigned long long mode);
/// The media type of a MIME value (0 none, 1 video, 2 audio); none leaves the type as it is.
std::optional<unsigned long> VLCastRemoteMediaType(const pf::Value& mime);

// ---- The video remote
struct VLVideoRemoteCapabilityDisplay {
    bool volumeHidden;
    bool seekEnabled;
    bool rewindEnabled;
    bool fastForwardEnabled;
    bool canShowProgressInfo;
    bool progressHidden;
    bool transportHidden;
    bool hintHidden;
    bool operator==(const VLVideoRemoteCapabilityDisplay&) const = default;
};
struct VLVideoRemoteFacts {
    bool volume, seek, rewind, fastForward, duration, position, playState;
    long state;
    /// The file-name label begins with the device's media title (both present).
    bool titleMatches;
};
VLVideoRemoteCapabilityDisplay VLVideoRemoteCapabilities(const VLVideoRemoteFacts& facts);
std::string VLVideoRemotePlayImage(bool playing);
