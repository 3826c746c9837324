// What happens while the movie prepares, plays and ends.

#include <algorithm>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLRatingServices.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/Player.h"
#include "platform/ui/ViewController.h"

namespace {

// Follows a movie from the buffering overlay through preparation and playback to its end, then
// picks what comes next. Player notifications drive it: prepared presents and starts the player,
// state and duration changes run a timed check that pings the device near the end, and finish
// saves progress, counts the view and moves on, stops or reports an error. For device content the
// next playlist item waits until wokeUp hears that the device answered. The steps share
// currentVideoItem, playlistCurrent, playlistPlay and isWaitingToPlayNextVideo, so values needed
// later are read before a reset clears them. The proxy looked up here can be absent, and its users
// check for that.
std::shared_ptr<ProxyManager> existingMovieProxy() {
    return std::dynamic_pointer_cast<ProxyManager>(VLNetManager::sharedInstance()->getProxyManagerOrCreate(false));
}

// In seconds, and compared with "greater than": a pause at exactly 5 saves nothing, one at 5.1 is
// saved.
constexpr double kVLMinimumSavedVideoPosition = 5;
/// Only movies longer than this are kept alive; also the smallest end window.
constexpr double kVLKeepAliveFloor = 180;
// The end window is 5% of the movie but at least the floor above: 7200 s gives 360 s, while 3000 s
// would give 150 s and so gets 180 s.
constexpr double kVLKeepAliveShare = 0.05;
// Scheduling and cancelling must use the same name, or a pending check could not be withdrawn.
constexpr char kVLCheckRemainingTimeSelector[] = "checkPlaybackRemainingTime";
/// After this the overlay's caption says the movie cannot be streamed.
constexpr double kVLMovieOverlayCountdown = 60;
/// The getting-started card that asks the user to play a video.
constexpr long kVLPlayAVideoNotificationIdentifier = 9;

/// The getting-started lesson follows the demo video this long after its player went.
constexpr double kVLLessonAfterDemoDismissal = 1.55;
constexpr double kVLLessonAfterDemoClose = 0.5;

// A missing video or one without a URL is not the demo.
bool isDemoVideo(const std::shared_ptr<VLVideoItem>& video) {
    return video && video->url() && isMossvaleVideoURL(*video->url());
}

/// A movie counts as played past 10 s, or past half of a movie of 10 s or less.
double playedMarkForDuration(double duration) {
    // An 8 s clip must pass 4 s and an 11 s clip 10 s. An unknown duration of 0 gives a mark of 0,
    // so any position above the start counts.
    return duration <= 10 ? duration / 2 : 10;
}

}  // namespace

// Builds the overlay once and reuses it until releaseActivityIndicator drops it. Without a
// delegate or a presenting controller the overlay exists but is not shown.
void VLVideoPlayHandler::showActivityIndicator() {
    if (!topSpinnerView) {
        topSpinnerView = VLCountdownActivityOverlayView::create(pf::Rect{});
        topSpinnerView->activityOverlayLabel()->setText(VLLocalizedString(kVLErrorWhileVideoStreaming));
        topSpinnerView->setStyle(2);
        topSpinnerView->setIsDisplayedForMoviePlayer(true);
        topSpinnerView->setCountdownInterval(kVLMovieOverlayCountdown);
        topSpinnerView->setActivityDelegate(
            std::static_pointer_cast<VLCountdownActivityOverlayViewDelegate>(shared_from_this()));
    }
    auto d = videoPlayHandlerDelegate();
    std::shared_ptr<pf::ViewController> host = d ? d->defaultPresentationController() : nullptr;
    // The navigation controller's view is preferred, so the overlay lies over the whole stack and
    // not just one screen in it.
    if (host && host->navigationController()) host = host->navigationController();
    if (!host) return;
    topSpinnerView->setUseCountDown(true);
    topSpinnerView->showActivityOverlayInView(host->view(), "");
    // The close is offered at once: the countdown only changes the caption.
    topSpinnerView->closeButton()->setHidden(false);
    topSpinnerView->activityOverlayLabel()->setHidden(false);
    topSpinnerView->activityOverlayLabel()->setText(VLLocalizedString(kVLVideoBufferingState));
}

