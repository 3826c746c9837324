/*
 * Picks the way a video gets played and starts it there. Single videos and playlist selections
 * meet in presentVideoItem, which tries the cast receiver first, then resolves a URL for the phone
 * and checks it for protected content off the main thread. The result comes back to startPlayback
 * on the main thread, which hands protected movies to the system and sends the others through
 * chooseRoute to a direct URL, the relay proxy or download-and-play. The steps share
 * currentVideoItem, movieplayerVC, the playlist fields and userCanceledVideoPlaying, so the order
 * in which these are set matters. Callbacks that outlive a call hold the handler weakly and do
 * nothing once it is gone.
 */
#include "app/playback/VLVideoPlayHandler.h"

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLUtils.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLNowPlayingInfo.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLVideoRemoteStreamingViewController.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLCustomViewAlertView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<VLStreamingServices> videoCasting() {
    return VLStreamingServicesProvider::required();
}
bool videoCastConnected() {
    auto c = videoCasting();
    return c && c->isConnected();
}
// A receiver without queue support makes this false while videoCastConnected() is still true;
// presentVideoItem relies on that difference to stream one video instead.
bool videoCastTakesQueue() {
    auto c = videoCasting();
    return c && c->isConnected() && c->hasQueueCapabilities();
}

}  // namespace

// Built in two steps because setup() calls shared_from_this(), which needs a shared_ptr that
// already owns the object. The constructor is private, so std::make_shared cannot be used here.
std::shared_ptr<VLVideoPlayHandler> VLVideoPlayHandler::create() {
    std::shared_ptr<VLVideoPlayHandler> handler(new VLVideoPlayHandler);
    handler->setup();
    return handler;
}

