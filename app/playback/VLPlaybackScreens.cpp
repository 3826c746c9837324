/*
 * Turns play states, repeat modes, MIME values and device capabilities into plain display records,
 * and registers the layouts of the playback screens. The state functions depend on nothing but
 * their arguments and touch no view; the caller applies the record, with VLApplyButtonImages for a
 * pair of image names. Registration has to come before a board is looked up by name, and the cast
 * board's navigation scene finds its own root through such a lookup.
 */
#include "app/playback/VLPlaybackScreens.h"

#include "app/casting/VLStreamingManager.h"
#include "app/playback/VLChromecastPlayingViewController.h"
#include "app/playback/VLChromecastPlaylistViewController.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

// The provider is asked on each call, so a manager installed later is used from the next call on,
// and the shared one is not asked for while another is installed.
std::shared_ptr<VLStreamingManager> VLPlaybackStreamingManager() {
    if (auto installed = VLPlaybackStreamingManagerProvider::current()) return installed;
    return VLStreamingManager::sharedInstance();
}

namespace {

void registerPlaybackBoard(const std::string& name, pf::Storyboard::Definition definition) {
    // A storyboard of that name registered elsewhere (a test's) stays.
    if (!pf::Storyboard::exists(name)) pf::Storyboard::registerStoryboard(name, std::move(definition));
}

pf::Storyboard::Definition castPlayingBoard() {
    pf::Storyboard::Definition d;
    d.initialScene = "VLChromecastPlayingNavigationController";
    d.scenes = {
        {d.initialScene,
         [] {
             // Looked up when the scene is made, because the board is not registered yet while
             // this definition is being built. Without a board the navigation controller gets a
             // null root.
             auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
             auto root =
                 board ? board->instantiateViewControllerWithIdentifier(kVLChromecastPlayingSceneIdentifier) : nullptr;
             return std::static_pointer_cast<pf::ViewController>(pf::NavigationController::create(root));
         }},
        {kVLChromecastPlayingSceneIdentifier,
         [] { return std::static_pointer_cast<pf::ViewController>(VLChromecastPlayingViewController::create()); }},
        {kVLChromecastPlaylistSceneIdentifier,
         [] { return std::static_pointer_cast<pf::ViewController>(VLChromecastPlaylistViewController::create()); }},
    };
    d.segues = {{kVLChromecastPlayingSceneIdentifier,
                 kVLChromecastPlaylistSegue,
                 kVLChromecastPlaylistSceneIdentifier,
                 pf::SegueKind::Show,
                 {}}};
    return d;
}

// Sets no initial scene, so the remote has to be instantiated by its identifier. The phone and pad
// boards are both built from this definition.
pf::Storyboard::Definition videoRemoteBoard() {
    pf::Storyboard::Definition d;
    d.scenes = {
        {kVLVideoRemoteStreamingViewControllerStoryboardID,
         [] { return std::static_pointer_cast<pf::ViewController>(VLVideoRemoteStreamingViewController::create()); }}};
    return d;
}

}  // namespace

// Calling this again leaves the boards as they are, since a name already registered is skipped.
void VLRegisterPlaybackScreens() {
    VLNowPlayingViewControlleriPhone::registerNibs();
    registerPlaybackBoard(kVLChromecastStreamingStoryboard, castPlayingBoard());
    registerPlaybackBoard(kVLRemoteStreamingStoryboardiPhone, videoRemoteBoard());
    registerPlaybackBoard(kVLRemoteStreamingStoryboardiPad, videoRemoteBoard());
}

std::shared_ptr<pf::Image> VLPlaybackBlurredImage(const std::shared_ptr<pf::Image>& image, const VLPlaybackBlur& blur) {
    if (!image) return nullptr;
    auto tint = pf::Color::colorWithWhite(blur.tintWhite, blur.tintAlpha);
    return pf::applyBlurWithRadius(*image, blur.radius, tint.get(), blur.saturation);
}

// An empty name is passed on as a null image instead of being skipped, so that a button going from
// playing to idle does not keep its old highlighted image.
void VLApplyButtonImages(pf::Button& button, const VLButtonImages& images) {
    button.setImage(images.normal.empty() ? nullptr : pf::Image::imageNamed(images.normal), pf::kControlStateNormal);
    button.setImage(images.highlighted.empty() ? nullptr : pf::Image::imageNamed(images.highlighted),
                    pf::kControlStateHighlighted);
}

// The flag says which icon to show, not whether music plays: true gives the play icon.
// VLVideoRemotePlayImage takes the opposite sense.
VLButtonImages VLNowPlayingPlayButtonImages(bool playButtonOn) {
    return playButtonOn ? VLButtonImages{"media-play", "media-play_h"}
                        : VLButtonImages{"media-pauseIcon", "media-pauseIcon_h"};
}

VLNowPlayingShuffleDisplay VLNowPlayingShuffle(long playMode, bool shuffle) {
    // Both names stay empty while the button is hidden. Modes 1 and 6 lie outside the range and
    // show it.
    if (playMode >= 2 && playMode <= 5) return {true, {}};
    return {false, {shuffle ? "media-shuffle_h" : "media-shuffle", "media-shuffle_tapped"}};
}

std::string VLNowPlayingRepeatHighlightedImage(long repeatMode) {
    return repeatMode == 2 ? "media-repeat_one_tapped" : "media-repeat_tapped";
}