void VLVideoPlayHandler::hideActivityIndicator() {
    if (topSpinnerView) releaseActivityIndicator();
}

// Dropping the object, and not only hiding it, makes the next showActivityIndicator start with a
// freshly configured overlay. Calling it twice does no harm.
void VLVideoPlayHandler::releaseActivityIndicator() {
    if (!topSpinnerView) return;
    topSpinnerView->hideActivityOverlay();
    topSpinnerView->removeFromSuperview();
    topSpinnerView.reset();
}

// The user gave up waiting. The demo test comes first because dismissMoviePlayer clears
// currentVideoItem and returnToDefault clears playlistPlay; resumeMusicR can come after them since
// it does not look at the video.
void VLVideoPlayHandler::countdownActivityOverlayWillClose(VLCountdownActivityOverlayView&) {
    userCanceledVideoPlaying = true;
    if (!playlistPlay && isDemoVideo(currentVideoItem)) presentGSLessonAfterDelay(kVLLessonAfterDemoClose);
    dismissMoviePlayer();
    returnToDefault();
    resumeMusicR();
    // Its spinner would otherwise go on telling the screens that a video is starting.
    releaseActivityIndicator();
}

// Registers for this player's notifications only, so those of another player do not arrive here.
// Needs movieplayerVC to be set already.
void VLVideoPlayHandler::observeMoviePlayer() {
    if (!movieplayerVC) return;
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    const auto& player = movieplayerVC->moviePlayer();
    center->addObserver(self, &VLVideoPlayHandler::moviePlayerPlaybackStateDidChangeNotification,
                        pf::MPMoviePlayerPlaybackStateDidChangeNotification, player);
    center->addObserver(self, &VLVideoPlayHandler::movieDurationAvailableNotification,
                        pf::MPMovieDurationAvailableNotification, player);
    center->addObserver(self, &VLVideoPlayHandler::moviePreparedToPlay,
                        pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, player);
    center->addObserver(self, &VLVideoPlayHandler::movieplayerDismissed, pf::MPMoviePlayerPlaybackDidFinishNotification,
                        player);
}

// Removes just the four player notifications, by name and for any player. Wake-up and download
// observers of this handler stay registered.
void VLVideoPlayHandler::stopObservingMoviePlayer() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name :
         {pf::MPMoviePlayerPlaybackStateDidChangeNotification, pf::MPMovieDurationAvailableNotification,
          pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, pf::MPMoviePlayerPlaybackDidFinishNotification})
        center->removeObserver(this, name);
}

void VLVideoPlayHandler::moviePreparedToPlay(const pf::Notification&) {
    // While the proxy is about to restart, this preparation does not count. The observer is left
    // in place, so the notification after the restart still starts the movie.
    if (auto proxy = existingMovieProxy(); proxy && proxy->isRestartPending()) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "D&P ignore moviePreparedToPlay");
        return;
    }
    if (auto app = VLAppDelegateProvider::current()) app->setIsVideoMediaAssetPlaying(true);
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - prepared to play");
    if (!movieplayerVC) return;
    const auto player = movieplayerVC->moviePlayer();
    // Handled once per movie: a second run would present the player again and jump back to the
    // saved position.
    pf::NotificationCenter::defaultCenter()->removeObserver(this,
                                                            pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification);
    player->setShouldAutoplay(true);
    auto d = videoPlayHandlerDelegate();
    if (auto presenter = d ? d->defaultPresentationController() : nullptr)
        presenter->presentViewController(movieplayerVC, true);
    player->play();
    if (currentVideoItem) {
        const double resume = VLCacheManager::sharedInstance()->checkForProgressForVideoItem(currentVideoItem.get());
        // Applied after play has been called; a saved value of 0 leaves the movie at its start.
        if (resume > 0) player->setCurrentPlaybackTime(resume);
    }
    auto app = VLAppDelegateProvider::current();
    if (app && app->mediaPlayer()) app->mediaPlayer()->pause();
    if (app)
        app->sendEvent("Video", "Video Player",
                       pf::format("%@ video file played with native player",
                                  currentVideoItem ? currentVideoItem->extensionName().value_or("") : ""));
}

