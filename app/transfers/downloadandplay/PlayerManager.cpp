/*
 * Drives the player on the main thread and passes its events to the played file on the worker
 * thread. It works with either an AV player or a movie player view controller; most player calls
 * try the AV player first. startPlayURL sets the file and clears the state of the previous play,
 * movie player notifications then flow through toFile to the file, and closing releases it. The
 * class also pauses playback during seeks until the timer tick resumes it, and shows the
 * connection alert when a download times out.
 */
#include "app/transfers/downloadandplay/PlayerManager.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/Player.h"

namespace {

// "Continue" and "Close Player" hold the alert back this long.
constexpr double kPlayerManagerAlertGuard = 15.0;
// Play resumes this long after the last seek began.
constexpr double kPlayerManagerSeekResume = 1.0;

}  // namespace

std::shared_ptr<PlayerManager> PlayerManager::create(const std::shared_ptr<ProxyManagerImpl>& proxyManager,
                                                     const std::shared_ptr<pf::Thread>& workerThread) {
    std::shared_ptr<PlayerManager> pm(new PlayerManager);
    pm->proxyManager_ = proxyManager;
    pm->workerThread_ = workerThread;
    return pm;
}

// The alert is dismissed first because it was created with this object as its delegate. The file
// goes last, through releaseFile, so that it is let go on the worker.
PlayerManager::~PlayerManager() {
    if (timeoutAlert_) {
        if (auto alert = std::dynamic_pointer_cast<VLAlertView>(timeoutAlert_))
            alert->dismissWithClickedButtonIndex(-1, false);
    }
    observations_.clear();
    releaseFile();
}

// Hands this reference to the worker, so if it is the last one the file is destroyed there and not
// on the main thread. Already on the worker, or with no worker left, it is dropped at once.
void PlayerManager::releaseFile() {
    auto file = std::move(currentlyPlayedFile_);
    currentlyPlayedFile_.reset();
    auto thread = workerThread_.lock();
    if (!file || !thread || thread->runLoop().isCurrent()) return;
    thread->perform([file = std::move(file)]() mutable { file.reset(); }, false);
}

// The queued call holds its own reference, so the file stays alive until the call has run, even if
// releaseFile comes in between. Without a file or a worker the call is dropped silently.
void PlayerManager::toFile(std::function<void(DownloadAndPlayFile&)> call) {
    auto file = currentlyPlayedFile_;
    auto thread = workerThread_.lock();
    if (!file || !thread) return;
    thread->perform([file, call = std::move(call)] { call(*file); }, false);
}

void PlayerManager::setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayer,
                              const std::shared_ptr<pf::ViewController>& viewController,
                              const std::shared_ptr<pf::Player>& avplayer,
                              const std::shared_ptr<ProxyManagerCallback>& musicCallback,
                              const std::shared_ptr<pf::View>& parentView, bool showTimeoutAlerts) {
    // Observers belong to the play on the previous controller; startPlayURL registers again when
    // the new play goes through the proxy.
    if (moviePlayerViewController_ != moviePlayer) moviePlayerNotificationsRegister(false);
    moviePlayerViewController_ = moviePlayer;
    parentViewController_ = viewController;
    avplayer_ = avplayer;
    musicCallback_ = musicCallback;
    parentView_ = parentView;
    showTimeoutAlerts_ = showTimeoutAlerts;
    musicTimeoutReported_ = false;
}

void PlayerManager::startPlayURL(const pf::URLPtr& url, bool withProxy, long long contentLength,
                                 const std::shared_ptr<DownloadAndPlayFile>& file, bool music) {
    // The old file must leave through releaseFile, as the plain assignment below could destroy it
    // on this thread.
    if (currentlyPlayedFile_ != file) releaseFile();
    currentlyPlayedFile_ = file;
    currentlyPlayingMusic_ = music;
    restartPending_ = false;
    ignorePlayerDismissed_ = false;
    movieDurationKnown_ = false;
    // NAN stands for a duration not yet known; movieDurationAvailableNotification replaces it.
    publishedDuration_ = NAN;
    pausedAfterSeek_ = false;
    lastMoviePlaybackState_ = -1;
    moviePlayStartTime_ = DownloadAndPlayNow();
    // For an AV player the callback starts the play, and no movie player notifications are
    // registered.
    if (avplayer_) {
        if (musicCallback_) musicCallback_->playMediaAtURL(url, contentLength);
        return;
    }
    if (!moviePlayerViewController_) return;
    // Registered before the URL is set, so notifications that setting it causes are not missed.
    if (withProxy) moviePlayerNotificationsRegister(true);
    moviePlayerViewController_->moviePlayer()->setContentURL(url);
}

