// The music player's play sequence: one song at a time goes from its URL
// (local content, a file, the song cache or the device, songs of a remote
// device through the download-and-play proxy) through the protected-content
// check and the duration load to a player item, which is retried once when
// it fails; a newer song waits as the pending song until the sequence is
// idle. Also the time observer (played time, the view count), the lock
// screen's information and the answers to the proxy. Main thread.

#include <cmath>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/UIImage+GIF.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLMediaPlayerInternals.h"
#include "app/playback/VLMusicPlayState.h"
#include "app/playback/VLRatingServices.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/Player.h"
#include "platform/media/URLAsset.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace vlplayback;

namespace {

// Passed to the local content lookup; the lock screen update accepts songs by this same value 2 in
// their contentType.
constexpr unsigned long kSequenceSongContentType = 2;
/// Bytes asked of the proxy before a song of unknown rate starts.
constexpr long long kProxiedSongDefaultStart = 1048576;

/// The delegate's answers to the download-and-play proxy.
class MusicProxyCallbacks final : public ProxyManagerCallback, public ProxyManagerDownloadCallback {
public:
    // Holds the delegate weakly because the delegate keeps this object in proxyCallbacks_; a
    // strong pointer back would make a cycle in which neither is ever freed.
    explicit MusicProxyCallbacks(std::weak_ptr<VLPelloranAppDelegate> delegate) : delegate_(std::move(delegate)) {}
    void playMediaAtURL(const pf::URLPtr& url, long long contentLength) override {
        // An answer that arrives after the delegate is gone is dropped, here and in the two
        // methods below.
        if (auto d = delegate_.lock()) d->playMediaAtURL(url, contentLength);
    }
    void onDownloadTimeout() override {
        if (auto d = delegate_.lock()) d->onDownloadTimeout();
    }
    void downloadedSize(long long size, const pf::URLPtr& url) override {
        if (auto d = delegate_.lock()) d->downloadedSize(size, url);
    }

private:
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

// Compares the absolute strings, so two URL objects for one address are equal. A null URL equals
// nothing, not even another null.
bool sameURL(const pf::URLPtr& a, const pf::URLPtr& b) {
    return a && b && a->absoluteString() == b->absoluteString();
}

bool isRemoteNAS() {
    return VLNeighbour<VLConnectionRemoteAccess>()->isCommunicatingWithRemoteNAS();
}

}  // namespace

/// The bytes of a proxied song that must be on the phone before it starts:
/// about 15 s of it, at least 1 MiB when its rate is unknown, never more than
/// the song (a song of unknown length waits for 1 MiB).
long long proxiedSongStartSize(long long length, double seconds) {
    // A song of 6,000,000 bytes and 240 s has 25,000 bytes per second, so e is 375,000. An unknown
    // or zero duration or length leaves e at 0, which selects the default below.
    const long long e =
        seconds > 0 && length > 0 ? static_cast<long long>(static_cast<double>(length) / seconds * 15) : 0;
    const long long wanted = e >= 1 ? e : kProxiedSongDefaultStart;
    // The cap matters for short songs: 400,000 bytes over 10 s would ask for 600,000 bytes, more
    // than can ever arrive, so 400,000 is returned. A negative length means unknown and skips the
    // cap.
    return length >= 0 ? std::min(length, wanted) : wanted;
}

// MARK: - Choosing the URL

void VLPelloranAppDelegate::playMusicItemWithDictionaryRepresentationInternally(const pf::Value& item, bool playNow) {
    const auto song = songDictionaryOf(item);
    auto state = playState();
    // The player goes with a cast hand-over: a play makes it again.
    if (!mediaPlayer_)
        makeMediaPlayer();
    else
        createIfNoObserver();
    enableSystemIdleTimer();
    // An entry that holds no song dictionary is passed over instead of stopping the queue.
    if (!song) {
        playNext();
        return;
    }
    const auto u = songURLOf(*song);
    const auto p = VLLocalContentManager::sharedInstance()->pathOfItemWithDictionaryRepresentation(
        *song, kSequenceSongContentType);
    // Stays null until a source matches. The tests run from the nearest source to the farthest:
    // managed local content, a path that exists as a file, the music cache, and the device last,
    // so a song already on the phone is not fetched again.
    pf::URLPtr url;
    auto files = pf::FileManager::defaultManager();
    if (p && !p->empty()) {
        url = pf::URL::fileURLWithPath(*p);
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - Item is local %@", __func__, *p);
    } else if (u && !u->empty() && files->fileExistsAtPath(*u)) {
        url = pf::URL::fileURLWithPath(*u);
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - Item path detected by file manager %@", __func__, *u);
    } else if (auto cached = u ? VLCacheManager::sharedInstance()->pathForCachedMusicAtUrl(*u) : std::nullopt) {
        url = pf::URL::fileURLWithPath(*cached);
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - Item is cached %@", __func__, *cached);
    } else if (u) {
        url = quillonAbsoluteURLForRelativePath(*u);
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - Item will be streamed %@", __func__,
                  url ? url->absoluteString() : std::string("(null)"));
        // Only the streaming branch does this; the three file branches leave the prefetch state as
        // it is.
        invalidateCurrentPrefetchState();
    }
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "playMusicItemInternally %@",
              url ? url->absoluteString() : std::string("(null)"));
    // Reached with a null URL when the song has no URL and no local copy, or when its relative
    // path could not be made absolute. The current song's state has not been touched yet.
    if (!url) {
        VLFileLog(VLLogLevelError, VLLogContextShowC, "Media Player - invalid url, %@", u.value_or("(null)"));
        showInvalidMusicUrlAlertView();
        return;
    }
    // Only the local content path goes along as p. For a cached file it is empty, yet the proxy is
    // still not used, because the URL itself is a file URL.
    playItemWithDictionaryRepresentation(*song, playNow, url, p, false);
}