void VLVideoPlayHandler::moviePlayerPlaybackStateDidChangeNotification(const pf::Notification&) {
    const auto player = movieplayerVC ? movieplayerVC->moviePlayer() : nullptr;
    if (!player) return;
    switch (player->playbackState()) {
        // A pause ends all keep-alive work: the pending ping, the timed check and the observer
        // that would order further pings. The position is saved here too, so it is kept even if no
        // finish follows.
        case pf::MoviePlaybackState::Paused: {
            VLNetManager::sharedInstance()->cancelWakeUpPing();
            cancelPlaybackRemainingTimeCheck();
            pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLNetManWakeUpResultNotification);
            const double position = player->currentPlaybackTime();
            if (currentVideoItem && position > kVLMinimumSavedVideoPosition)
                VLCacheManager::sharedInstance()->saveProgress(position, currentVideoItem.get());
            break;
        }
        case pf::MoviePlaybackState::Playing:
            // Re-arms the ping after a pause or a seek, since checkPlaybackRemainingTime switches
            // it off once it has pinged.
            isAllowedToPing = true;
            schedulePlaybackRemainingTimeCheck();
            break;
        default:
            break;
    }
}

// Starts the check again once the length is known. A check that ran earlier would have seen a
// duration of 0, taken the movie for a short one and stopped polling.
void VLVideoPlayHandler::movieDurationAvailableNotification(const pf::Notification&) {
    isAllowedToPing = true;
    schedulePlaybackRemainingTimeCheck();
}

void VLVideoPlayHandler::cancelPlaybackRemainingTimeCheck() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kVLCheckRemainingTimeSelector, pf::Value());
}

// Cancelling first leaves at most one check pending, however often state changes arrive. The weak
// pointer lets the handler go away while the timer is still running.
void VLVideoPlayHandler::schedulePlaybackRemainingTimeCheck() {
    cancelPlaybackRemainingTimeCheck();
    std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
    pf::RunLoop::main().after(kVLPollingTimeout, this, kVLCheckRemainingTimeSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) self->checkPlaybackRemainingTime();
    });
}

// For a 7200 s movie the window is 360 s. At 6800 s, 400 s remain, so it only looks again later;
// at 6900 s, 300 s remain, so it pings and polling ends. Movies of 180 s or less are never polled.
void VLVideoPlayHandler::checkPlaybackRemainingTime() {
    cancelPlaybackRemainingTimeCheck();
    const auto player = movieplayerVC ? movieplayerVC->moviePlayer() : nullptr;
    if (!player) return;
    const double duration = player->duration();
    if (duration <= kVLKeepAliveFloor) return;
    const double remaining = duration - player->currentPlaybackTime();
    const double window = std::max(kVLKeepAliveShare * duration, kVLKeepAliveFloor);
    if (remaining < window && isAllowedToPing) {
        // Registered before the ping goes out, so that its result cannot be missed.
        pf::NotificationCenter::defaultCenter()->addObserver(shared_from_this(),
                                                             &VLVideoPlayHandler::netManWakeUpResultNotification,
                                                             kVLNetManWakeUpResultNotification, nullptr);
        VLNetManager::sharedInstance()->wakeUpPing();
        // Keeps a further check inside the window from starting a second chain of pings; from here
        // netManWakeUpResultNotification carries the chain on.
        isAllowedToPing = false;
    } else if (remaining > window) {
        isAllowedToPing = true;
        schedulePlaybackRemainingTimeCheck();
    }
}