// Reloads the movie player with a new URL and keeps the position. The seek cannot be done here:
// restartPending_ leaves it to moviePreparedToPlay, once the new content is ready.
void PlayerManager::restartPlayOnMainThreadWithURL(const pf::URLPtr& url) {
    pausedAfterSeek_ = false;
    if (!moviePlayerViewController_) return;
    restartPending_ = true;
    // Replacing the content can end the old play. A finish notification delivered during these
    // calls must not be taken as the user's end of playback, which would unregister the observers.
    ignorePlayerDismissed_ = true;
    // Read before the URL changes, while the player still reports the old position. A play at 125
    // seconds is returned to 125 seconds.
    currentPlaybackTimeBeforeRestart_ = getPlaybackTime();
    auto player = moviePlayerViewController_->moviePlayer();
    player->setContentURL(url);
    player->prepareToPlay();
    player->play();
    ignorePlayerDismissed_ = false;
}

void PlayerManager::callPlayOnMainThread() {
    // Clearing this keeps the timer tick from starting play a second time.
    pausedAfterSeek_ = false;
    if (avplayer_) {
        avplayer_->play();
    } else if (moviePlayerViewController_) {
        moviePlayerViewController_->moviePlayer()->setShouldAutoplay(true);
        moviePlayerViewController_->moviePlayer()->play();
    }
}

void PlayerManager::pausePlayerOnMainThread() {
    if (avplayer_) {
        avplayer_->pause();
    } else if (moviePlayerViewController_) {
        moviePlayerViewController_->moviePlayer()->pause();
    }
}

// Stops the current play and clears its state. With newPlayFollows the observers are kept for the
// next play; otherwise they go before the stop.
void PlayerManager::closePlayerOnMainThreadBeforeNewPlay(bool newPlayFollows) {
    if (avplayer_) {
        avplayer_->replaceCurrentItemWithPlayerItem(nullptr);
    } else if (moviePlayerViewController_) {
        // The finish this posts is not the end of a play through the proxy.
        if (!newPlayFollows) moviePlayerNotificationsRegister(false);
        moviePlayerViewController_->moviePlayer()->stop();
    }
    playing_ = false;
    movieDurationKnown_ = false;
    publishedDuration_ = NAN;
    musicTimeoutReported_ = false;
    pausedAfterSeek_ = false;
    currentlyPlayingMusic_ = false;
    releaseFile();
    // Covers the AV player path, where nothing was unregistered above; when already unregistered
    // it does nothing.
    if (!newPlayFollows) moviePlayerNotificationsRegister(false);
}

double PlayerManager::getPlaybackTime() const {
    if (avplayer_) return avplayer_->currentTime().seconds();
    if (moviePlayerViewController_) return moviePlayerViewController_->moviePlayer()->currentPlaybackTime();
    return 0;
}

// Called from the timer tick on the main thread, which makes it the place to end the pause after a
// seek. With a seek noted at 50.0, a tick at 50.8 leaves the player paused and one at 51.2 resumes
// it.
void PlayerManager::fillOnTimerInfo(OnTimerInfo& info) {
    info.playbackTime = getPlaybackTime();
    publishedPosition_ = info.playbackTime;
    if (pausedAfterSeek_ && DownloadAndPlayNow() - lastSeekTime_ > kPlayerManagerSeekResume) callPlayOnMainThread();
}