// The retry after a failed item comes in here with onError set and the URL and path of the first
// attempt, so the source is not looked up again.
void VLPelloranAppDelegate::playItem(const pf::Value& item, bool playNow, const pf::URLPtr& url,
                                     const std::optional<std::string>& path, bool onError) {
    if (auto song = songDictionaryOf(item)) playItemWithDictionaryRepresentation(*song, playNow, url, path, onError);
}

// MARK: - Starting or queueing

void VLPelloranAppDelegate::playItemWithDictionaryRepresentation(const pf::Dictionary& song, bool playNow,
                                                                 const pf::URLPtr& url,
                                                                 const std::optional<std::string>& path, bool onError) {
    if (!url) return;
    auto state = playState();
    const bool remote = isRemoteNAS();
    // The proxy serves only songs that really have to cross a remote connection: a file URL or a
    // known local path rules it out.
    bool useProxy = remote && !url->isFileURL() && (!path || path->empty());
    // The proxy manager is fetched on first need and then kept in the state. The cast gives null
    // when the object is of another type, and the test below then turns the proxy off.
    if (useProxy && !state->proxyManager)
        state->proxyManager =
            std::dynamic_pointer_cast<ProxyManager>(VLNetManager::sharedInstance()->getProxyManagerOrCreate(true));
    // Without a proxy to hand it to, the song streams from the device as any other.
    if (!state->proxyManager) useProxy = false;
    // Without playNow the song is only downloaded ahead through the proxy. The sequence state
    // stays untouched, so the current song plays on; a song that does not use the proxy is
    // ignored.
    if (!playNow) {
        if (useProxy) addDownloadAndPlayURL(url, false);
        return;
    }
    // A non-null contentURL means that a song occupies the sequence. The retry must get past this
    // test, since it replays the very URL stored there.
    if (state->contentURL && !onError) {
        if (!sameURL(state->contentURL, url)) {
            // There is a single pending slot, so of several quick taps only the last survives:
            // with A playing, B and then C leave C waiting if A has not ended yet. The slot must
            // be filled before the cancel, which can end the sequence and start the pending song
            // within the same call.
            state->contentURLPending = url;
            state->currentItemPending = song;
            state->itemPathPending = path;
            cancelPlaySequence();
        } else if (isPaused()) {
            // The song is already current but paused, so it starts again from the beginning; if it
            // is playing, the request changes nothing.
            if (castConnected() && !isLocalSong(song)) {
                if (auto s = streaming()) s->streamSong(song, 0);
            } else {
                if (mediaPlayer_) mediaPlayer_->seekToTime(pf::MediaTime::make(0, 600));
                play();
                // Posted by hand because the existing item is reused: no new item is made whose
                // change to ready would post it.
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kVLAppDelegateMoviePreparedToPlayNotification, shared_from_this(), pf::Dictionary{});
            }
        }
        return;
    }
    // From here on this song owns the sequence, until checkPlaySequenceIdle clears these fields.
    state->contentURL = url;
    // A fresh play sets 0 and the retry makes it 1. playerItemStatusChanged retries only below 1,
    // so a second failure moves on.
    state->retryOnErrorCount = onError ? state->retryOnErrorCount + 1 : 0;
    URLOfCurrentlyPlayedSong = songURLOf(song);
    state->currentItem = song;
    state->itemPath = path;
    // Asynchronous results are matched by asset, so clearing it makes a late answer for the
    // previous song fail that comparison.
    state->asset = nullptr;
    state->shouldUseProxy = useProxy;
    state->hasProtectedContent = false;
    state->lastActivityTime = pf::Clock::current().date().timeIntervalSinceReferenceDate();
    setMediaItem(song);
    // A timer left from an earlier cancel would otherwise fire during this song and end its
    // sequence.
    if (state->timer) state->timer->invalidate();
    state->timer = nullptr;
    // Songs on a remote connection skip the check and go straight to routing; only files and songs
    // of a directly reached device are examined.
    if (url->isFileURL() || !remote) {
        auto asset = pf::URLAsset::create(url);
        state->asset = asset;
        // Set before the work is queued, so that a cancel arriving in between sees a load to
        // cancel.
        state->hasProtectedContentPending = true;
        const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        // The asset is asked on the loading queue because the answer may need its media to be
        // read; the state is changed only back on the main queue.
        URLLoadingQueue()->async([weak, asset] {
            const bool isProtected = asset->hasProtectedContent();
            pf::DispatchQueue::main().async([weak, asset, isProtected] {
                auto self = weak.lock();
                // Another song may have taken over during the check, in which case the result
                // belongs to an asset that is no longer current and is dropped.
                if (!self || !self->musicPlayerState || self->musicPlayerState->asset != asset) return;
                self->musicPlayerState->hasProtectedContentPending = false;
                self->musicPlayerState->hasProtectedContent = isProtected;
                self->playItemAfterHasProtectedContent();
            });
        });
    } else {
        playItemAfterHasProtectedContent();
    }
}