// Each result orders the next ping after a delay, which keeps the device awake to the end of the
// movie. The chain breaks when a pause or the finish cancels the ping and removes this observer.
void VLVideoPlayHandler::netManWakeUpResultNotification(const pf::Notification&) {
    VLNetManager::sharedInstance()->performAfterDelay("wakeUpPing", kVLWakeUpTimeout);
}

// Runs for each finish: playback ended, user left or error. It stops the keep-alive work, gathers
// what it needs from the player, tears the player down, and only then acts on the reason.
void VLVideoPlayHandler::movieplayerDismissed(const pf::Notification& n) {
    if (topSpinnerView) topSpinnerView->startCountdownTimer();
    auto net = VLNetManager::sharedInstance();
    net->cancelWakeUpPing();
    cancelPlaybackRemainingTimeCheck();
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLNetManWakeUpResultNotification);
    center->removeObserver(this, pf::MPMovieDurationAvailableNotification);
    center->removeObserver(this, pf::MPMoviePlayerPlaybackStateDidChangeNotification);
    auto proxy = existingMovieProxy();
    // The proxy can ask for this finish to be ignored. The finish observer has not been removed
    // yet at this point, so a later, real finish still gets here.
    if (proxy && proxy->isIgnorePlayerDismissed()) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "ignore movieplayerDismissed\n");
        return;
    }
    // Must come before the stop below, or a finish posted by stopping would enter this method
    // again.
    stopObservingMoviePlayer();

    const auto player = movieplayerVC ? movieplayerVC->moviePlayer() : nullptr;
    // Position, duration and the demo test are taken now, because the player is released a few
    // lines down and the video may be cleared in the branches that follow.
    const double position = currentVideoItem && player ? player->currentPlaybackTime() : 0;
    const double duration = player ? player->duration() : 0;
    const bool demoVideo = isDemoVideo(currentVideoItem);
    const bool played = position > playedMarkForDuration(duration);
    // A file of the phone has no view count on the device.
    const bool countView = played && currentVideoItem && currentVideoItem->url() &&
                           !pf::FileManager::defaultManager()->fileExistsAtPath(*currentVideoItem->url());
    if (player) player->stop();
    movieplayerVC.reset();
    currentMovieContentURL.reset();
    // The proxy and the local server only feed this movie, so they are stopped along with the
    // player.
    if (proxy) proxy->stopDownloadAndPlayURL(nullptr, true);
    if (tcpServer) tcpServer->stop();
    auto d = videoPlayHandlerDelegate();
    const bool localScreen = d && d->isLocalContent();
    if (localScreen) {
        isWaitingToPlayNextVideo = false;
    } else {
        // On device content the next step waits for the device to answer a wake-up.
        isWaitingToPlayNextVideo = playlistPlay;
        // Replaces the keep-alive observer removed above: this one result goes to wokeUp, which
        // decides whether the playlist goes on.
        center->addObserver(shared_from_this(), &VLVideoPlayHandler::wokeUp, kVLNetManWakeUpResultNotification,
                            nullptr);
        net->wakeUpPing();
    }
    if (auto app = VLAppDelegateProvider::current()) {
        app->enableSystemIdleTimer();
        app->setIsVideoMediaAssetPlaying(false);
    }
    auto rating = VLRatingServicesProvider::current();
    const long reason = n.userInfo()[pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey].integerValue();
    auto cache = VLCacheManager::sharedInstance();
    switch (reason) {
        case static_cast<long>(pf::MovieFinishReason::PlaybackEnded):
            VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - playback ended");
            // A movie watched to its end should start from the beginning next time, so its saved
            // position is forgotten.
            if (currentVideoItem && position > kVLMinimumSavedVideoPosition)
                cache->removeProgressForVideoItem(currentVideoItem.get());
            if (countView) net->incViewCountOfItem(pf::Value(currentVideoItem));
            if (playlistPlay) {
                // Local files need no device and follow at once. For device content nothing is
                // started here; wokeUp does it.
                if (localScreen) playNextPlaylistItem();
                if (rating) rating->userDidSignificantEvent(2, false);
            } else {
                isWaitingToPlayNextVideo = false;
                resumeMusicR();
                if (selectedPlaylistItems.empty()) currentVideoItem.reset();
                if (rating) rating->userDidSignificantEvent(2, true);
            }
            break;
        // Leaving at 90 s saves that position, while leaving at 3 s removes any older one, so the
        // next start is from the beginning. Leaving also ends the whole playlist, not just the
        // current video.
        case static_cast<long>(pf::MovieFinishReason::UserExited):
            isWaitingToPlayNextVideo = false;
            if (rating) rating->userDidSignificantEvent(2, true);
            if (currentVideoItem) {
                if (position > kVLMinimumSavedVideoPosition)
                    cache->saveProgress(position, currentVideoItem.get());
                else
                    cache->removeProgressForVideoItem(currentVideoItem.get());
                if (countView) net->incViewCountOfItem(pf::Value(currentVideoItem));
            }
            VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - user exit");
            playlistPlay = false;
            // Cleared only after progress and view count have used it.
            currentVideoItem.reset();
            resumeMusicR();
            dataManager->flushPlaylistLocal();
            selectedPlaylistItems.clear();
            if (d) d->returnToDefaultDisplay();
            break;
        case static_cast<long>(pf::MovieFinishReason::PlaybackError): {
            VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - playback error: %@",
                      n.userInfo()["error"].description());
            // Held separately because the branches below clear currentVideoItem but still need the
            // failed video's path.
            auto failed = currentVideoItem;
            if (failed) {
                // Taken out of both lists, so a repeating playlist does not run into the same
                // broken video again.
                dataManager->removeLocalPlaylistItem(failed);
                std::erase(selectedPlaylistItems, std::static_pointer_cast<VLBaseItem>(failed));
            }
            if (playlistPlay && !selectedPlaylistItems.empty()) {
                // Stepped back, so the video that moved into the failed one's place is not missed.
                if (playlistCurrent > 0) --playlistCurrent;
                // Only local content is restarted from here, after two seconds; for device content
                // the wake-up answer brings the next video.
                if (localScreen) {
                    std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
                    pf::RunLoop::main().after(2, this, "playNextPlaylistItem", pf::Value(), [weak] {
                        if (auto self = weak.lock()) self->playNextPlaylistItem();
                    });
                }
                break;
            }
            isWaitingToPlayNextVideo = false;
            // With nothing left to play, a local file or a downloaded copy is offered to the
            // document viewer. Otherwise an alert asks the user what to do.
            if (localScreen) {
                if (failed && failed->url() && d)
                    d->showDocumentViewerWithURL(pf::URL::fileURLWithPath(*failed->url()));
                currentVideoItem.reset();
            } else if (failed && failed->isCompletelyDownloaded()) {
                const auto copy = failed->pathToDownloadedItem();
                currentVideoItem.reset();
                if (!copy) return;
                if (d) d->showDocumentViewerWithURL(pf::URL::fileURLWithPath(*copy));
            } else {
                // currentVideoItem is deliberately not cleared on this path: the answers to both
                // alerts use it to download the video or to pass it to another player.
                if (VLNeighbour<VLConnectionRemoteAccess>()->isCommunicatingWithRemoteNAS())
                    showUnsupportedMediaAlertViewWithDelegate(shared_from_this(), kVLAlertTagUnsupportedMediaDownload);
                else
                    showUnsupportedVideoFormatAlertViewWithDelegate(outsidePlayerAnswers());
                if (rating) rating->resetSignificantEventCount();
            }
            break;
        }
        default:
            break;
    }
    // Skipped while the next video waits for the device, so discovery and uploads stay off between
    // two playlist items and the overlay remains up.
    if (!isWaitingToPlayNextVideo) {
        if (!localScreen) {
            // The device is left alone while a movie streams from it.
            VLNeighbour<VLDeviceDiscovery>()->startListening();
            if (auto casting = VLCastingServicesProvider::current()) casting->startDiscovery();
            VLNeighbour<VLConnectionRemoteAccess>()->startDiscovery();
        }
        hideActivityIndicator();
        if (auto uploads = VLDataManagerServicesProvider::required()) uploads->resumeAllAutoUploadTasks();
    }
    auto notices = VLNotificationCentre();
    if (!notices->checkIfNotificationIsCompleted(kVLPlayAVideoNotificationIdentifier))
        notices->markNotificationAsCompleted(kVLPlayAVideoNotificationIdentifier, true);
    // Uses the value taken before the branches, as currentVideoItem may be gone by now.
    if (!playlistPlay && demoVideo) presentGSLessonAfterDelay(kVLLessonAfterDemoDismissal);
    auto app = VLAppDelegateProvider::current();
    if (app && app->resetSkippedByMoviePlayer()) {
        // Cleared before the alert is shown, so one skipped reset leads to one alert.
        app->setResetSkippedByMoviePlayer(false);
        const pf::ObjectPtr screen = app->isTablet() ? app->mainViewController() : app->browseTableViewController();
        showReestablishingConnectionAlertWithDelegate(std::dynamic_pointer_cast<pf::AlertViewDelegate>(screen));
    }
}

