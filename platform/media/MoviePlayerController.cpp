/*
 * Opens one movie at a time and turns the callbacks of the playback core into player state and
 * notifications. prepareToPlay builds the item, watches its status, buffer and end, then hands it
 * to a Player; the item methods receive those events. setState and setLoadState post on a real
 * change only, while release drops the movie silently and leaves posting to its caller. Posting
 * uses shared_from_this, so the controller must be owned by a shared_ptr.
 */
#include "platform/media/MoviePlayerController.h"

#include <algorithm>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/media/MovieView.h"
#include "platform/media/Player.h"

namespace pf {

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(URLPtr contentURL) {
    return std::make_shared<MoviePlayerController>(std::move(contentURL));
}

// Nothing is posted here: shared_from_this would throw once the last owner is gone.
MoviePlayerController::~MoviePlayerController() {
    statusObservation_.reset();
    bufferObservation_.reset();
    endToken_.reset();
    player_.reset();
}

void MoviePlayerController::setContentURL(URLPtr url) {
    if (state_ != MoviePlaybackState::Stopped) setState(MoviePlaybackState::Stopped);
    release();
    contentURL_ = std::move(url);
    startTime_ = 0;
    duration_ = 0;
    error_.reset();
}

std::shared_ptr<MovieView> MoviePlayerController::view() {
    if (!view_) {
        view_ = MovieView::create(weak_from_this());
        // A view made after the movie was opened connects its output here; prepareToPlay does it
        // for a view that came first.
        if (auto item = currentItem()) item->setVideoOutput(view_->videoOutput());
    }
    return view_;
}

void MoviePlayerController::setControlStyle(MovieControlStyle style) {
    controlStyle_ = style;
    if (view_) view_->controlStyleChanged();
}

void MoviePlayerController::setScalingMode(MovieScalingMode mode) {
    if (mode == scalingMode_) return;
    scalingMode_ = mode;
    if (view_) view_->setNeedsDisplay();
    NotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerScalingModeDidChangeNotification,
                                                              shared_from_this());
}

std::shared_ptr<PlayerItem> MoviePlayerController::currentItem() const {
    return player_ ? player_->currentItem() : nullptr;
}

void MoviePlayerController::prepareToPlay() {
    ++prepareRequests_;
    if (!contentURL_ || player_) return;
    retired_.clear();
    auto item = PlayerItem::playerItemWithURL(contentURL_);
    // Where the reader starts: the time set before the movie was opened.
    if (startTime_ > 0) item->seekToTime(MediaTime::makeWithSeconds(startTime_, 600));
    // The controller owns the observations below, so their callbacks hold it weakly; a strong
    // capture would keep it alive through its own members.
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    statusObservation_ = item->observe("status", 0, [weak](Observable*, const Dictionary&) {
        if (auto self = weak.lock()) self->itemStatusChanged();
    });
    bufferObservation_ = item->observe("playbackBufferEmpty", 0, [weak](Observable*, const Dictionary&) {
        if (auto self = weak.lock()) self->itemBufferChanged();
    });
    endToken_ = NotificationCenter::defaultCenter()->addObserverForName(kPlayerItemDidPlayToEndTimeNotification, item,
                                                                        [weak](const Notification&) {
                                                                            if (auto self = weak.lock())
                                                                                self->itemEnded();
                                                                        });
    // The pictures are kept only for a view that shows them.
    if (view_) item->setVideoOutput(view_->videoOutput());
    player_ = Player::create(std::move(item));
    if (state_ == MoviePlaybackState::Playing) player_->play();
}