// MARK: - Routing

void VLPelloranAppDelegate::playItemAfterHasProtectedContent() {
    auto state = playState();
    if (state->hasProtectedContent) {
        // The system's own player takes protected songs.
        const pf::URLPtr url = state->contentURL;
        // Stays false when there is no application object or no URL, so the user gets the alert in
        // those cases as well.
        bool opened = false;
        if (auto app = pf::Application::sharedApplication(); app && url)
            opened = app->openURL(pf::URL::URLWithString(url->absoluteString()));
        checkPlaySequenceIdle();
        if (!opened) showMobileSafariCannotOpenDRMContent();
        return;
    }
    if (!state->currentItem || !state->contentURL) return;
    // A copy, so that the song stays usable here even if the state's current item is reset.
    const pf::Dictionary song = *state->currentItem;
    // A provisional value from the song's dictionary; durationLoaded replaces it with the one read
    // from the media.
    setMediaDuration(song["duration"].doubleValue());
    setMediaAlbum(song["album"].string() ? std::optional<std::string>(*song["album"].string()) : std::nullopt);
    // The order decides: an active cast takes any song that is not local, even one marked for the
    // proxy, and the phone's player is used only when neither applies.
    if (castConnected() && !isLocalSong(song)) {
        if (auto s = streaming()) s->streamSong(song, 0);
    } else if (state->shouldUseProxy) {
        addDownloadAndPlayURL(state->contentURL, true);
    } else {
        // The length -1 stands for unknown. It matters only for proxied songs, whose start size is
        // computed from it.
        playMediaAtURL(state->contentURL, -1);
    }
    updateNowPlayingWithItemWithDictionaryRepresentation(song);
}