VLVideoPlayHandler::~VLVideoPlayHandler() {
    // No alert may answer a handler that is gone.
    auto alerts = VLAlertManager::sharedManager();
    // The raw pointer is deliberate: shared_from_this() no longer works inside a destructor.
    alerts->discardAlertsWithDelegate(this);
    // The outside-player alert answers to a separate delegate object, so the call above does not
    // cover it.
    if (outsidePlayerAnswers_) alerts->discardAlertsWithDelegate(outsidePlayerAnswers_.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (topSpinnerView) topSpinnerView->removeFromSuperview();
}

void VLVideoPlayHandler::setup() {
    dataManager = VLDataManager::sharedInstance();
    pf::NotificationCenter::defaultCenter()->addObserver(shared_from_this(),
                                                         &VLVideoPlayHandler::didConnectToDifferentPelloran,
                                                         kConnectedToADifferentPelloranNotification);
}

// A delegate that has gone away counts as "not local", which sends presentVideoItem to the
// downloaded copy or the device URL.
bool VLVideoPlayHandler::isLocalScreen() const {
    auto d = delegate_.lock();
    return d && d->isLocalContent();
}

// Reduces the shared selection to playable videos, then starts it. With a photo, a downloaded
// video and one not yet downloaded selected, remote=false keeps one item and remote=true keeps
// two.
bool VLVideoPlayHandler::playVideoFromSelectionRemotely(bool remote) {
    // A copy of the list, so removing items from the data manager inside the loop does not disturb
    // the iteration.
    const auto list = dataManager->localPlaylists();
    if (list.empty()) return false;
    for (const auto& item : list) {
        if (!item) continue;
        if (item->selected()) item->setSelected(false);
        if (!std::dynamic_pointer_cast<VLVideoItem>(item) || (!remote && !item->isCompletelyDownloaded()))
            dataManager->removeLocalPlaylistItem(item);
    }
    // The count is read again because the loop may have removed everything that was selected.
    return dataManager->localPlaylistsCount() > 0 ? startPlaylistPlayback() : false;
}

bool VLVideoPlayHandler::startPlaylistPlayback() {
    // Playback works from this snapshot, so later changes to the selection do not shift the
    // positions playlistCurrent refers to.
    selectedPlaylistItems = dataManager->localPlaylists();
    // A receiver with a queue gets the whole list at once and advances by itself, so playlistPlay
    // and playlistCurrent are left untouched on this path.
    if (videoCastTakesQueue()) {
        std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
        videoCasting()->playItems(
            selectedPlaylistItems, 0,
            [weak] {
                if (auto self = weak.lock()) self->showNowPlaying();
            },
            [] {});
        return true;
    }
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media player - playing first playlist item");
    playlistPlay = true;
    playlistCurrent = 0;
    if (selectedPlaylistItems.empty()) return false;
    auto item = std::dynamic_pointer_cast<VLVideoItem>(selectedPlaylistItems[playlistCurrent]);
    // Advanced before the video is presented, so playlistCurrent names the next item to play:
    // while the first video is starting it is already 1.
    ++playlistCurrent;
    return item ? presentVideoItem(item) : false;
}

// Returns true when a route has taken the video or an alert is asking about it, not when the
// picture is running. False covers a busy handler, an unfinished download on a local screen, a
// null video, an existing player, an unusable URL and an unsupported format.
bool VLVideoPlayHandler::presentVideoItem(const std::shared_ptr<VLVideoItem>& video, bool playLocally) {
    // A video under way blocks a new one. A held playlist lifts the block, since its next video
    // arrives while currentVideoItem may still be set.
    if (currentVideoItem && selectedPlaylistItems.empty()) return false;
    if (!playLocally && videoCastTakesQueue()) {
        std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
        videoCasting()->playItems(
            {video}, 0,
            [weak] {
                if (auto self = weak.lock()) self->showNowPlaying();
            },
            [] {});
        return true;
    }
    // On a local screen the file itself would be played, and it is still being written.
    if (video && video->downloading() && isLocalScreen()) return false;
    if (auto music = VLAppDelegateProvider::current()) {
        music->stopMusicCaching();
        if (music->isPlaying()) music->pause();
    }
    // Clears a cancel left from an earlier video; startPlayback would otherwise drop this one
    // without a word.
    userCanceledVideoPlaying = false;
    // Unless playLocally is set, a receiver reaching this point has no queue support, because the
    // queue case returned above.
    if (videoCastConnected()) {
        auto cast = videoCasting();
        if (playLocally) {
            // No return follows in this branch: after disconnecting, the video goes on through the
            // phone's own routes below.
            cast->disconnectFromDevice();
            cast->displayDisconnectedToastNotification();
        } else if (video && (video->isLocalContentItem() || video->isLibraryAsset())) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(shared_from_this());
            // Nothing plays yet. The video is parked here while the alert is open, and
            // currentVideoItem stays as it was.
            temporaryVideoItem = video;
            return true;
        } else {
            // Streaming starts before the control screen is built, so the video runs on the
            // receiver even when no screen or presenter can be found.
            cast->streamVideo(video);
            VLRegisterPlaybackScreens();
            auto board = pf::Storyboard::storyboardWithName(pf::Device::currentDevice()->isPad()
                                                                ? kVLRemoteStreamingStoryboardiPad
                                                                : kVLRemoteStreamingStoryboardiPhone);
            auto remote =
                board
                    ? board->instantiateViewControllerWithIdentifier(kVLVideoRemoteStreamingViewControllerStoryboardID)
                    : nullptr;
            auto d = delegate_.lock();
            auto presenter = d ? d->defaultPresentationController() : nullptr;
            if (remote && presenter) {
                remote->setModalPresentationStyle(pf::ModalPresentationStyle::FullScreen);
                // The item is set before presenting because the screen fills its title and cover
                // from it as soon as its view loads.
                if (auto screen = std::dynamic_pointer_cast<VLVideoRemoteStreamingViewController>(remote))
                    screen->setVideoItem(std::dynamic_pointer_cast<VLVideoItem>(video));
                presenter->presentViewController(remote, true);
            }
            return true;
        }
    }
    // An existing movie player is not taken over for another video; just the now-playing details
    // are refreshed, and a null video is ignored there.
    if (!video || movieplayerVC) {
        updateCCInfoWithitem(video);
        return false;
    }
    // Set before the route is chosen, because chooseRoute reads the movie's size from it.
    currentVideoItem = video;
    pf::URLPtr url;
    if (isLocalScreen()) {
        // A library asset stores a complete URL, while other local videos store a file path that
        // has to be turned into a file URL.
        if (video->isLibraryAsset()) {
            url = pf::URL::URLWithString(video->url().value_or(""));
        } else if (auto path = video->url()) {
            url = pf::URL::fileURLWithPath(*path);
        }
    } else {
        // A downloaded copy wins over the network. It also yields a file URL, which chooseRoute
        // keeps away from the proxies.
        const auto downloaded = video->pathToDownloadedItem();
        if (downloaded && !downloaded->empty()) {
            url = pf::URL::fileURLWithPath(*downloaded);
        } else {
            url = quillonAbsoluteURLForRelativePath(video->url().value_or(""));
            auto connection = VLPelloranConnectionManager::sharedInstance();
            if (url && connection && connection->isEnhanceBatteryAvailable() && !connection->isAPMode())
                url = convertURLForAirPlay(url);
        }
    }
    currentMovieContentURL = url;
    if (!url) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - invalid url %@", std::string("(null)"));
        showInvalidMovieUrlAlertView();
        updateCCInfoWithitem(video);
        return false;
    }
    // Tests the item's own URL rather than the resolved one, which may have been rewritten for
    // AirPlay.
    if (!isSupportedVideoURL(video->itemUrl().value_or(""))) {
        // Not for the phone's player: the playback-error path offers the others.
        std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
        // Queued rather than called directly, so a caller on the main thread gets its false back
        // before the dismissal handling changes any state.
        pf::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock())
                self->movieplayerDismissed(
                    pf::Notification("notif", nullptr,
                                     pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
                                                     static_cast<long>(pf::MovieFinishReason::PlaybackError)}}));
        });
        return false;
    }
    showActivityIndicator();
    auto app = VLAppDelegateProvider::current();
    auto queue = app ? app->URLLoadingQueue() : nullptr;
    std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
    // The protection check runs on a background queue to keep the main thread free. It then waits
    // on the main queue, so running this block on the main thread itself would deadlock.
    auto check = [weak, url] {
        const bool isProtected = hasProtectedContent(*url);
        // Capturing by reference works because sync() does not return until the inner block has
        // finished with url and isProtected.
        pf::DispatchQueue::main().sync([&] {
            if (auto self = weak.lock()) self->startPlayback(url, isProtected);
        });
    };
    if (queue)
        queue->async(check);
    else
        pf::DispatchQueue::global().async(check);
    updateCCInfoWithitem(video);
    return true;
}