// Does nothing outside the getting-started flow. The lesson screen is looked up when the delay is
// over, not now, so a screen closed in the meantime is simply passed over.
void VLVideoPlayHandler::presentGSLessonAfterDelay(double delay) {
    auto app = VLAppDelegateProvider::current();
    if (!app || !app->isDuringGettingStartedFlow()) return;
    std::weak_ptr<VLPelloranAppDelegate> weakApp = app;
    pf::RunLoop::main().after(delay, this, "presentGSLesson", pf::Value(), [weakApp] {
        auto delegate = weakApp.lock();
        auto lessons = delegate
                           ? std::dynamic_pointer_cast<VLGettingStartedScreen>(delegate->gettingStartedViewController())
                           : nullptr;
        if (lessons) lessons->presentGSLesson();
    });
}

void VLVideoPlayHandler::wokeUp(const pf::Notification& n) {
    // Each registration serves a single result. Left in place, a later ping would be taken for
    // another go-ahead to play.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLNetManWakeUpResultNotification);
    const pf::Value& result = n.userInfo()[kVLNetManWakeUpResultKey];
    // A result that is missing or not a string counts as a failure. The user is told only if a
    // video is still current.
    if (!result.isString() || result.stringValue() != kVLNetManWakeUpOK) {
        if (currentVideoItem) showWakeUpFailedAlertViewDelegate(nullptr);
    } else if (isWaitingToPlayNextVideo) {
        // The device has answered, so the playlist step that movieplayerDismissed put off happens
        // here.
        playNextPlaylistItem();
        isWaitingToPlayNextVideo = false;
    } else if (!currentVideoItem) {
        hideActivityIndicator();
    }
    // Reached after success and failure alike: another ping follows in five seconds.
    VLNetManager::sharedInstance()->performAfterDelay("wakeUpPing", 5);
}