// Serves both the current song (playNow true) and downloads ahead (false). For the current song,
// playback continues when the proxy calls back into playMediaAtURL through the callbacks object.
void VLPelloranAppDelegate::addDownloadAndPlayURL(const pf::URLPtr& url, bool playNow) {
    auto state = playState();
    if (!state->proxyManager || !url) return;
    // Made once and then shared with the download callback registered in durationLoaded.
    if (!proxyCallbacks_) proxyCallbacks_ = std::make_shared<MusicProxyCallbacks>(weak_from_this());
    auto callbacks = std::static_pointer_cast<MusicProxyCallbacks>(proxyCallbacks_);
    auto mainScreen = mainViewControllerScreen() ? mainViewControllerScreen() : currentViewController();
    state->proxyManager->setPlayer(nullptr, mainScreen, mediaPlayer_, callbacks,
                                   std::static_pointer_cast<pf::View>(window()), false);
    state->proxyManager->addDownloadAndPlayURL(url, true, isRemoteNAS(), playNow, true);
}

// MARK: - The duration and the item

void VLPelloranAppDelegate::playMediaAtURL(const pf::URLPtr& url, long long length) {
    // Entered directly for songs that stream or play from a file, and through MusicProxyCallbacks
    // for proxied ones.
    if (!url) return;
    if (mediaPlayer_) mediaPlayer_->pause();
    auto state = playState();
    // The asset from the protected-content check is reused when it has the same URL. A song that
    // skipped the check has none yet, and a proxy answer with a different URL needs its own.
    if (!state->asset || !sameURL(state->asset->URL(), url)) state->asset = pf::URLAsset::create(url);
    state->getDurationPending = true;
    auto asset = state->asset;
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The completion keeps the asset alive but the delegate only weakly, and it may run on another
    // thread; hence the hop to the main queue below.
    asset->loadValuesAsynchronouslyForKeys({"duration"}, [weak, asset, url, length] {
        const pf::KeyValueStatus status = asset->statusOfValueForKey("duration");
        // Not-a-number stands for a failed or cancelled load, so durationLoaded can catch these
        // together with indefinite durations in a single test.
        const double seconds = status == pf::KeyValueStatus::Loaded ? asset->duration().seconds() : std::nan("");
        const bool cancelled = status == pf::KeyValueStatus::Cancelled;
        pf::DispatchQueue::main().async([weak, asset, url, length, cancelled, seconds] {
            if (auto self = weak.lock()) self->durationLoaded(url, length, cancelled, seconds, asset);
        });
    });
}

void VLPelloranAppDelegate::durationLoaded(const pf::URLPtr& url, long long length, bool cancelled, double seconds,
                                           const std::shared_ptr<pf::URLAsset>& asset) {
    auto state = playState();
    // A load the safety timer already gave up on.
    if (state->asset != asset) return;
    state->getDurationPending = false;
    // Without a finite, non-zero duration the song counts as unplayable, which includes endless
    // streams.
    if (!std::isfinite(seconds) || seconds == 0) {
        if (mediaPlayer_) mediaPlayer_->replaceCurrentItemWithPlayerItem(nullptr);
        state->playing = false;
        checkPlaySequenceIdle();
        // The idle check above may already have started the pending song, and contentURL then
        // belongs to it. Skipping now would throw that song out, so the failure is neither
        // recorded nor acted on; the same goes for a load cancelled on purpose.
        if (state->contentURL || cancelled) return;
        if (!musicFailedItems) musicFailedItems = pf::Array();
        const pf::Value failed(url->absoluteString());
        // Each URL is listed once, because skipAfterFailure compares this count with the queue's
        // length; a repeated failure counted twice would end the list too early.
        if (std::find(musicFailedItems->begin(), musicFailedItems->end(), failed) == musicFailedItems->end())
            musicFailedItems->push_back(failed);
        // A failure of the song the user tapped is reported instead of silently moving on to
        // another one.
        if (playingFirstTappedSong) {
            musicPlayerFailedToPlayTheFirstTappedItem();
            return;
        }
        skipAfterFailure();
        return;
    }
    setMediaDuration(seconds);
    VLCacheManager::sharedInstance()->cacheDuration(seconds, url->absoluteString());
    // A direct song gets its player item at once. A proxied one waits until enough of it has been
    // downloaded, and downloadedSize then makes the item.
    if (!state->shouldUseProxy) {
        setMusicPlayerItem();
        return;
    }
    if (!state->proxyManager) return;
    if (!proxyCallbacks_) proxyCallbacks_ = std::make_shared<MusicProxyCallbacks>(weak_from_this());
    // Registered under contentURL, the address the download was requested with, not the url loaded
    // here. With 3,000,000 bytes over 200 s the start size is 225,000 bytes.
    state->proxyManager->setDownloadCallback(std::static_pointer_cast<MusicProxyCallbacks>(proxyCallbacks_),
                                             state->contentURL, proxiedSongStartSize(length, seconds));
}

