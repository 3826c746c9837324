#pragma once

// How a video, or a selection of videos, is played: on a cast receiver, by
// the system for protected content, or in the phone's movie player from a
// local file, the device URL, the relay streaming proxy or download-and-play.
// VLVideoPlayHandler.cpp holds the routes, +Flow.cpp what happens while the
// movie plays, +Alerts.cpp the answers to its alerts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"

class VLAlertViewDelegate;
class VLDataManager;
class VLVideoItem;
namespace pf {
class MoviePlayerViewController;
class Notification;
}  // namespace pf

/// The relay streaming proxy on loopback: what the video handler asks of it.
class VLRelayStreamingProxy {
public:
    virtual ~VLRelayStreamingProxy() = default;
    /// Starts listening (again); the port stays once chosen.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual int port() const = 0;
    virtual void setMoviePlayerViewController(const std::shared_ptr<pf::MoviePlayerViewController>& player) = 0;
    /// The player's URL of a device path (with its query) through the proxy.
    virtual std::string localURLForPath(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(port()) + pathAndQuery;
    }
};

/// Makes the relay proxy ("Proxy HTTP Server", port 0: the system chooses).
class VLRelayStreamingProxyFactory {
public:
    virtual ~VLRelayStreamingProxyFactory() = default;
    virtual std::shared_ptr<VLRelayStreamingProxy> create(const std::string& name, int port) = 0;
};
using VLRelayStreamingProxyFactoryProvider = VLServiceProvider<VLRelayStreamingProxyFactory>;

/// The stored hosted-service download records, as the video handler reads them.
class VLVorrelDownloadLookup {
public:
    virtual ~VLVorrelDownloadLookup() = default;
    virtual bool hasVorrelVideoDownloadingItemWithURL(const std::string& itemUrl) const = 0;
};
using VLVorrelDownloadLookupProvider = VLServiceProvider<VLVorrelDownloadLookup>;

class VLVideoPlayHandler : public pf::AlertViewDelegate,
                           public VLCountdownActivityOverlayViewDelegate,
                           public std::enable_shared_from_this<VLVideoPlayHandler> {
public:
    using Videos = std::vector<std::shared_ptr<VLBaseItem>>;
    /// Made by create(): it observes the device change from the start.
    static std::shared_ptr<VLVideoPlayHandler> create();
    ~VLVideoPlayHandler() override;

    std::shared_ptr<VLVideoPlayHandlerDelegate> videoPlayHandlerDelegate() const { return delegate_.lock(); }
    void setVideoPlayHandlerDelegate(const std::shared_ptr<VLVideoPlayHandlerDelegate>& d) { delegate_ = d; }

    // ---- Entry points (VLVideoPlayHandler.cpp)
    bool handleVideoPlayRemotely(bool remote) { return playVideoFromSelectionRemotely(remote); }
    bool playVideoFromSelectionRemotely(bool remote);
    bool startPlaylistPlayback();
    bool presentVideoItem(const std::shared_ptr<VLVideoItem>& video) { return presentVideoItem(video, false); }
    bool presentVideoItem(const std::shared_ptr<VLVideoItem>& video, bool playLocally);
    bool playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video);
    void playVideoUsingMiniProxyAtURL(const pf::URLPtr& url);
    void updateCCInfoWithitem(const std::shared_ptr<VLVideoItem>& video);
    void showNowPlaying();

    // ---- Flow (VLVideoPlayHandler+Flow.cpp)
    /// The overlay with its close button over the screen while the movie prepares.
    void showActivityIndicator();
    void hideActivityIndicator();
    void releaseActivityIndicator();
    /// The user closed the overlay: back to idle, whatever was under way.
    void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) override;
    void moviePreparedToPlay(const pf::Notification& n);
    void moviePlayerPlaybackStateDidChangeNotification(const pf::Notification& n);
    void movieDurationAvailableNotification(const pf::Notification& n);
    void movieplayerDismissed(const pf::Notification& n);
    /// Keep-alive near the end of long movies.
    void checkPlaybackRemainingTime();
    void netManWakeUpResultNotification(const pf::Notification& n);
    /// The wake-up answer after a movie ended on device content.
    void wokeUp(const pf::Notification& n);
    /// Plays the next playlist video, from the first again after the last.
    bool playNextPlaylistItem();
    void downloadAndPlayMovieClosedNotification(const pf::Notification& n);
    void downloadAndPlayDownloadFinishNotification(const pf::Notification& n);
    void dismissMoviePlayer();
    void discardMoviePlayer();
    void didConnectToDifferentPelloran(const pf::Notification& n);
    /// Asked by the screens before they change their display.
    bool isDuringVideoPlayingFlow() const;
    /// Back to the idle state.
    void returnToDefault();

    // ---- Alerts (VLVideoPlayHandler+Alerts.cpp)
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    /// The outside-player alert's answer (tag 1020), by the tapped button.
    void answerOutsidePlayerAlert(const std::string& buttonTitle, long buttonIndex);
    /// Hands the current video to an installed outside player; YES when it opened.
    bool openPlayer(const std::string& title, const std::string& scheme, const std::string& storeLink);

    // ---- Fields
    bool playlistPlay = false;
    bool isWaitingToPlayNextVideo = false;
    bool isAllowedToPing = false;
    unsigned long playlistCurrent = 0;
    bool userCanceledVideoPlaying = false;
    std::shared_ptr<VLVideoItem> temporaryVideoItem;
    std::shared_ptr<VLVideoItem> currentVideoItem;
    pf::URLPtr currentMovieContentURL;
    std::shared_ptr<pf::MoviePlayerViewController> movieplayerVC;
    Videos selectedPlaylistItems;
    std::shared_ptr<VLDataManager> dataManager;
    std::shared_ptr<VLRelayStreamingProxy> tcpServer;
    std::shared_ptr<VLCountdownActivityOverlayView> topSpinnerView;

private:
    VLVideoPlayHandler() = default;
    void setup();
    bool isLocalScreen() const;
    void startPlayback(const pf::URLPtr& url, bool isProtected);
    void chooseRoute(const pf::URLPtr& url);
    void observeMoviePlayer();
    void stopObservingMoviePlayer();
    void resumeMusicR();
    void resumeMusicR2();
    /// During the getting-started flow, the next lesson after `delay` seconds.
    void presentGSLessonAfterDelay(double delay);
    void schedulePlaybackRemainingTimeCheck();
    void cancelPlaybackRemainingTimeCheck();
    void downloadCurrentVideo();
    void backToDefault();
    /// Answers the outside-player alert (its own alert kind) for the handler.
    std::shared_ptr<VLAlertViewDelegate> outsidePlayerAnswers();

    std::weak_ptr<VLVideoPlayHandlerDelegate> delegate_;
    std::shared_ptr<VLAlertViewDelegate> outsidePlayerAnswers_;
};