long VLNowPlayingNextRepeatMode(long repeatMode) {
    // A mode outside 0 to 2 starts the cycle again.
    if (repeatMode < 0 || repeatMode > 2) return 0;
    // 0 gives 1, 1 gives 2 and 2 gives 0. Without the range check 3 would give 1, and -5 would
    // give -1, because a C++ remainder keeps the sign.
    return (repeatMode + 1) % 3;
}

// Reason 5 has no text of its own and gets the default one, as does a number outside 1 to 7.
std::string VLNowPlayingRouteChangeText(long reason) {
    switch (reason) {
        case 1:
            return "A preferred new audio output path is now available.";
        case 2:
            return "The previous audio output path is no longer available.";
        case 3:
            return "The category of the session object changed.";
        case 4:
            return "The output route was overridden by the app.";
        case 6:
            return "The route changed when the device woke up from sleep.";
        case 7:
            return "The route changed because no suitable route is now available for the specified category.";
        default:
            return "The reason for the change is unknown.";
    }
}

VLCastRemotePlayStateDisplay VLCastRemotePlayState(long playState, bool hasQueueInfo, std::int64_t currentItemIdx,
                                                   unsigned long long queueItemsCount) {
    // Starts with every flag false and every text empty, so the branches below set just what
    // differs.
    VLCastRemotePlayStateDisplay d{};
    const bool active = playState == 2 || playState == 3;
    if (playState == 2) {
        d.play = {"media-pauseIcon", "media-pauseIcon_h"};
    } else if (playState == 3) {
        d.play = {"media-play", "media-play_h"};
    } else {
        d.play = {"media-play", ""};
        if (playState == 4) {
            d.status = "Buffering...";
            d.statusWhite = true;
        }
    }
    d.controlsEnabled = active;
    d.bottomViewHidden = active;
    // Made signed before the subtraction: an empty queue then gives -1 and disables next, where an
    // unsigned 0 - 1 would wrap to a huge number. With three items, index 0 allows next, index 1
    // both directions and index 2 previous.
    const auto count = static_cast<long long>(queueItemsCount);
    d.nextEnabled = active && hasQueueInfo && currentItemIdx < count - 1;
    d.previousEnabled = active && hasQueueInfo && currentItemIdx > 0;
    return d;
}

// One mode number carries both settings, so both images come from it: 3 and 4 both repeat the
// whole queue and differ in shuffle.
std::optional<VLCastRemoteRepeatImages> VLCastRemoteRepeat(unsigned long long mode) {
    switch (mode) {
        case 1:
            return VLCastRemoteRepeatImages{"_control_repeat_off", "_control_shuffle_off"};
        case 2:
            return VLCastRemoteRepeatImages{"_control_repeat_one", "_control_shuffle_off"};
        case 3:
            return VLCastRemoteRepeatImages{"_control_repeat_all", "_control_shuffle_off"};
        case 4:
            return VLCastRemoteRepeatImages{"_control_repeat_all", "_control_shuffle_on"};
        default:
            return std::nullopt;
    }
}

std::optional<unsigned long long> VLCastRemoteRepeatTap(unsigned long long mode) {
    switch (mode) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
        // Mode 4 goes to off like mode 3, so a repeat tap there ends shuffle as well.
        case 4:
            return 1;
        default:
            return std::nullopt;
    }
}

unsigned long long VLCastRemoteShuffleTap(unsigned long long mode) {
    // Turning shuffle off keeps repeat-all. Turning it on from 1 or 2 replaces that repeat setting
    // with the shuffled repeat-all, and an unknown mode also gives 4 where the repeat tap gives
    // none.
    return mode == 4 ? 3 : 4;
}

std::optional<unsigned long> VLCastRemoteMediaType(const pf::Value& mime) {
    // Not set at all counts as audio; the null value is no media.
    if (mime.isNone()) return 2;
    if (mime.isNull()) return 0;
    // A value that is no string, or a text naming neither kind such as "image/png", gives no
    // answer, so the caller keeps its type. "audio" is looked for first and wins if both words
    // occur.
    if (!mime.isString()) return std::nullopt;
    const std::string& text = mime.stringValue();
    if (text.find("audio") != std::string::npos) return 2;
    if (text.find("video") != std::string::npos) return 1;
    return std::nullopt;
}

VLVideoRemoteCapabilityDisplay VLVideoRemoteCapabilities(const VLVideoRemoteFacts& f) {
    VLVideoRemoteCapabilityDisplay d{};
    d.volumeHidden = !f.volume;
    d.seekEnabled = f.seek;
    d.rewindEnabled = f.rewind;
    d.fastForwardEnabled = f.fastForward;
    d.canShowProgressInfo = f.duration && f.position;
    // Progress needs state 2 or 3, both duration and position, and a matching title; a device that
    // reports duration without position keeps it hidden even while playing.
    d.progressHidden = !((f.state == 2 || f.state == 3) && d.canShowProgressInfo && f.titleMatches);
    d.transportHidden = !f.playState;
    // The hint takes the place of the transport controls, so exactly one of the two is visible.
    d.hintHidden = !d.transportHidden;
    return d;
}

std::string VLVideoRemotePlayImage(bool playing) {
    return playing ? "media-pause-white" : "media-play-white";
}