// Shared by the failed duration load and the failed item; both record the song in musicFailedItems
// before they call it.
void VLPelloranAppDelegate::skipAfterFailure() {
    const std::optional<pf::Array>& queue = playMode_ == 1 ? playlist : currentMusicItemsFromPlaybackItem;
    // Play mode 0 counts as a queue of one, so its failure leads to the alert and never to another
    // song.
    const long long n = playMode_ == 0 ? 1 : countOf(queue);
    const long long failed = countOf(musicFailedItems);
    // With three songs and two distinct failures play goes on; the third failure makes failed
    // equal to n and shows the alert. Without this stop, a list of unplayable songs would be
    // walked round and round.
    if (n == 1 || (n > 0 && failed >= n)) {
        showUnsupportedMediaAlertViewWithDelegate(alertDelegate(), 1024);
        return;
    }
    // Keeps the user's direction: after a step back, playNext would return to the song just left.
    if (backButtonWasPressedLast)
        playPrev();
    else
        playNext();
}

// The arguments are not needed, since the start size was set at registration and the item is built
// from the asset already held in the state.
void VLPelloranAppDelegate::downloadedSize(long long, const pf::URLPtr&) {
    setMusicPlayerItem();
}

// The proxy is told that the song has ended before its file is deleted, the same order as in
// checkPlaySequenceIdle.
void VLPelloranAppDelegate::onDownloadTimeout() {
    auto state = playState();
    if (!state->proxyManager || !state->contentURL) return;
    state->proxyManager->onMusicPlayEndedForURL(state->contentURL);
    state->proxyManager->deleteDownloadedFileForURL(state->contentURL);
}

void VLPelloranAppDelegate::setMusicPlayerItem() {
    auto state = playState();
    // The asset is gone when the sequence ended before the proxy's answer came in; there is then
    // nothing to play.
    if (!state->asset) return;
    // The old observation ends before its item is replaced, so the previous item's status changes
    // no longer arrive here.
    itemStatusObservation_.reset();
    playerItem = pf::PlayerItem::create(state->asset);
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // Both captures are weak, so the observer keeps neither the delegate nor the item alive.
    const std::weak_ptr<pf::PlayerItem> observed = playerItem;
    itemStatusObservation_ = playerItem->observe("status", 0, [weak, observed](pf::Observable*, const pf::Dictionary&) {
        auto self = weak.lock();
        auto item = observed.lock();
        if (self && item) self->playerItemStatusChanged(item);
    });
    state->playing = true;
    // The player may have been released since the load began, for example by a hand-over to a
    // cast.
    if (!mediaPlayer_) makeMediaPlayer();
    mediaPlayer_->replaceCurrentItemWithPlayerItem(playerItem);
}

