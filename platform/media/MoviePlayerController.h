#pragma once

// The movie player inside the full-screen movie screen: the content URL and
// the settings the app gives it, and the transport calls. `prepareToPlay`
// reads and decodes the movie over the players' playback core (ranged reads,
// the manual clock); once it opened, the player is prepared, knows its
// duration and tells its load state, stalls included. Its notifications are
// posted on the main queue with the player as object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Error.h"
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

enum class MoviePlaybackState {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5
};
/// Reasons of the finish notification.
enum class MovieFinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = 1 };
/// Load state flags.
enum MovieLoadState : unsigned {
    MovieLoadStateUnknown = 0,
    MovieLoadStatePlayable = 1,
    MovieLoadStatePlaythroughOK = 2,
    MovieLoadStateStalled = 4
};
enum class MovieScalingMode { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

class MovieView;
class Player;
class PlayerItem;
class KeyValueObservation;
class NotificationToken;

class MoviePlayerController : public Object, public std::enable_shared_from_this<MoviePlayerController> {
public:
    static std::shared_ptr<MoviePlayerController> create(URLPtr contentURL = nullptr);
    explicit MoviePlayerController(URLPtr contentURL) : contentURL_(std::move(contentURL)) {}
    ~MoviePlayerController() override;

    const URLPtr& contentURL() const { return contentURL_; }
    /// A new URL stops what plays.
    void setContentURL(URLPtr url);
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool on) { shouldAutoplay_ = on; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    /// The view shows the controls of the new style.
    void setControlStyle(MovieControlStyle style);
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool on) { allowsAirPlay_ = on; }
    MovieScalingMode scalingMode() const { return scalingMode_; }
    /// A change posts the scaling-mode notification.
    void setScalingMode(MovieScalingMode mode);

    /// Opens the movie (once per content URL); prepared, duration and load
    /// state follow on the main queue, or the finish with reason "error" (1).
    void prepareToPlay();
    /// Prepares first when needed; the time moves once the movie is open.
    void play();
    void pause();
    /// Stops, lets the movie go and posts the finish notification with reason "ended" (0).
    void stop();
    /// The user's Done: stops, lets the movie go and posts the finish with reason "user exited" (2).
    void done();
    /// The view the movie plays in, with the controls of its style (made on first use).
    std::shared_ptr<MovieView> view();
    bool isPreparedToPlay() const { return prepared_; }
    /// How often prepareToPlay was asked (the screen's first frame waits for it).
    int prepareRequests() const { return prepareRequests_; }
    MoviePlaybackState playbackState() const { return state_; }
    unsigned loadState() const { return loadState_; }
    double currentPlaybackTime() const;
    /// Seeks (a ranged read where the time is) once the movie is open; before, it is where play starts.
    void setCurrentPlaybackTime(double seconds);
    /// 0 until the movie is prepared.
    double duration() const { return duration_; }
    /// The failure behind a finish with reason "error".
    const ErrorPtr& error() const { return error_; }

    /// The item being decoded, for tests (rendered frames, ranges asked); none before prepareToPlay.
    std::shared_ptr<PlayerItem> currentItem() const;

private:
    void setState(MoviePlaybackState state);
    void setLoadState(unsigned state);
    void itemStatusChanged();
    void itemBufferChanged();
    void itemEnded();
    void release();
    void postFinish(MovieFinishReason reason);

    URLPtr contentURL_;
    bool shouldAutoplay_ = true, allowsAirPlay_ = false, prepared_ = false;
    MovieControlStyle controlStyle_ = MovieControlStyle::Default;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    unsigned loadState_ = MovieLoadStateUnknown;
    double startTime_ = 0, duration_ = 0;
    /// A seek asked and not yet done reads back as the time.
    std::optional<double> seekTarget_;
    std::uint64_t seekCount_ = 0;
    int prepareRequests_ = 0;
    ErrorPtr error_;
    std::shared_ptr<Player> player_;
    std::shared_ptr<MovieView> view_;
    std::shared_ptr<KeyValueObservation> statusObservation_, bufferObservation_;
    std::shared_ptr<NotificationToken> endToken_;
    std::vector<std::shared_ptr<void>> retired_;
};

using MoviePlayerControllerPtr = std::shared_ptr<MoviePlayerController>;

}  // namespace pf