void PlayerManager::onDownloadTimeoutOnMainThread(const std::shared_ptr<DownloadAndPlayFile>& file) {
    (void)file;
    if (!showTimeoutAlerts_) {
        // Without alerts the timeout goes to the music callback, once until setPlayer or closing
        // the player clears the flag.
        if (musicCallback_ && !musicTimeoutReported_) {
            musicTimeoutReported_ = true;
            musicCallback_->onDownloadTimeout();
        }
        return;
    }
    // One alert at a time, and none within 15 seconds of the last button press: after a press at
    // 100, a timeout at 110 is ignored and one at 115 shows the alert.
    if (DownloadAndPlayNow() - timeoutMessageDismissedLastTime_ < kPlayerManagerAlertGuard || timeoutAlert_) return;
    // Playback stays paused while the alert waits for an answer.
    pausePlayerOnMainThread();
    std::string message;
    auto services = DownloadAndPlayServicesProvider::required();
    if (services && services->isConnectedToNASDevice()) {
        auto relay = VLStreamingProxyServicesProvider::required();
        // The reconnect is started without waiting for its result; the alert is shown either way.
        if (relay && relay->hasSelectedRelayDevice()) relay->reconnectWithCompletionHandler(nullptr);
        message = localizedStringWithFormat(
            "Confirm that your %@ device is powered on. Also, make sure that the mobile device is connected to the %@ "
            "device's Wi-Fi or, that they are both connected to the same Wi-Fi.",
            {pf::Value(relay ? relay->connectedZRVModelName() : std::string()),
             pf::Value(relay ? relay->currentDeviceSSID() : std::string())});
    } else {
        message = VLLocalizedString(
            "Make sure your drive is charged. Press the Home button. Open Settings and make sure that your drive is "
            "selected as the Wi-Fi network. Open the app again and resume playing.");
    }
    // "Continue" comes back to clickedButtonAtIndex as 0 and "Close Player" as 1.
    auto alert = VLAlertView::create(VLLocalizedString("Connection failed."), message, shared_from_this(),
                                     VLLocalizedString("Continue"), {VLLocalizedString("Close Player")});
    alert->setTag(kPlayerManagerTimeoutAlertTag);
    timeoutAlert_ = alert;
    VLAlertManager::sharedManager()->addAlertToQueue(alert, true);
}

void PlayerManager::dismissTimeoutAlertOnMainThread() {
    if (!timeoutAlert_) return;
    // The member is emptied before the dismissal, so if that calls back into this object it finds
    // no alert. Index -1 matches neither button, so it neither resumes nor stops anything.
    auto alert = std::move(timeoutAlert_);
    timeoutAlert_.reset();
    if (auto a = std::dynamic_pointer_cast<VLAlertView>(alert)) a->dismissWithClickedButtonIndex(-1, false);
}

void PlayerManager::onMusicStatusChanged(long status, const pf::URLPtr& url) {
    (void)url;
    if (status == 1) playing_ = true;
}

// Either button clears the alert and starts the 15 second guard. "Close Player" stops the play
// through the manager and reports the timeout if that has not been done yet.
void PlayerManager::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    (void)alertView;
    timeoutAlert_.reset();
    timeoutMessageDismissedLastTime_ = DownloadAndPlayNow();
    if (buttonIndex == 1) {
        if (auto m = proxyManager_.lock()) m->stopDownloadAndPlayURL(nullptr, true);
        if (musicCallback_ && !musicTimeoutReported_) {
            musicTimeoutReported_ = true;
            musicCallback_->onDownloadTimeout();
        }
    } else if (buttonIndex == 0) {
        // Further timeouts go to the music callback instead of an alert until setPlayer sets this
        // again. The resume itself runs on the worker.
        showTimeoutAlerts_ = false;
        toFile([](DownloadAndPlayFile& f) { f.resumeDownloadAndPlay(); });
    }
}

// ---- the movie player's notifications ----