bool VLVideoPlayHandler::playNextPlaylistItem() {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media player - playing next playlist item");
    // Makes the playlist repeat: with three items, index 3 becomes 0. An empty list also lands on
    // 0 and is caught by the next test before anything is indexed.
    if (playlistCurrent >= selectedPlaylistItems.size()) playlistCurrent = 0;
    if (selectedPlaylistItems.empty()) {
        hideActivityIndicator();
        showUnsupportedVideoFormatAlertViewWithDelegate(outsidePlayerAnswers());
        return false;
    }
    auto item = std::dynamic_pointer_cast<VLVideoItem>(selectedPlaylistItems[playlistCurrent]);
    // Moved on before the video is presented, so playlistCurrent names the next item while one
    // plays. The error branch of movieplayerDismissed relies on this when it steps back. An entry
    // that is not a video is passed over and false returned.
    ++playlistCurrent;
    return item ? presentVideoItem(item) : false;
}

void VLVideoPlayHandler::downloadAndPlayMovieClosedNotification(const pf::Notification& n) {
    // The proxy names the movie by the URL it was given; a relative URL and its absolute form are one movie.
    auto closed = std::dynamic_pointer_cast<pf::URL>(n.object());
    if (!currentMovieContentURL || !closed || closed->absoluteString() != currentMovieContentURL->absoluteString())
        return;
    // One close is enough; the observer goes before the teardown below.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLDownloadAndPlayMovieClosedNotification);
    dismissMoviePlayer();
}