// Second half of presentVideoItem, run on the main thread once the protection check has an answer.
void VLVideoPlayHandler::startPlayback(const pf::URLPtr& url, bool isProtected) {
    // The user may have closed the overlay while the check was running.
    if (userCanceledVideoPlaying) return;
    // The movie player is bypassed for protected content: the system opens the URL and this
    // handler's playlist run ends.
    if (isProtected) {
        const bool opened =
            pf::Application::sharedApplication()->openURL(pf::URL::URLWithString(url->absoluteString()));
        hideActivityIndicator();
        playlistPlay = false;
        // With a playlist held, the current video stays set; without one, clearing it lets
        // presentVideoItem accept the next video.
        if (selectedPlaylistItems.empty()) currentVideoItem.reset();
        if (!opened) showMobileSafariCannotOpenDRMContent();
        return;
    }
    if (!movieplayerVC) {
        movieplayerVC = pf::MoviePlayerViewController::create();
        movieplayerVC->moviePlayer()->setShouldAutoplay(true);
        movieplayerVC->moviePlayer()->setControlStyle(pf::MovieControlStyle::Fullscreen);
    }
    // Observers go in before chooseRoute sets a content URL, so no early player notification is
    // missed.
    observeMoviePlayer();
    showActivityIndicator();
    std::weak_ptr<VLVideoPlayHandler> weak = weak_from_this();
    // Preparation waits a second while chooseRoute below runs right away, giving the route time to
    // be set. The player may be discarded in between, hence the second check.
    pf::DispatchQueue::main().after(1, [weak] {
        auto self = weak.lock();
        if (self && self->movieplayerVC) self->movieplayerVC->moviePlayer()->prepareToPlay();
    });
    movieplayerVC->moviePlayer()->setAllowsAirPlay(true);
    chooseRoute(url);
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Media Player - preparing: %@", url->lastPathComponent());
}

