#pragma once

// The download-and-play proxy's hand on the player, on the main thread:
// starts, pauses, restarts and closes playback, tells the proxy's timer the
// position, passes the movie player's events to the playing file on the
// worker thread, resumes play a second after a seek and shows the alert
// when the download stalls too long. The duration and the position are
// published atomically for the worker thread, which never reads the players.

#include <atomic>
#include <cmath>
#include <memory>

#include "app/netmanager/ProxyManager.h"
#include "app/transfers/downloadandplay/OnTimerInfo.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"

namespace pf {
class MoviePlayerViewController;
class Player;
class Thread;
class View;
class ViewController;
}  // namespace pf

class DownloadAndPlayFile;
class ProxyManagerImpl;

/// The tag of the download time-out alert.
inline constexpr long kPlayerManagerTimeoutAlertTag = 1056;

class PlayerManager : public pf::AlertViewDelegate, public std::enable_shared_from_this<PlayerManager> {
public:
    static std::shared_ptr<PlayerManager> create(const std::shared_ptr<ProxyManagerImpl>& proxyManager,
                                                 const std::shared_ptr<pf::Thread>& workerThread);
    ~PlayerManager() override;

    void setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayer,
                   const std::shared_ptr<pf::ViewController>& viewController,
                   const std::shared_ptr<pf::Player>& avplayer,
                   const std::shared_ptr<ProxyManagerCallback>& musicCallback,
                   const std::shared_ptr<pf::View>& parentView, bool showTimeoutAlerts);
    virtual void startPlayURL(const pf::URLPtr& url, bool withProxy, long long contentLength,
                              const std::shared_ptr<DownloadAndPlayFile>& file, bool music);
    virtual void restartPlayOnMainThreadWithURL(const pf::URLPtr& url);
    virtual void callPlayOnMainThread();
    virtual void pausePlayerOnMainThread();
    void closePlayerOnMainThread() { closePlayerOnMainThreadBeforeNewPlay(false); }
    void closePlayerOnMainThreadBeforeNewPlay() { closePlayerOnMainThreadBeforeNewPlay(true); }
    virtual void closePlayerOnMainThreadBeforeNewPlay(bool newPlayFollows);
    double getPlaybackTime() const;
    void fillOnTimerInfo(OnTimerInfo& info);
    virtual void onDownloadTimeoutOnMainThread(const std::shared_ptr<DownloadAndPlayFile>& file);
    virtual void dismissTimeoutAlertOnMainThread();
    void onMusicStatusChanged(long status, const pf::URLPtr& url);
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    // The movie player's notifications.
    void moviePlayBackDidFinish();
    void moviePreparedToPlay();
    void moviePlayLoadStateDidChange();
    void movieScalingModeDidChange() {}
    void moviePlaybackStateDidChange();
    /// The playback state the notification told.
    void moviePlaybackStateDidChangeTo(long state);
    void movieDurationAvailableNotification();
    void moviePlayerNotificationsRegister(bool on);

    bool playing() const { return playing_; }
    bool currentlyPlayingMusic() const { return currentlyPlayingMusic_.load(); }
    bool restartPending() const { return restartPending_.load(); }
    bool ignorePlayerDismissed() const { return ignorePlayerDismissed_.load(); }
    bool pausedAfterSeek() const { return pausedAfterSeek_; }
    bool showTimeoutAlerts() const { return showTimeoutAlerts_; }
    bool movieDurationKnown() const { return movieDurationKnown_; }
    const std::shared_ptr<pf::AlertView>& timeoutAlert() const { return timeoutAlert_; }
    const std::shared_ptr<DownloadAndPlayFile>& currentlyPlayedFile() const { return currentlyPlayedFile_; }
    const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayerViewController() const {
        return moviePlayerViewController_;
    }

    /// For the worker thread: the duration once known (NaN before), and the
    /// position the last timer tick saw.
    double publishedMovieDuration() const { return publishedDuration_.load(); }
    double publishedPlaybackTime() const { return publishedPosition_.load(); }

protected:
    PlayerManager() = default;
    /// What the worker thread reads (the duration and the position).
    void publish(double duration, double position) {
        publishedDuration_ = duration;
        publishedPosition_ = position;
    }
    void setManagerAndThread(const std::shared_ptr<ProxyManagerImpl>& proxyManager,
                             const std::shared_ptr<pf::Thread>& workerThread) {
        proxyManager_ = proxyManager;
        workerThread_ = workerThread;
    }

private:
    /// The file's last reference, if this is it, goes on the worker thread, where the file lives.
    void releaseFile();
    void toFile(std::function<void(DownloadAndPlayFile&)> call);

    bool registeredForMoviePlayerNotifications_ = false;
    bool playing_ = false;
    std::atomic<bool> currentlyPlayingMusic_{false};
    long lastMoviePlaybackState_ = -1;
    bool showTimeoutAlerts_ = false;
    bool musicTimeoutReported_ = false;
    std::atomic<bool> restartPending_{false};
    std::atomic<bool> ignorePlayerDismissed_{false};
    bool pausedAfterSeek_ = false;
    double lastSeekTime_ = 0;
    double currentPlaybackTimeBeforeRestart_ = 0;
    bool movieDurationKnown_ = false;
    double movieDuration_ = 0;
    std::atomic<double> publishedDuration_{NAN};
    std::atomic<double> publishedPosition_{NAN};
    std::weak_ptr<ProxyManagerImpl> proxyManager_;
    std::weak_ptr<pf::Thread> workerThread_;
    std::shared_ptr<pf::MoviePlayerViewController> moviePlayerViewController_;
    std::shared_ptr<pf::Player> avplayer_;
    std::shared_ptr<ProxyManagerCallback> musicCallback_;
    std::shared_ptr<pf::View> parentView_;
    std::shared_ptr<pf::ViewController> parentViewController_;
    std::shared_ptr<DownloadAndPlayFile> currentlyPlayedFile_;
    double moviePlayStartTime_ = 0;
    std::shared_ptr<pf::AlertView> timeoutAlert_;
    double timeoutMessageDismissedLastTime_ = -1e18;
    std::vector<std::shared_ptr<pf::NotificationToken>> observations_;
};