void PlayerManager::moviePlayBackDidFinish() {
    // Set only while restartPlayOnMainThreadWithURL swaps the content.
    if (ignorePlayerDismissed_) return;
    auto file = currentlyPlayedFile_;
    // Unregistering first means that later notifications of this play are no longer handled.
    moviePlayerNotificationsRegister(false);
    toFile([](DownloadAndPlayFile& f) { f.moviePlayBackDidFinishOnThread(); });
}

void PlayerManager::moviePreparedToPlay() {
    // Only the first readiness after a restart seeks back; clearing the flag keeps later ones from
    // moving the position again.
    if (restartPending_ && moviePlayerViewController_) {
        if (parentViewController_) parentViewController_->presentViewController(moviePlayerViewController_, false);
        if (avplayer_) {
            avplayer_->seekToTime(pf::MediaTime::makeWithSeconds(currentPlaybackTimeBeforeRestart_, 1));
        } else {
            moviePlayerViewController_->moviePlayer()->setCurrentPlaybackTime(currentPlaybackTimeBeforeRestart_);
        }
        restartPending_ = false;
    }
    toFile([](DownloadAndPlayFile& f) { f.moviePreparedToPlayOnThread(); });
}

void PlayerManager::moviePlayLoadStateDidChange() {
    if (!moviePlayerViewController_) return;
    // The state is read here and passed on as a number, because the worker must not touch the
    // player.
    const long state = static_cast<long>(moviePlayerViewController_->moviePlayer()->loadState());
    toFile([state](DownloadAndPlayFile& f) { f.moviePlayLoadStateDidChangeOnThread(state); });
}

void PlayerManager::moviePlaybackStateDidChange() {
    if (!moviePlayerViewController_) return;
    moviePlaybackStateDidChangeTo(static_cast<long>(moviePlayerViewController_->moviePlayer()->playbackState()));
}

void PlayerManager::moviePlaybackStateDidChangeTo(long state) {
    lastMoviePlaybackState_ = state;
    if (state == static_cast<long>(pf::MoviePlaybackState::SeekingForward) ||
        state == static_cast<long>(pf::MoviePlaybackState::SeekingBackward)) {
        // Each seeking state moves the time forward, so a series of seeks resumes only after the
        // last. Time and flag are set before the pause, so a state change caused by the pause
        // finds them in place.
        lastSeekTime_ = DownloadAndPlayNow();
        pausedAfterSeek_ = true;
        pausePlayerOnMainThread();
    }
    toFile([state](DownloadAndPlayFile& f) { f.moviePlaybackStateDidChangeOnThread(state); });
}

void PlayerManager::movieDurationAvailableNotification() {
    if (!moviePlayerViewController_) return;
    movieDurationKnown_ = true;
    movieDuration_ = moviePlayerViewController_->moviePlayer()->duration();
    publishedDuration_ = movieDuration_;
}

// Does nothing when the wanted state is already set, so callers may repeat it without adding
// observers twice.
void PlayerManager::moviePlayerNotificationsRegister(bool on) {
    if (on == registeredForMoviePlayerNotifications_) return;
    registeredForMoviePlayerNotifications_ = on;
    observations_.clear();
    if (!on) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // The observers hold the manager weakly: they do not keep it alive, and a notification that
    // arrives after its end is ignored.
    std::weak_ptr<PlayerManager> weak = weak_from_this();
    auto observe = [&](const char* name, void (PlayerManager::*handler)()) {
        observations_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const pf::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        }));
    };
    observe(pf::MPMoviePlayerPlaybackDidFinishNotification, &PlayerManager::moviePlayBackDidFinish);
    observe(pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, &PlayerManager::moviePreparedToPlay);
    observe(pf::MPMoviePlayerLoadStateDidChangeNotification, &PlayerManager::moviePlayLoadStateDidChange);
    observe(pf::MPMoviePlayerScalingModeDidChangeNotification, &PlayerManager::movieScalingModeDidChange);
    observe(pf::MPMoviePlayerPlaybackStateDidChangeNotification, &PlayerManager::moviePlaybackStateDidChange);
    observe(pf::MPMovieDurationAvailableNotification, &PlayerManager::movieDurationAvailableNotification);
}