// Needs movieplayerVC to exist. Tries download-and-play first, then the relay proxy, then the
// plain URL; the battery setting must be on for either of the first two.
void VLVideoPlayHandler::chooseRoute(const pf::URLPtr& url) {
    auto remoteAccess = VLNeighbour<VLConnectionRemoteAccess>();
    const auto agent = remoteAccess->selectedAgent();
    const auto relayDevice = remoteAccess->selectedDevice();
    const bool battery = pf::UserDefaults::standardUserDefaults()->boolForKey(kVLExtendPelloranBatteryLifeKey);
    const std::uint64_t size = currentVideoItem ? currentVideoItem->size() : 0;
    const std::uint64_t freeSpace = VLUtils::getFreeDiskSpace();
    // A selected agent drops the minimum size to 0, so a movie of one byte qualifies. An unknown
    // size reads as 0 and still fails the strict comparison below.
    const std::uint64_t threshold = agent ? 0 : kVLDownloadAndPlayThreshold;
    auto connection = VLPelloranConnectionManager::sharedInstance();
    const bool apMode = connection && connection->isAPMode();
    const bool remoteNAS = remoteAccess->isCommunicatingWithRemoteNAS();
    const bool localScreen = isLocalScreen();
    auto player = movieplayerVC->moviePlayer();
    auto net = VLNetManager::sharedInstance();

    // Download-and-play needs the whole movie to fit: a size equal to the free space is refused.
    // Files already on the phone and local screens have nothing to download.
    if (size < freeSpace && battery && !localScreen && !url->isFileURL() && size > threshold && (apMode || remoteNAS)) {
        // A selected relay device takes precedence, even for a movie that meets all the download
        // conditions.
        if (relayDevice) {
            playVideoUsingMiniProxyAtURL(url);
            return;
        }
        // The proxy has the device to itself while it fills the movie's file.
        VLNeighbour<VLDeviceDiscovery>()->stopListening();
        if (auto casting = VLCastingServicesProvider::current()) casting->stopDiscovery();
        if (!remoteNAS) remoteAccess->stopDiscovery();
        VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Start playing movie using download and play. URL - %@",
                  url->absoluteString());
        net->cancelPing();
        auto proxy = std::dynamic_pointer_cast<ProxyManager>(net->getProxyManagerOrCreate(true));
        if (proxy) {
            auto d = delegate_.lock();
            auto presenter = d ? d->defaultPresentationController() : nullptr;
            // The proxy receives the player before the URL, so it has somewhere to show the movie
            // once the download is added.
            proxy->setPlayer(movieplayerVC, presenter, nullptr, nullptr, presenter ? presenter->view() : nullptr, true);
            // Keeps the phone from locking itself while the movie is downloading.
            pf::Application::sharedApplication()->setIdleTimerDisabled(true);
            proxy->addDownloadAndPlayURL(url, true, agent.has_value(), true, false);
        }
        auto center = pf::NotificationCenter::defaultCenter();
        center->addObserver(shared_from_this(), &VLVideoPlayHandler::downloadAndPlayDownloadFinishNotification,
                            kVLDownloadAndPlayMovieDownloadFinishNotification);
        center->addObserver(shared_from_this(), &VLVideoPlayHandler::downloadAndPlayMovieClosedNotification,
                            kVLDownloadAndPlayMovieClosedNotification);
        // Leaves without setting a content URL, since the player was handed to the proxy, and
        // skips the file deletion at the end of this method.
        return;
    }
    // Catches movies that failed the download test, for instance because they are too small or no
    // longer fit on the disk.
    if (relayDevice && battery && !localScreen) {
        if (url->isFileURL())
            player->setContentURL(url);
        else
            playVideoUsingMiniProxyAtURL(url);
    } else {
        VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Start playing movie normally from remote URL. URL - %@",
                  url->absoluteString());
        player->setContentURL(url);
    }
    // Reached after a direct or second-stage relay start. Files left by earlier download-and-play
    // sessions are cleared here, as this movie does not use them.
    if (auto proxy = std::dynamic_pointer_cast<ProxyManager>(net->getProxyManagerOrCreate(true))) {
        proxy->initPlayerAndThread();
        proxy->deleteDownloadedFilesExceptForURL(nullptr);
    }
}