void VLPelloranAppDelegate::playerItemStatusChanged(const std::shared_ptr<pf::PlayerItem>& item) {
    // A status that was already on its way when its item was replaced must not count against the
    // new song.
    if (!mediaPlayer_ || item != mediaPlayer_->currentItem()) return;
    auto state = playState();
    const auto status = item->status();
    if (state->proxyManager) state->proxyManager->onMusicStatusChanged(static_cast<long>(status), state->contentURL);
    if (status == pf::PlayerItemStatus::Failed) {
        const pf::ErrorPtr error = item->error();
        VLFileLog(VLLogLevelError, VLLogContextShowC, "item failed: %@ retryOnErrorCount %ld",
                  error ? error->localizedDescription() : std::string("(null)"),
                  static_cast<long>(state->retryOnErrorCount));
        state->playing = false;
        // Only play modes 1 to 5 rebuild the player and retry or skip; in other modes a failed
        // item just stops.
        if (playMode_ >= 1 && playMode_ <= 5) {
            if (state->retryOnErrorCount > 0 && playingFirstTappedSong) musicPlayerFailedToPlayTheFirstTappedItem();
            // A failed item leaves its player unusable: a fresh one.
            releaseMediaPlayer();
            makeMediaPlayer();
            // First failure: the count is 0, and playItem with onError raises it to 1. Second
            // failure: the count is 1, so the other branch records the song and skips it.
            if (state->retryOnErrorCount < 1) {
                VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Retry play after failure");
                if (state->currentItem)
                    playItem(pf::Value(*state->currentItem), true, state->contentURL, state->itemPath, true);
            } else if (!playingFirstTappedSong) {
                // Counted as failed too, so that a list whose songs all fail ends with one alert.
                if (!musicFailedItems) musicFailedItems = pf::Array();
                if (state->contentURL) {
                    const pf::Value failed(state->contentURL->absoluteString());
                    if (std::find(musicFailedItems->begin(), musicFailedItems->end(), failed) ==
                        musicFailedItems->end())
                        musicFailedItems->push_back(failed);
                }
                skipAfterFailure();
            }
        }
    } else if (status == pf::PlayerItemStatus::ReadyToPlay) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "AVPlayer status ready");
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLAppDelegateMoviePreparedToPlayNotification,
                                                                      shared_from_this(), pf::Dictionary{});
        if (isPaused() && shouldResumeMusic) play();
        if (auto app = pf::Application::sharedApplication()) {
            // The expiration handler is created before the identifier it must end is known, so
            // both share this holder, which is filled in once the call returns.
            auto holder = std::make_shared<pf::BackgroundTaskIdentifier>(pf::kBackgroundTaskInvalid);
            const std::weak_ptr<pf::Application> weakApp = app;
            *holder = app->beginBackgroundTaskWithExpirationHandler([weakApp, holder] {
                if (auto a = weakApp.lock()) a->endBackgroundTask(*holder);
            });
            // The previous song's task ends only after the new one has begun, so there is no gap
            // between them in which the app could be suspended.
            if (*holder != pf::kBackgroundTaskInvalid && musicBackgroundTask_ != pf::kBackgroundTaskInvalid)
                app->endBackgroundTask(musicBackgroundTask_);
            musicBackgroundTask_ = *holder;
        }
        if (auto rating = VLRatingServicesProvider::current()) rating->userDidSignificantEvent(3, !isShowingSlideShow);
        if (currentItemIndex == 0 && prefetchCurrentIndexReference == 0) prefetch();
    } else {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "AVPlayer status unknown");
    }
    playingFirstTappedSong = false;
}

// MARK: - Cancel and idle

void VLPelloranAppDelegate::cancelPlaySequence() {
    auto state = playState();
    bool cancelledLoad = false;
    // Cancelling makes sense only while one of the two loads is running; a finished asset is left
    // alone.
    if (state->asset && (state->hasProtectedContentPending || state->getDurationPending)) {
        state->asset->cancelLoading();
        cancelledLoad = true;
    }
    const bool hasItem = mediaPlayer_ && mediaPlayer_->currentItem();
    // With nothing in the player, the running load is all that is left, so the sequence is not
    // ended here. The 10 s timer covers a completion that never arrives.
    if (!hasItem && !state->playing && cancelledLoad) {
        // The cancelled load's completion, or the timer, ends the sequence.
        restartTimer(10);
        state->cancelPending = true;
        return;
    }
    // Emptying the player stops the sound at once, and the idle check below can then start the
    // pending song.
    if (hasItem || state->playing) {
        state->playing = false;
        if (mediaPlayer_) mediaPlayer_->replaceCurrentItemWithPlayerItem(nullptr);
    }
    state->cancelPending = false;
    checkPlaySequenceIdle();
}

