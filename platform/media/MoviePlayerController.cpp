#include "platform/media/MoviePlayerController.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"

namespace pf {

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(URLPtr contentURL) {
    return std::make_shared<MoviePlayerController>(std::move(contentURL));
}

void MoviePlayerController::setContentURL(URLPtr url) {
    if (state_ != MoviePlaybackState::Stopped) setState(MoviePlaybackState::Stopped);
    contentURL_ = std::move(url);
    prepared_ = false;
    currentTime_ = 0;
    duration_ = 0;
}

void MoviePlayerController::prepareToPlay() { ++prepareRequests_; }

void MoviePlayerController::play() {
    if (!contentURL_) return;
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    if (state_ == MoviePlaybackState::Playing) setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::stop() {
    if (state_ == MoviePlaybackState::Stopped) return;
    setState(MoviePlaybackState::Stopped);
    NotificationCenter::defaultCenter()->postNotificationName(
        MPMoviePlayerPlaybackDidFinishNotification, shared_from_this(),
        Dictionary{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<long>(MovieFinishReason::PlaybackEnded)}});
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    currentTime_ = std::max(0.0, duration_ > 0 ? std::min(seconds, duration_) : seconds);
}

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (state_ == state) return;
    state_ = state;
    NotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackStateDidChangeNotification,
                                                              shared_from_this());
}

}  // namespace pf