// Points the movie player at the loopback proxy instead of the device. The proxy is created on
// first use and kept in tcpServer for later movies.
void VLVideoPlayHandler::playVideoUsingMiniProxyAtURL(const pf::URLPtr& url) {
    VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Start playing movie using MiniProxy at URL - %@",
              url ? url->absoluteString() : std::string("(null)"));
    if (!url) return;
    if (!tcpServer)
        if (auto factory = VLRelayStreamingProxyFactoryProvider::current())
            tcpServer = factory->create("Proxy HTTP Server", 0);
    if (!tcpServer) return;
    // Must come before localURLForPath: the proxy was created with port 0, so its real port is
    // known only once it listens.
    tcpServer->start();
    tcpServer->setMoviePlayerViewController(movieplayerVC);
    // Host and scheme are dropped, but the query has to survive: path "/a/b.mp4" with query "x=1"
    // is requested as "/a/b.mp4?x=1".
    const auto query = url->query();
    const std::string path = query ? pf::format("%@?%@", url->path(), *query) : url->path();
    if (movieplayerVC)
        movieplayerVC->moviePlayer()->setContentURL(pf::URL::URLWithString(tcpServer->localURLForPath(path)));
}

// Sends recorded downloads to the download controller when an agent is selected, and everything
// else to presentVideoItem. False after the controller was shown means that no playback began.
bool VLVideoPlayHandler::playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video) {
    if (!video) return false;
    auto lookup = VLVorrelDownloadLookupProvider::required();
    const bool recorded = lookup && lookup->hasVorrelVideoDownloadingItemWithURL(video->itemUrl().value_or(""));
    const bool agent = VLNeighbour<VLConnectionRemoteAccess>()->selectedAgent().has_value();
    if (!recorded || !agent) return presentVideoItem(video);
    auto d = delegate_.lock();
    if (video->isCompletelyDownloaded()) {
        // A finished download plays directly until it has been watched; after that the controller
        // is offered instead.
        if (!video->isWatched()) return presentVideoItem(video);
        if (d) d->presentTalmetVideoDownloadController(video);
        return false;
    }
    // A movie exactly as large as the free space still passes.
    if (video->size() > VLUtils::getFreeDiskSpace()) {
        showDiskIsFullAlertView();
        return false;
    }
    if (d) d->presentTalmetVideoDownloadController(video);
    return false;
}

void VLVideoPlayHandler::updateCCInfoWithitem(const std::shared_ptr<VLVideoItem>& video) {
    if (!video || !pf::NowPlayingInfoCenter::classExists()) return;
    // A missing title is published as an empty string rather than leaving the key out.
    pf::Dictionary info{{pf::kMediaItemPropertyTitle, video->title().value_or("")},
                        {pf::kMediaItemPropertyPlaybackDuration, video->duration()}};
    // A video without a thumbnail has nothing to load (its empty path would name the device's root).
    auto thumb = video->thumbUrl();
    if (thumb && thumb->empty()) thumb.reset();
    // The thumbnail URL is built inside the callback, which owns its copy of the path and does not
    // depend on the video or this handler staying alive.
    VLPublishNowPlayingInfo(std::move(info),
                            [thumb] { return thumb ? quillonAbsoluteURLForRelativePath(*thumb) : pf::URLPtr(); });
}

// Runs when the receiver has accepted a queue. An iPad shows playback inside its root screen,
// other devices present a separate full screen, and a missing screen or presenter simply shows
// nothing.
void VLVideoPlayHandler::showNowPlaying() {
    if (pf::Device::currentDevice()->isPad()) {
        auto app = VLAppDelegateProvider::current();
        if (auto main = app ? std::dynamic_pointer_cast<VLRootScreen>(app->mainViewControllerScreen()) : nullptr)
            main->showNowPlaying(nullptr);
        return;
    }
    auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto d = delegate_.lock();
    auto presenter = d ? d->defaultPresentationController() : nullptr;
    if (screen && presenter) presenter->presentViewController(screen, true);
}