void VLVideoPlayHandler::downloadAndPlayDownloadFinishNotification(const pf::Notification& n) {
    // The finished file comes as its file URL.
    auto file = std::dynamic_pointer_cast<pf::URL>(n.object());
    // Anything but a file URL is ignored, leaving the player on its present source.
    if (!file || !file->isFileURL()) return;
    VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Playing downloaded path:");
    VLFileLog(VLLogLevelInfo, VLLogContextShowC, "%@", file->path());
    if (movieplayerVC) movieplayerVC->moviePlayer()->setContentURL(pf::URL::fileURLWithPath(file->path()));
}

// Ends the movie without the finish handling: observers are removed before stop, so
// movieplayerDismissed does not run, no progress is saved and no view is counted. Callers that
// still need currentVideoItem must read it beforehand.
void VLVideoPlayHandler::dismissMoviePlayer() {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Closing media player");
    if (auto app = VLAppDelegateProvider::current()) app->enableSystemIdleTimer();
    cancelPlaybackRemainingTimeCheck();
    stopObservingMoviePlayer();
    if (movieplayerVC) movieplayerVC->moviePlayer()->stop();
    currentMovieContentURL.reset();
    currentVideoItem.reset();
    if (auto proxy = existingMovieProxy()) proxy->stopDownloadAndPlayURL(nullptr, true);
    if (tcpServer) tcpServer->stop();
    // This copy keeps the controller alive until its dismissal completes, and lets the completion
    // tell it from a newer one.
    auto player = movieplayerVC;
    if (player && player->presentingViewController()) {
        std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
        player->dismissViewControllerAnimated(false, [weak, player] {
            // A movie started meanwhile keeps its own player.
            if (auto self = weak.lock(); self && self->movieplayerVC == player) self->discardMoviePlayer();
        });
    } else {
        // A player that was never presented has no dismissal to wait for.
        discardMoviePlayer();
    }
}

void VLVideoPlayHandler::discardMoviePlayer() {
    movieplayerVC.reset();
}

// The old device's movie, overlay and playlists mean nothing on the new one, so all of them are
// dropped, the local playlist in the data manager included.
void VLVideoPlayHandler::didConnectToDifferentPelloran(const pf::Notification&) {
    // Nothing pings for this handler's movie once the device changed.
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    if (topSpinnerView) topSpinnerView->removeFromSuperview();
    topSpinnerView.reset();
    dismissMoviePlayer();
    dataManager->flushPlaylistLocal();
    selectedPlaylistItems.clear();
    returnToDefault();
}

// The overlay is asked as well because it may be spinning while no video is set and no playlist
// runs.
bool VLVideoPlayHandler::isDuringVideoPlayingFlow() const {
    if (currentVideoItem || playlistPlay) return true;
    return topSpinnerView && topSpinnerView->activityIndicatorView()->isAnimating();
}

// Resets only the playback state. The selected playlist, the overlay and the player itself are
// left to the callers, and so is any work that still needs currentVideoItem, which must be done
// first.
void VLVideoPlayHandler::returnToDefault() {
    currentMovieContentURL.reset();
    currentVideoItem.reset();
    playlistCurrent = 0;
    playlistPlay = false;
    isWaitingToPlayNextVideo = false;
    isAllowedToPing = false;
}
