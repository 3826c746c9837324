#pragma once

// The movie player inside the full-screen movie screen: the content URL and
// the settings the app gives it, and the transport calls. It keeps the
// player's states and posts its notifications with itself as object; it does
// not read or decode the movie yet, so it never becomes prepared by itself.

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace pf {

inline constexpr char MPMoviePlayerPlaybackStateDidChangeNotification[] =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr char MPMovieDurationAvailableNotification[] = "MPMovieDurationAvailableNotification";
inline constexpr char MPMediaPlaybackIsPreparedToPlayDidChangeNotification[] =
    "MPMediaPlaybackIsPreparedToPlayDidChangeNotification";
inline constexpr char MPMoviePlayerLoadStateDidChangeNotification[] = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr char MPMoviePlayerScalingModeDidChangeNotification[] = "MPMoviePlayerScalingModeDidChangeNotification";
inline constexpr char MPMoviePlayerPlaybackDidFinishNotification[] = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr char MPMoviePlayerPlaybackDidFinishReasonUserInfoKey[] =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum class MoviePlaybackState { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3, SeekingForward = 4,
                                SeekingBackward = 5 };
/// Reasons of the finish notification.
enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = 1 };

class MoviePlayerController : public Object, public std::enable_shared_from_this<MoviePlayerController> {
public:
    static std::shared_ptr<MoviePlayerController> create(URLPtr contentURL = nullptr);
    explicit MoviePlayerController(URLPtr contentURL) : contentURL_(std::move(contentURL)) {}

    const URLPtr& contentURL() const { return contentURL_; }
    /// A new URL stops what plays.
    void setContentURL(URLPtr url);
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool on) { shouldAutoplay_ = on; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool on) { allowsAirPlay_ = on; }

    void prepareToPlay();
    void play();
    void pause();
    /// Stops and posts the finish notification with reason "ended" (0).
    void stop();
    bool isPreparedToPlay() const { return prepared_; }
    /// How often prepareToPlay was asked (the screen's first frame waits for it).
    int prepareRequests() const { return prepareRequests_; }
    MoviePlaybackState playbackState() const { return state_; }
    double currentPlaybackTime() const { return currentTime_; }
    void setCurrentPlaybackTime(double seconds);
    double duration() const { return duration_; }

private:
    void setState(MoviePlaybackState state);

    URLPtr contentURL_;
    bool shouldAutoplay_ = true, allowsAirPlay_ = false, prepared_ = false;
    MovieControlStyle controlStyle_ = MovieControlStyle::Default;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    double currentTime_ = 0, duration_ = 0;
    int prepareRequests_ = 0;
};

using MoviePlayerControllerPtr = std::shared_ptr<MoviePlayerController>;

}  // namespace pf