void MoviePlayerController::play() {
    if (!contentURL_) return;
    if (!player_) prepareToPlay();
    if (!player_) return;
    player_->play();
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    if (state_ != MoviePlaybackState::Playing) return;
    if (player_) player_->pause();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::stop() {
    // Taken before anything changes. After itemEnded the state is already Stopped, so a stop
    // called from a finish observer lets the movie go without posting a second finish.
    const bool wasStopped = state_ == MoviePlaybackState::Stopped;
    release();
    startTime_ = 0;
    if (wasStopped) return;
    setState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayerController::done() {
    // Where the user left is kept for whoever asks in the finish's observers.
    const double left = currentPlaybackTime();
    release();
    startTime_ = left;
    setState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::UserExited);
}

double MoviePlayerController::currentPlaybackTime() const {
    if (seekTarget_) return *seekTarget_;
    return player_ ? player_->currentTime().seconds() : startTime_;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    // With a duration of 90, 120 becomes 90 and -5 becomes 0. A duration of 0 means unknown, so
    // then the lower bound alone applies.
    seconds = std::max(0.0, duration_ > 0 ? std::min(seconds, duration_) : seconds);
    if (!player_) {
        startTime_ = seconds;
        return;
    }
    seekTarget_ = seconds;
    // Numbers the seeks so that an overtaken one can't clear the newer target: after seeks to 10
    // and 50, the first completion carries count 1, finds 2 and leaves 50 reading back. release
    // doesn't reset the count, so a late completion from an earlier movie can't match a new seek
    // either.
    const std::uint64_t count = ++seekCount_;
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    player_->seekToTime(MediaTime::makeWithSeconds(seconds, 600), [weak, count](bool) {
        auto self = weak.lock();
        if (self && self->seekCount_ == count) self->seekTarget_.reset();
        if (self && self->view_) self->view_->playbackChanged();
    });
}

void MoviePlayerController::itemStatusChanged() {
    auto item = currentItem();
    if (!item) return;
    // Observers of the notifications below may drop the last outside reference; this one keeps the
    // controller alive to the end of the call.
    auto self = shared_from_this();
    auto* center = NotificationCenter::defaultCenter().get();
    if (item->status() == PlayerItemStatus::ReadyToPlay && !prepared_) {
        // Set before anything is posted, so observers find the player prepared, and a repeated
        // ready status does nothing more.
        prepared_ = true;
        const MediaTime d = item->duration();
        // A duration that isn't numeric is stored as 0, which setCurrentPlaybackTime and the view
        // read as unknown.
        duration_ = d.isNumeric() ? d.seconds() : 0;
        if (view_) view_->playbackChanged();
        center->postNotificationName(MPMovieDurationAvailableNotification, self);
        center->postNotificationName(MPMediaPlaybackIsPreparedToPlayDidChangeNotification, self);
        setLoadState(MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
        // An observer of the notifications above may have played, paused or released the movie, so
        // the player and the state are checked after them.
        if (shouldAutoplay_ && player_ && state_ != MoviePlaybackState::Playing && state_ != MoviePlaybackState::Paused)
            play();
    } else if (item->status() == PlayerItemStatus::Failed) {
        error_ = item->error();
        release();
        setState(MoviePlaybackState::Stopped);
        postFinish(MovieFinishReason::PlaybackError);
    }
}

void MoviePlayerController::itemBufferChanged() {
    auto item = currentItem();
    if (!item || !prepared_) return;
    setLoadState(item->isPlaybackBufferEmpty() ? MovieLoadStateStalled
                                               : MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
}

void MoviePlayerController::itemEnded() {
    // The player stays, so the time still reads the end until it is stopped.
    if (player_) player_->pause();
    // prepared_ stays true here, which makes the view keep its last picture instead of clearing
    // it.
    setState(MoviePlaybackState::Stopped);
    postFinish(MovieFinishReason::PlaybackEnded);
}

void MoviePlayerController::release() {
    // Release runs from inside these observations' own calls (a finish
    // answered with stop), so they are kept until the next movie is opened.
    if (statusObservation_) retired_.push_back(std::move(statusObservation_));
    if (bufferObservation_) retired_.push_back(std::move(bufferObservation_));
    if (endToken_) retired_.push_back(std::move(endToken_));
    player_.reset();
    seekTarget_.reset();
    prepared_ = false;
    loadState_ = MovieLoadStateUnknown;
}

void MoviePlayerController::postFinish(MovieFinishReason reason) {
    Dictionary info{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<long>(reason)}};
    if (reason == MovieFinishReason::PlaybackError && error_)
        info.set("error", Value(std::static_pointer_cast<Object>(error_)));
    NotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackDidFinishNotification,
                                                              shared_from_this(), info);
}

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (state_ == state) return;
    // Stored, and passed on to the view, before the post, so observers read the new state.
    state_ = state;
    if (view_) view_->playbackChanged();
    NotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackStateDidChangeNotification,
                                                              shared_from_this());
}

void MoviePlayerController::setLoadState(unsigned state) {
    if (loadState_ == state) return;
    loadState_ = state;
    NotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerLoadStateDidChangeNotification,
                                                              shared_from_this());
}

}  // namespace pf