// Replaces any running timer, so at most one is scheduled and the wait starts afresh.
void VLPelloranAppDelegate::restartTimer(double seconds) {
    auto state = playState();
    if (state->timer) state->timer->invalidate();
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    state->timer = pf::Timer::scheduledTimer(seconds, false, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->onTimer();
    });
}

// Writes off a load that has not answered in time by clearing its flags before the idle check.
// That check drops the asset, so an answer arriving later fails the comparison in durationLoaded.
void VLPelloranAppDelegate::onTimer() {
    auto state = playState();
    state->hasProtectedContentPending = false;
    state->getDurationPending = false;
    state->playing = false;
    state->cancelPending = false;
    checkPlaySequenceIdle();
}

// The single place where a sequence ends and the pending song begins. It may be called at any
// time, since it does nothing while the state is busy.
void VLPelloranAppDelegate::checkPlaySequenceIdle() {
    auto state = playState();
    if (state->isBusy()) return;
    if (state->proxyManager && state->contentURL) {
        state->proxyManager->onMusicPlayEndedForURL(state->contentURL);
        // The downloaded file is removed only when a different song is waiting; if the same URL is
        // pending, its file is kept for that play.
        if (state->contentURLPending && !sameURL(state->contentURLPending, state->contentURL))
            state->proxyManager->deleteDownloadedFileForURL(state->contentURL);
    }
    URLOfCurrentlyPlayedSong.reset();
    state->contentURL = nullptr;
    state->currentItem.reset();
    state->itemPath.reset();
    state->asset = nullptr;
    state->hasProtectedContentPending = false;
    state->getDurationPending = false;
    state->playing = false;
    state->cancelPending = false;
    if (!state->contentURLPending || !state->currentItemPending) return;
    // Copied out first, because the slot must be empty before the start: a filled slot would start
    // the same song again at the next idle check.
    const pf::URLPtr url = state->contentURLPending;
    const pf::Dictionary song = *state->currentItemPending;
    const std::optional<std::string> path = state->itemPathPending;
    state->contentURLPending = nullptr;
    state->currentItemPending.reset();
    state->itemPathPending.reset();
    // contentURL is null by now, so this call takes the starting path and does not queue the song
    // again.
    playItemWithDictionaryRepresentation(song, true, url, path, false);
}

// MARK: - Time observer

void VLPelloranAppDelegate::createIfNoObserver() {
    // One observer at a time: calling this again while one exists does nothing.
    if (timeObserver_ || !mediaPlayer_) return;
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The player holds this callback, so a strong pointer to it would keep the player alive for
    // good.
    const std::weak_ptr<pf::Player> player = mediaPlayer_;
    // 300 units at 600 per second give a tick every half second of playback.
    timeObserver_ = mediaPlayer_->addPeriodicTimeObserverForInterval(
        pf::MediaTime::make(300, 600), nullptr, [weak, player](pf::MediaTime time) {
            // The player's item is the main thread's to read and replace; the
            // asset's duration may be read from the media: off the main thread.
            pf::URLAssetPtr asset;
            if (auto p = player.lock())
                if (auto item = p->currentItem()) asset = item->asset();
            pf::DispatchQueue::global().async([weak, asset, time] {
                double seconds = time.seconds();
                if (std::isnan(seconds)) seconds = 0;
                double duration = 0;
                const bool hasAsset = asset != nullptr;
                if (asset) {
                    duration = asset->duration().seconds();
                    // An unknown or endless duration becomes 0, which also keeps the view count
                    // from being raised.
                    if (!std::isfinite(duration)) duration = 0;
                }
                pf::DispatchQueue::main().async([weak, seconds, duration, hasAsset] {
                    if (auto self = weak.lock()) self->timeObserverTicked(seconds, duration, hasAsset);
                });
            });
        });
}

void VLPelloranAppDelegate::timeObserverTicked(double time, double duration, bool hasAsset) {
    // A 6 s song counts as viewed after 3 s, a 240 s song after 10 s.
    const double threshold = duration < 10 ? duration / 2 : 10;
    // timeWhenViewCountWasIncreased doubles as the flag that this view has been counted: once it
    // is non-zero, later ticks leave the count alone.
    if (timeWhenViewCountWasIncreased == 0 && duration > 0 && time > threshold && hasAsset && mediaItem_) {
        const auto url = songURLOf(*mediaItem_);
        // A song whose URL is itself an existing file path on the phone is not reported as viewed.
        if (url && !pf::FileManager::defaultManager()->fileExistsAtPath(*url)) {
            VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(*mediaItem_));
            timeWhenViewCountWasIncreased = time;
        }
    }
    setMediaPlaytime(time);
    setMediaDuration(duration);
}

// MARK: - Lock screen

void VLPelloranAppDelegate::updateNowPalyingWithItem(const std::shared_ptr<VLBaseItem>& item) {
    if (item) updateNowPlayingWithItemWithDictionaryRepresentation(item->convertToDictionary());
}

void VLPelloranAppDelegate::updateNowPlayingWithItemWithDictionaryRepresentation(const pf::Dictionary& song) {
    if (song["contentType"].integerValue() != 2) return;
    const std::string* title = song["title"].string();
    const std::string* fileName = song["fileName"].string();
    // An empty title falls back to the file name; with neither, it stays unset and the title is
    // cleared rather than left from the previous song.
    std::optional<std::string> shown;
    if (title && !title->empty())
        shown = *title;
    else if (fileName)
        shown = *fileName;
    setMediaTitle(shown);
    // A missing key or a value that is not a string gives no value, which clears the album or
    // artist of the song before.
    const auto text = [&song](const char* key) {
        const std::string* value = song[key].string();
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    setMediaAlbum(text("album"));
    setMediaArtist(text("artist"));
    setMediaItem(song);
    if (!pf::NowPlayingInfoCenter::classExists()) return;
    // The duration is whatever is known at this moment. In the normal play sequence that is the
    // dictionary's value, as the media's own has not been loaded yet.
    pf::Dictionary info{{pf::kMediaItemPropertyTitle, mediaTitle_ ? pf::Value(*mediaTitle_) : pf::Value()},
                        {pf::kMediaItemPropertyPlaybackDuration, mediaDuration_}};
    // A song without a cover has nothing to load (its empty path would name the device's root).
    auto thumb = text("thumbUrl");
    if (thumb && thumb->empty()) thumb.reset();
    // The information is captured by value and is mutable, so the cover can be added later without
    // touching the delegate off the main thread.
    pf::DispatchQueue::global().async([info, thumb]() mutable {
        const pf::URLPtr url = thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr;
        if (!url) return pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(info);
        auto session =
            pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
        auto task = session->dataTaskWithRequest(
            pf::URLRequest::requestWithURL(url),
            [info](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) mutable {
                // A failed request or undecodable data only costs the cover: the title and
                // duration are still published below.
                if (!error && !data.empty())
                    if (auto image = imx_imageWithData(data))
                        info.set(pf::kMediaItemPropertyArtwork, pf::Value(std::static_pointer_cast<pf::Object>(
                                                                    std::make_shared<pf::MediaItemArtwork>(image))));
                pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(info);
            });
        // A data task is created suspended, so without this neither the cover nor the text would
        // appear.
        task->resume();
    });
}

void VLPelloranAppDelegate::onHideProgressAnimationTimer() {
    // No screen of the player shows a progress animation that this would stop.
    auto state = playState();
    if (state->hideProgressAnimationTimer) state->hideProgressAnimationTimer->invalidate();
    state->hideProgressAnimationTimer = nullptr;
}
