// The music player engine on the application delegate: the play modes and
// their queues (one song, a song list, or the songs of playlists, albums,
// artists or genres fetched group by group), next, previous and the end of a
// song under shuffle and repeat, the hand-over to a cast device, a change of
// device, and the prefetch window that keeps the next songs in the song
// cache. How one song becomes sound is VLPelloranAppDelegate+MediaPlayerPrivate.
// Main thread; the operations that may be called elsewhere forward themselves.

#include <algorithm>
#include <cmath>
#include <regex>

#include "app/core/VLCacheManager.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSMutableArray_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/ProxyManager.h"
#include "app/playback/VLMediaPlayerInternals.h"
#include "app/playback/VLMusicPlayState.h"
#include "app/playback/VLMusicPlaybackContentHandler.h"
#include "app/playback/VLRatingServices.h"
#include "app/playback/VLSongCacheContentHandler.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/Player.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace vlplayback {

// Queue entries come in two shapes, a dictionary or a VLBaseItem, and both leave here as a
// dictionary. Any other value gives nullopt, which the callers use to drop the entry or to return
// without playing.
std::optional<pf::Dictionary> songDictionaryOf(const pf::Value& value) {
    if (const pf::Dictionary* d = value.dictionary()) return *d;
    if (auto item = value.objectAs<VLBaseItem>()) return item->convertToDictionary();
    return std::nullopt;
}

std::optional<std::string> songURLOf(const pf::Dictionary& song) {
    if (const std::string* url = song["url"].string()) return *url;
    return std::nullopt;
}

// Judges by the end of the url alone, after lowering its case: "a/Song.MP3" passes, while
// "song.mp3?x=1", a bare ".mp3" and a song without a url do not. The group queues are filtered
// with this, so they can be shorter than the counts their groups report.
bool isPlayableSong(const pf::Dictionary& song) {
    // Static, so that the expression is compiled once and not for each song of a long list.
    static const std::regex supported("^.+\\.((aac)|(aiff)|(mp3)|(wav)|(caf)|(m4a)|(m4p))$");
    const auto url = songURLOf(song);
    if (!url) return false;
    std::string lower = *url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::regex_match(lower, supported);
}

bool isLocalSong(const pf::Dictionary& song) {
    return song["isLocalContentItem"].boolValue();
}

// Compares the whole entry, not just its url, and returns the first match: a song that stands
// twice in the list is found at its first place. A missing list, a missing song and no match all
// give -1.
long long positionOf(const std::optional<pf::Array>& list, const std::optional<pf::Dictionary>& song) {
    if (!list || !song) return -1;
    const pf::Value wanted(*song);
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == wanted) return static_cast<long long>(i);
    return -1;
}

// The bounds check for the whole engine. Callers pass an index that may be -1, one past the end or
// stale after a removal, and read nullopt as "no such song".
std::optional<pf::Dictionary> songAt(const std::optional<pf::Array>& list, long long index) {
    if (!list || index < 0 || index >= static_cast<long long>(list->size())) return std::nullopt;
    return songDictionaryOf((*list)[static_cast<std::size_t>(index)]);
}

long long countOf(const std::optional<pf::Array>& list) {
    return list ? static_cast<long long>(list->size()) : 0;
}

std::shared_ptr<VLStreamingServices> streaming() {
    return VLStreamingServicesProvider::required();
}

// A null service counts as not connected, so prefetching stays enabled in that case.
bool castConnected() {
    auto s = streaming();
    return s && s->isConnected();
}

bool isMainThread() {
    return pf::RunLoop::isMainThread();
}

}  // namespace vlplayback

using namespace vlplayback;

namespace {

/// Seconds before the failed song's document is tried again while the phone's screen still moves.
constexpr double kOpenInRetryDelay = 0.3;
/// Seconds from the now-playing screen's Done to the document viewer.
constexpr double kDocumentAfterNowPlayingDelay = 0.7;

/// a mod n for the repeat rules (n > 0).
long long wrappedIndex(long long a, long long n) {
    // The second addition brings a negative remainder back into range: for n = 5, index 5 gives 0
    // and index -1 gives 4. An empty list gives 0 in place of a division by zero.
    return n > 0 ? ((a % n) + n) % n : 0;
}

}  // namespace

// Lets an operation called on another thread run itself again on the main queue. The callers'
// lambdas hold a bare this, so the work runs only if the weak pointer still finds the delegate.
// The call returns before the work is done.
void VLPelloranAppDelegate::onMainQueue(std::function<void()> work) {
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    pf::DispatchQueue::main().async([weak, work = std::move(work)] {
        if (weak.lock()) work();
    });
}

// Creates the state on first use. Code that merely wants to tell the proxy something tests
// musicPlayerState directly instead, so that it does not create one.
std::shared_ptr<VLMusicPlayState> VLPelloranAppDelegate::playState() {
    if (!musicPlayerState) musicPlayerState = std::make_shared<VLMusicPlayState>();
    return musicPlayerState;
}

// MARK: - Launch and the player

void VLPelloranAppDelegate::initMediaPlayer() {
    timeObserver_ = nullptr;
    setPlayMode(0);
    setRepeatMode(0);
    // Sets the field and not setShuffleMode, which would also start a prefetch before there is a
    // player or a queue.
    shuffleMode = false;
    makeMediaPlayer();
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // This token lives as long as the engine's launch state, whereas the end-of-item token is
    // dropped and made anew with each player.
    castChangeToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLStreamingDeviceConnectionChangedNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto self = weak.lock()) self->chromecastDeviceConnectionChangedNotification(n);
        });
}

void VLPelloranAppDelegate::makeMediaPlayer() {
    setMediaPlayer(pf::Player::create());
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "AVPlayer initWithPlayerItem ret _mediaPlayer %p",
              static_cast<const void*>(mediaPlayer_.get()));
    // A time observer belongs to the player that issued it. The field is cleared before
    // createIfNoObserver so that a token from an earlier player is not taken for one of the new
    // player.
    timeObserver_ = nullptr;
    createIfNoObserver();
    observeItemEnds();
}

void VLPelloranAppDelegate::releaseMediaPlayer() {
    // The observer has to be removed from the same player that issued it, so this comes before the
    // player is given up. The tokens below go as well, so that no end of an item reaches
    // playbackEnded after the release.
    if (mediaPlayer_ && timeObserver_) mediaPlayer_->removeTimeObserver(timeObserver_);
    timeObserver_ = nullptr;
    if (mediaPlayer_) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "_mediaPlayer pause");
        mediaPlayer_->pause();
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "_mediaPlayer release");
    }
    itemStatusObservation_.reset();
    itemEndToken_.reset();
    setMediaPlayer(nullptr);
}

void VLPelloranAppDelegate::observeItemEnds() {
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // Registered without a sender, so the end of an item is reported whichever item the player
    // holds at the time; a new song needs no new registration.
    itemEndToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::kPlayerItemDidPlayToEndTimeNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto self = weak.lock()) self->playbackEnded(n);
        });
}

// MARK: - Play modes

void VLPelloranAppDelegate::clearDataForPlayMode(long mode) {
    // Only the group modes 2 to 5 keep data here. For a single song (0) or a song list (1) the
    // call changes nothing.
    if (mode < 2 || mode > 5) return;
    cachedMusicItems.reset();
    musicFailedItems.reset();
    currentMusicItemsFromPlaybackItem.reset();
    lastFetchedPlaybackItemIndex = 0;
    currentMusicItemFromPlaybackItemIndex = 0;
    playFirstSongItemAfterFetch = false;
}

// Puts the group queue back to its start and sets up the prefetch window. The window has a default
// start and count, which say what should be cached, and an actual start and count, which say what
// the last pass asked for. handleNonGroupItemsPrefetching compares the two pairs to find the songs
// still to fetch.
void VLPelloranAppDelegate::setupDefaultsForPlayMode(long mode) {
    cachedMusicItems = std::map<long, pf::Array>{};
    currentMusicItemsFromPlaybackItem.reset();
    lastFetchedPlaybackItemIndex = 0;
    currentMusicItemFromPlaybackItemIndex = 0;
    currentPlaybackItemIndex = 0;
    prefetchActualCount = mode == 0 ? 5 : 0;
    prefetchDefaultCount = 5;
    prefetchDefaultStartOffset = 1;
    prefetchActualStartOffset = 1;
    prefetchCurrentIndexReference = 0;
    resetPrefetchOffset = false;
}

// Called at the start of playing and at every next and previous, since the device can connect or
// go between two songs. While one is connected, the prefetch methods return without doing
// anything.
void VLPelloranAppDelegate::refreshPrefetchEnabled() {
    prefetchEnabled = !castConnected();
}

// MARK: - Starting

void VLPelloranAppDelegate::playMusicItem(const pf::Value& item) {
    // An item that cannot be turned into a dictionary leaves the present song and mode as they
    // are. playNext and playPrev also come through here for a list of fewer than two songs under
    // repeat, so such a replay asks for mode 0.
    const auto song = songDictionaryOf(item);
    if (!song) return;
    setPlayMode(0);
    setMediaItem(song);
    refreshPrefetchEnabled();
    playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
}

void VLPelloranAppDelegate::playMusicPlaylist(const pf::Array& songs) {
    if (songs.empty()) {
        showPreviewDocumentError();
        return;
    }
    setPlayMode(1);
    refreshPrefetchEnabled();
    musicFailedItems = pf::Array();
    // updateCurrentItemIndex raises this flag to choose the first song before the list is handed
    // over. The flag counts once: with index 3 chosen, this call starts at the fourth song, and
    // the next call starts at the first again.
    if (!musicPlayerState || !musicPlayerState->itemIndexManuallyUpdated)
        currentItemIndex = 0;
    else
        musicPlayerState->itemIndexManuallyUpdated = false;
    // Entries that are neither dictionaries nor items are dropped, so the list can be shorter than
    // the input and the chosen index has to be checked against the new length.
    pf::Array list;
    for (const auto& entry : songs)
        if (auto song = songDictionaryOf(entry)) list.emplace_back(*song);
    playlist = list;
    shouldResumeMusic = true;
    // An index chosen for another list may not fit this one: index 3 in a list of two songs
    // becomes 0.
    if (!list.empty() && (currentItemIndex < 0 || currentItemIndex >= static_cast<long>(list.size())))
        currentItemIndex = 0;
    if (auto song = songAt(playlist, currentItemIndex))
        playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song), true);
    // Prepared even when shuffle is off, around the song just started, so that the shuffled order
    // belongs to this list and not to the one before.
    shuffledPlaylist = list;
    shuffleWithCurrentItem(*shuffledPlaylist, currentItemIndex);
}

// Common start of modes 2 to 5. No song starts here: the group at currentPlaybackItemIndex is
// fetched, and handleDataResponse plays its first song when the first page arrives. An index past
// the end of the groups fetches nothing.
void VLPelloranAppDelegate::playGroups(long mode, const std::vector<std::shared_ptr<VLBaseItem>>& groups,
                                       GroupFetchCompletion completion) {
    if (groups.empty()) return;
    refreshPrefetchEnabled();
    currentPlaybackItems = groups;
    setPlayMode(mode);
    musicFailedItems = pf::Array();
    shouldResumeMusic = true;
    const auto index = static_cast<std::size_t>(std::max(0L, currentPlaybackItemIndex));
    if (index < currentPlaybackItems.size()) fetchItemDetails(currentPlaybackItems[index], std::move(completion));
}

void VLPelloranAppDelegate::playMusicPlaylistItems(const std::vector<std::shared_ptr<VLBaseItem>>& playlists,
                                                   GroupFetchCompletion completion) {
    playGroups(2, playlists, std::move(completion));
}

void VLPelloranAppDelegate::playAlbumItems(const std::vector<std::shared_ptr<VLBaseItem>>& albums) {
    playGroups(3, albums, {});
}

void VLPelloranAppDelegate::playMusicArtistItems(const std::vector<std::shared_ptr<VLBaseItem>>& artists) {
    playGroups(4, artists, {});
}

void VLPelloranAppDelegate::playGenreItems(const std::vector<std::shared_ptr<VLBaseItem>>& genres) {
    playGroups(5, genres, {});
}

void VLPelloranAppDelegate::fetchItemDetails(const std::shared_ptr<VLBaseItem>& group,
                                             GroupFetchCompletion completion) {
    if (!group) return;
    if (!musicPlaybackContentHandler) musicPlaybackContentHandler = VLMusicPlaybackContentHandler::create();
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The handler reports the new page first and the whole list second, while handleDataResponse
    // takes them the other way round. The completion is not called when the delegate has gone in
    // the meantime.
    musicPlaybackContentHandler->fetchPlaybackDetailsForItem(
        group, [weak, completion](const pf::Value& page, const pf::Value& all, const pf::Value&, unsigned long,
                                  const pf::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self) return;
            const bool result = self->handleDataResponse(all, page, error);
            if (completion) completion(result);
        });
}

// Takes in the songs of a fetched group and carries on whatever was waiting for them: the first
// song of all, a "next" that ran out of songs, or a "previous" that wrapped to the last group.
// False means that the group brought no songs, or that the last group had none that can be played.
bool VLPelloranAppDelegate::handleDataResponse(const pf::Value& allItems, const pf::Value& newItems,
                                               const pf::ErrorPtr& error) {
    const pf::Array* all = allItems.array();
    if (!all || all->empty()) return false;
    // An error together with songs already known keeps the queue as it is. The answer is still
    // true, because there is something to play.
    if (error) return true;
    const auto playable = [](const pf::Array* items) {
        pf::Array songs;
        if (!items) return songs;
        for (const auto& entry : *items)
            if (auto song = songDictionaryOf(entry); song && isPlayableSong(*song)) songs.emplace_back(*song);
        return songs;
    };
    // An unset queue marks the first answer since the mode was set up. An empty but set queue is
    // not the same: it means that songs came and none was playable, and later pages are then
    // appended to it.
    const bool first = !currentMusicItemsFromPlaybackItem;
    long group;
    if (!first) {
        for (auto& song : playable(newItems.array())) currentMusicItemsFromPlaybackItem->push_back(std::move(song));
        // The page has to be filed under the group it was asked for. A look-ahead fetch notes its
        // group in prefetchGroupItemIndex, any other in lastFetchedPlaybackItemIndex.
        group = static_cast<long>(isGroupItemsPrefetching ? prefetchGroupItemIndex : lastFetchedPlaybackItemIndex);
    } else {
        currentMusicItemsFromPlaybackItem = playable(all);
        // Nothing playable and no group left to try, for example a single group at index 0, where
        // 1 == 0 + 1. With groups still to come the method goes on, and playNext below looks for
        // songs in them.
        if (currentMusicItemsFromPlaybackItem->empty() &&
            static_cast<long>(currentPlaybackItems.size()) == currentPlaybackItemIndex + 1) {
            pauseAndClearPlayingData();
            showUnsupportedMediaAlertView();
            return false;
        }
        currentMusicItemFromPlaybackItemIndex = 0;
        group = currentPlaybackItemIndex;
    }
    // The cache takes the unfiltered list, because its size is compared with groupItemCount, which
    // counts unplayable songs too. With the filtered list, a group with one unsupported song would
    // look incomplete for ever.
    if (!cachedMusicItems) cachedMusicItems = std::map<long, pf::Array>{};
    (*cachedMusicItems)[group] = *all;
    if (first) {
        if (auto song = songAt(currentMusicItemsFromPlaybackItem, currentMusicItemFromPlaybackItemIndex))
            playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
        else
            playNext();
        return true;
    }
    // playNext left the index on the last song it had, and the new songs now follow it. With 10
    // songs and index 9, a page of 4 makes the list 14 long, and playNext steps to index 10, the
    // first of the new ones.
    if (playFirstSongItemAfterFetch) {
        playNext();
    } else if (playPreviouseSongAfterFetch) {
        // The answer to a playPrev that went back past the first song: the fetched group was
        // appended, so the song wanted is the last of the queue.
        const long long last = countOf(currentMusicItemsFromPlaybackItem) - 1;
        if (auto song = songAt(currentMusicItemsFromPlaybackItem, last))
            playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
        currentMusicItemFromPlaybackItemIndex = static_cast<long>(std::max(0LL, last));
        playPreviouseSongAfterFetch = false;
    }
    if (isGroupItemsPrefetching) {
        // Lowered first, so that another group may be looked up from now on. The queue has just
        // grown, and the song window can therefore reach songs that did not exist at its last
        // pass.
        isGroupItemsPrefetching = false;
        handleNonGroupItemsPrefetching();
    }
    return true;
}

// MARK: - Next and previous

void VLPelloranAppDelegate::stopAtTheEnd() {
    // The song stays loaded and mediaItem_ stays set, so play can start it again. That is the
    // difference from stop, which empties the player and the list.
    pause();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLAppDelegateMusicStoppedNotification,
                                                                  shared_from_this(), pf::Dictionary{});
    shouldResumeMusic = false;
}

// Serves both the button and the natural end of a song; buttonsPressed tells them apart. The
// repeat modes act as 0 for none, 1 for the whole queue and 2 for the one song, where 2 repeats
// the song at its end but moves on when the button was pressed.
void VLPelloranAppDelegate::playNext() {
    refreshPrefetchEnabled();
    backButtonWasPressedLast = false;
    // Taken before the step, because moveWindowAfterStep needs the old position to tell a plain
    // step from a jump.
    const long long before = playMode_ == 1 ? currentItemIndex : currentMusicItemFromPlaybackItemIndex;
    const long long reference = prefetchCurrentIndexReference;
    bool stopped = false;
    const auto playSong = [this](const std::optional<pf::Dictionary>& song) {
        if (song) playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
    };

    if (playMode_ == 1) {
        const long long n = countOf(playlist);
        const long long i = currentItemIndex;
        // With fewer than two songs there is nowhere to go: repeat starts the same song again
        // through playMusicItem, and no repeat ends the music.
        if (n < 2) {
            if (repeatMode_ != 0) {
                if (auto song = songAt(playlist, i))
                    playMusicItem(pf::Value(*song));
                else
                    showInvalidMusicUrlAlertView();
            } else {
                stopAtTheEnd();
                stopped = true;
            }
        } else if (!shuffleMode) {
            // For the last of five songs, i = 4: without repeat the candidate is 5, which is out
            // of range and stops the music; repeat 1 gives 0; repeat 2 gives 4 at the song's end
            // and 0 after the button.
            long long candidate = i + 1;
            if (repeatMode_ == 2) candidate = buttonsPressed ? wrappedIndex(i + 1, n) : i;
            if (repeatMode_ == 1) candidate = wrappedIndex(i + 1, n);
            if (candidate >= 0 && candidate < n) {
                currentItemIndex = static_cast<long>(candidate);
                playSong(songAt(playlist, candidate));
            } else {
                stopAtTheEnd();
                stopped = true;
            }
        } else {
            if (!shuffledPlaylist) {
                shuffledPlaylist = playlist.value_or(pf::Array());
                shuffleWithCurrentItem(*shuffledPlaylist, currentItemIndex);
            }
            const long long m = countOf(shuffledPlaylist);
            // In shuffle the place is found by the song itself, since currentItemIndex counts in
            // the unshuffled list. A song that is not in the shuffled list gives -1, and the step
            // without repeat then begins at 0.
            const long long k = positionOf(shuffledPlaylist, mediaItem_);
            if (repeatMode_ == 0 && k == m - 1) {
                stopAtTheEnd();
                stopped = true;
            } else {
                long long candidate = k + 1;
                if (repeatMode_ == 2) candidate = buttonsPressed ? wrappedIndex(k + 1, m) : k;
                if (repeatMode_ == 1) candidate = wrappedIndex(k + 1, m);
                if (m == 0) candidate = 0;
                if (auto song = songAt(shuffledPlaylist, candidate)) {
                    playSong(song);
                    // Kept in step with the unshuffled list, so that turning shuffle off goes on
                    // from the song that is playing. A song missing there counts as index 0.
                    currentItemIndex = static_cast<long>(std::max(0LL, positionOf(playlist, song)));
                } else {
                    stopAtTheEnd();
                    stopped = true;
                }
            }
        }
    } else if (playMode_ >= 2 && playMode_ <= 5) {
        // Cleared at the start, because this call answers the wait that an earlier call may have
        // left. It is raised again below if the songs run out once more.
        playFirstSongItemAfterFetch = false;
        const long long n = countOf(currentMusicItemsFromPlaybackItem);
        long long I = currentMusicItemFromPlaybackItemIndex;
        if (I < n - 1) {
            if (!(repeatMode_ == 2 && !buttonsPressed)) ++I;
            currentMusicItemFromPlaybackItemIndex = static_cast<long>(I);
            playSong(songAt(currentMusicItemsFromPlaybackItem, I));
        } else {
            // The total comes from the counts the groups report and n from the playable songs
            // fetched so far, so n < total means that more may come. For mode 3 the total is 0, so
            // that wait does not arise there.
            const long long total = totalNumberOfItemsToBePlayed();
            I = I + 1;
            if (repeatMode_ == 1 && n == total && n > 0) I = wrappedIndex(I, n);
            if (repeatMode_ == 2) {
                if (!buttonsPressed)
                    I = I - 1;
                else if (n > 0)
                    I = wrappedIndex(I, n);
            }
            // A group counts as fetched as soon as one answer for it is in the cache.
            const bool everyGroupFetched = cachedMusicItems && cachedMusicItems->size() == currentPlaybackItems.size();
            if (I >= 0 && I < n) {
                currentMusicItemFromPlaybackItemIndex = static_cast<long>(I);
                playSong(songAt(currentMusicItemsFromPlaybackItem, I));
            } else if (repeatMode_ == 1 && everyGroupFetched && n > 0) {
                currentMusicItemFromPlaybackItemIndex = 0;
                playSong(songAt(currentMusicItemsFromPlaybackItem, 0));
            } else {
                // Nothing left to play, also when every group is fetched and none held a song.
                currentMusicItemFromPlaybackItemIndex = static_cast<long>(I - 1);
                // Steps back to the last song and waits. With 10 of 25 songs fetched and index 9,
                // the index stays 9, the flag is raised, and handleDataResponse calls playNext
                // again when the next page is in.
                if (n < total && !(repeatMode_ == 1 && everyGroupFetched)) {
                    playFirstSongItemAfterFetch = true;
                } else {
                    stopAtTheEnd();
                    stopped = true;
                }
            }
        }
        if (!stopped) {
            const bool waiting = playFirstSongItemAfterFetch;
            // The fetch was started by the look-ahead, so its group becomes the last one fetched.
            // The waiting flag keeps the value it had before the call.
            if (startGroupItemDetailsPrefetching()) {
                lastFetchedPlaybackItemIndex = static_cast<long>(prefetchGroupItemIndex);
                playFirstSongItemAfterFetch = waiting;
            }
        }
    }

    // Holds for one step only. It is cleared after the branches above have read it and before the
    // prefetch below, which thus counts on natural song ends when it works out what follows.
    buttonsPressed = false;
    // The window has to move before the downloads are worked out, since
    // handleNonGroupItemsPrefetching reads the default start set here.
    moveWindowAfterStep(reference, before);
    if (!(playMode_ == 1 && stopped)) handleNonGroupItemsPrefetching();
}

// Goes back one song. Unlike playNext it does not tell a button from a song's end, so repeat 2
// behaves like repeat 1 and wraps from the first song to the last. It leaves the prefetch window
// alone; the next playNext sees the changed position and starts the window anew.
void VLPelloranAppDelegate::playPrev() {
    refreshPrefetchEnabled();
    backButtonWasPressedLast = true;
    const auto playSong = [this](const std::optional<pf::Dictionary>& song) {
        if (song) playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
    };
    if (playMode_ == 1) {
        const long long n = countOf(playlist);
        if (n < 2) {
            if (repeatMode_ != 0) {
                if (auto song = songAt(playlist, currentItemIndex))
                    playMusicItem(pf::Value(*song));
                else
                    showInvalidMusicUrlAlertView();
            } else {
                pause();
                pf::NotificationCenter::defaultCenter()->postNotificationName(kVLAppDelegateMusicStoppedNotification,
                                                                              shared_from_this(), pf::Dictionary{});
            }
        } else if (shuffleMode) {
            if (!shuffledPlaylist) {
                shuffledPlaylist = playlist.value_or(pf::Array());
                shuffleWithCurrentItem(*shuffledPlaylist, currentItemIndex);
            }
            const long long m = countOf(shuffledPlaylist);
            // A song that is not in the shuffled list is treated as its first: without repeat it
            // is played again, with repeat the step goes to the end of the list.
            const long long k = std::max(0LL, positionOf(shuffledPlaylist, mediaItem_));
            if (k == 0 && repeatMode_ == 0) {
                if (mediaItem_) playMusicItemWithDictionaryRepresentationInternally(pf::Value(*mediaItem_));
            } else {
                const long long target = k > 0 ? k - 1 : m - 1;
                if (auto song = songAt(shuffledPlaylist, target)) {
                    playSong(song);
                    currentItemIndex = static_cast<long>(std::max(0LL, positionOf(playlist, song)));
                }
            }
        } else {
            long long i = currentItemIndex - 1;
            // At the first of five songs i is -1, and 5 - 1 = 4 is the last song. Without repeat,
            // the next line turns -1 into 0, and the first song starts again.
            if (repeatMode_ != 0) i = wrappedIndex(n + i, n);
            if (i < 0 || i >= n) i = 0;
            currentItemIndex = static_cast<long>(i);
            playSong(songAt(playlist, i));
        }
        return;
    }
    if (playMode_ < 2 || playMode_ > 5) return;
    const long long n = countOf(currentMusicItemsFromPlaybackItem);
    const long long I = currentMusicItemFromPlaybackItemIndex;
    if (I > 0) {
        currentMusicItemFromPlaybackItemIndex = static_cast<long>(I - 1);
        playSong(songAt(currentMusicItemsFromPlaybackItem, I - 1));
        return;
    }
    if (repeatMode_ != 0) {
        // At the first song under repeat, the last song is known only when every group has been
        // fetched. Otherwise the loop below looks for a group whose songs are still missing.
        if (cachedMusicItems && cachedMusicItems->size() == currentPlaybackItems.size()) {
            currentMusicItemFromPlaybackItemIndex = static_cast<long>(std::max(0LL, n - 1));
            playSong(songAt(currentMusicItemsFromPlaybackItem, n - 1));
            return;
        }
        // Runs from the last group down, because the song before the first one is at the end of
        // the last group. The first incomplete group found this way is fetched, and the method
        // returns; the song starts when the answer is in.
        for (long g = static_cast<long>(currentPlaybackItems.size()) - 1; g >= 0; --g) {
            const pf::Array* cached = nullptr;
            if (cachedMusicItems)
                if (auto it = cachedMusicItems->find(g); it != cachedMusicItems->end()) cached = &it->second;
            const long long have = cached ? static_cast<long long>(cached->size()) : 0;
            // In mode 3 the reported count is not used: an album is missing only if it is not
            // cached at all, when have is 0 and expected is 1. In the other modes the cached
            // number must equal the group's own count.
            const long long expected =
                playMode_ == 3 ? have + (cached ? 0 : 1) : groupItemCount(currentPlaybackItems[g]);
            if (have != expected) {
                playPreviouseSongAfterFetch = true;
                // Set before the fetch, because handleDataResponse files the answer under this
                // index.
                lastFetchedPlaybackItemIndex = g;
                fetchItemDetails(currentPlaybackItems[g]);
                return;
            }
        }
    }
    playSong(songAt(currentMusicItemsFromPlaybackItem, 0));
}

// Plays at once, unlike updateCurrentItemIndex, which only notes the start for the next
// playMusicPlaylist. An index outside the list is stored, but nothing is played.
void VLPelloranAppDelegate::jumpToItemAtIndex(long index) {
    currentItemIndex = index;
    if (auto song = songAt(playlist, index)) playMusicItemWithDictionaryRepresentationInternally(pf::Value(*song));
}

void VLPelloranAppDelegate::updateCurrentItemIndex(long index) {
    currentItemIndex = index;
    playState()->itemIndexManuallyUpdated = true;
}

// Comes for the end of any player item. While the play state still holds a contentURL, or while a
// video asset plays, the engine does not move on from here.
void VLPelloranAppDelegate::playbackEnded(const pf::Notification&) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Playback Ended");
    auto state = playState();
    // Lowered before checkPlaySequenceIdle, so that the check already sees the song as finished.
    state->playing = false;
    checkPlaySequenceIdle();
    if (state->contentURL) return;
    // A single song either starts again or lets the resume flag go. The playNext below is still
    // called, but in mode 0 it enters neither queue branch and only tidies the button flag and the
    // window.
    if (playMode_ == 0) {
        if (repeatMode_ != 0) {
            if (mediaItem_) playMusicItem(pf::Value(*mediaItem_));
        } else {
            shouldResumeMusic = false;
        }
    } else if (playMode_ > 5) {
        return;
    }
    if (!isVideoMediaAssetPlaying()) playNext();
}

void VLPelloranAppDelegate::setShuffleMode(bool on) {
    shuffleMode = on;
    // The next pass adds the last count to the start offset. At zero it adds nothing, so songs
    // asked for in the former order do not push the window forward in the new one.
    prefetchActualCount = 0;
    if (on) {
        // Each switch to on makes a new shuffled list from the present playlist. Switching off
        // leaves the old one in place, but playNext no longer reads it.
        shuffledPlaylist = playlist.value_or(pf::Array());
        shuffleWithCurrentItem(*shuffledPlaylist, currentItemIndex);
    }
    prefetch();
}

// MARK: - Play, pause, stop, seek

void VLPelloranAppDelegate::play() {
    VLBackgroundPlaybackViewController::setIsMusicPausedByInterruption(false);
    backButtonWasPressedLast = false;
    // Works on the item that is loaded and chooses none. After stop the player holds no item, and
    // a song has to be started through one of the play methods.
    if (mediaPlayer_) mediaPlayer_->setRate(1.0);
    enableSystemIdleTimer();
    if (musicPlayerState && musicPlayerState->proxyManager)
        musicPlayerState->proxyManager->onMusicResumedForURL(musicPlayerState->contentURL);
}

void VLPelloranAppDelegate::pause() {
    backButtonWasPressedLast = false;
    if (mediaPlayer_) mediaPlayer_->setRate(0.0);
    enableSystemIdleTimer();
    if (musicPlayerState && musicPlayerState->proxyManager)
        musicPlayerState->proxyManager->onMusicPausedForURL(musicPlayerState->contentURL);
}

// Ends the song and drops the song list, whereas pause only sets the rate to zero. The group queue
// of modes 2 to 5 is not touched here; restoreToDefault clears that.
void VLPelloranAppDelegate::stop() {
    backButtonWasPressedLast = false;
    playlist.reset();
    // Left empty and not unset, so the rebuilding in playNext, which tests for an unset list, does
    // not run for it. playMusicPlaylist and setShuffleMode fill it again.
    shuffledPlaylist = pf::Array();
    // The observers go before the item is replaced, so that taking the item out does not call
    // them.
    itemStatusObservation_.reset();
    if (mediaPlayer_ && timeObserver_) mediaPlayer_->removeTimeObserver(timeObserver_);
    timeObserver_ = nullptr;
    if (mediaPlayer_) mediaPlayer_->replaceCurrentItemWithPlayerItem(nullptr);
    auto state = playState();
    state->playing = false;
    state->contentURLPending = nullptr;
    state->currentItemPending.reset();
    state->itemPathPending.reset();
    checkPlaySequenceIdle();
    setMediaItem(std::nullopt);
    URLOfCurrentlyPlayedSong.reset();
    enableSystemIdleTimer();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLAppDelegateMovieStoppedNotification,
                                                                  shared_from_this(), pf::Dictionary{});
}

// Needs an asset whose duration is a number; a stream of indefinite length is left where it is.
// The target uses the asset's own timescale, which allows the comparison with the duration.
void VLPelloranAppDelegate::seekToTime(double seconds) {
    const auto item = mediaPlayer_ ? mediaPlayer_->currentItem() : nullptr;
    if (!item || !item->asset()) return;
    const pf::MediaTime duration = item->asset()->duration();
    if (!duration.isNumeric()) return;
    const pf::MediaTime target = pf::MediaTime::makeWithSeconds(seconds, duration.timescale);
    // A seek to the exact end is ignored: 180 seconds in a song of 180 seconds does nothing, so
    // dragging to the very end does not finish the song.
    if (target == duration) return;
    // The proxy is told before the player moves, so it knows of the seek by the time the player
    // asks for data at the new place.
    if (musicPlayerState && musicPlayerState->proxyManager)
        musicPlayerState->proxyManager->onMusicSeekForURL(musicPlayerState->contentURL);
    item->seekToTime(target);
}

// Not the opposite of isPaused: with no media item both are false. A media item without a player
// counts as paused.
bool VLPelloranAppDelegate::isPlaying() const {
    return mediaItem_ && mediaPlayer_ && mediaPlayer_->rate() > 0;
}

bool VLPelloranAppDelegate::isPaused() const {
    return mediaItem_ && (!mediaPlayer_ || mediaPlayer_->rate() == 0);
}

// MARK: - The queue's contents

long VLPelloranAppDelegate::groupItemCount(const std::shared_ptr<VLBaseItem>& group) {
    // The count the group itself reports, which may differ from the number of songs fetched or
    // playable. Null and any other kind of item give 0.
    if (auto p = std::dynamic_pointer_cast<VLMusicPlaylistItem>(group)) return p->songsCount();
    if (auto a = std::dynamic_pointer_cast<VLMusicAlbumItem>(group)) return a->songsCount();
    if (auto a = std::dynamic_pointer_cast<VLMusicArtistItem>(group)) return a->songsCount();
    if (auto g = std::dynamic_pointer_cast<VLMusicGenreItem>(group)) return g->songsCount();
    return 0;
}

long VLPelloranAppDelegate::totalNumberOfItemsToBePlayed() const {
    // Mode 3 gives 0 although albums have a count. playNext and playPrev therefore go by which
    // albums are in the cache when they decide whether the queue is complete.
    if (playMode_ != 2 && playMode_ != 4 && playMode_ != 5) return 0;
    std::int32_t total = 0;
    for (const auto& group : currentPlaybackItems) total += static_cast<std::int32_t>(groupItemCount(group));
    return total;
}

void VLPelloranAppDelegate::removeFromPlaylistSongWithPath(const std::string& path) {
    // The index stays where it is: every use of it checks its bounds.
    if (!playlist) return;
    // Removes every entry with that url, so a song that was added twice disappears altogether.
    // Entries without a url stay.
    std::erase_if(*playlist, [&](const pf::Value& entry) {
        const pf::Dictionary* song = entry.dictionary();
        return song && (*song)["url"].string() && *(*song)["url"].string() == path;
    });
}

void VLPelloranAppDelegate::removeSongFromPlaylis(const std::shared_ptr<VLBaseItem>& item) {
    if (!item) return;
    if (auto url = item->itemUrl()) removeFromPlaylistSongWithPath(*url);
}

std::vector<std::shared_ptr<VLBaseItem>> VLPelloranAppDelegate::localPlaylistItems() const {
    std::vector<std::shared_ptr<VLBaseItem>> items;
    if (!playlist) return items;
    for (const auto& entry : *playlist)
        if (const pf::Dictionary* song = entry.dictionary())
            if (auto item = VLMusicSongItem::itemWithDictionary(*song)) items.push_back(item);
    return items;
}

bool VLPelloranAppDelegate::isLocalContent() const {
    auto root = rootScreen();
    if (!root) return false;
    return isTablet() ? root->activeControllerType() == 6 : root->isLocalContent();
}

// Tells whether a later group has songs in the cache; a later group that was fetched but came back
// empty does not count.
bool VLPelloranAppDelegate::musicItemsNextItemsFetched() const {
    if (!cachedMusicItems) return false;
    for (const auto& [index, items] : *cachedMusicItems)
        if (index > currentPlaybackItemIndex && !items.empty()) return true;
    return false;
}

// The map is ordered by group index, so the first hit is the nearest later group with songs, and
// empty ones are skipped. When there is none the list is empty and the caller's index keeps its
// old value.
pf::Array VLPelloranAppDelegate::musicItemsFromNextGroup(long* index) const {
    if (cachedMusicItems)
        for (const auto& [g, items] : *cachedMusicItems)
            if (g > currentPlaybackItemIndex && !items.empty()) {
                if (index) *index = g;
                return items;
            }
    return {};
}

pf::Array VLPelloranAppDelegate::musicItemsFromPreviousGroup(long* index) const {
    if (!cachedMusicItems) return {};
    // Mode 2 walks back over empty groups to the nearest one with songs. The other modes look at
    // the direct neighbour only and may return an empty list with the index set.
    if (playMode_ == 2) {
        for (auto it = cachedMusicItems->rbegin(); it != cachedMusicItems->rend(); ++it)
            if (it->first < currentPlaybackItemIndex && !it->second.empty()) {
                if (index) *index = it->first;
                return it->second;
            }
        return {};
    }
    auto it = cachedMusicItems->find(currentPlaybackItemIndex - 1);
    if (it == cachedMusicItems->end()) return {};
    if (index) *index = it->first;
    return it->second;
}

// MARK: - Casting and a change of device

void VLPelloranAppDelegate::chromecastDeviceConnectionChangedNotification(const pf::Notification&) {
    // Songs of the local content and of the device's library go on playing on the phone whatever
    // the cast connection does.
    if (!mediaItem_ || (*mediaItem_)["isLocalContentItem"].boolValue() || (*mediaItem_)["isLibraryAsset"].boolValue())
        return;
    if (!castConnected()) {
        pause();
    } else if (isPlaying()) {
        // The phone falls silent before the device gets the songs, so the two do not sound
        // together. What is handed over is the song list; a group queue is not part of it.
        pause();
        if (auto s = streaming())
            s->enqueueItems(
                localPlaylistItems(), [] {}, [] {});
    }
}

void VLPelloranAppDelegate::clearForCastIfNeeded() {
    if (isPlaying()) pauseAndClearPlayingDataForCast();
}

void VLPelloranAppDelegate::pauseAndClearPlayingDataForCast() {
    if (!isMainThread()) return onMainQueue([this] { pauseAndClearPlayingDataForCast(); });
    // isPlaying needs mediaItem_, so the pause has to come before restoreToDefault clears it. The
    // info centre and the player below are cleared even when no song was set.
    if (mediaItem_) {
        if (isPlaying()) pause();
        restoreToDefault();
    }
    pf::NowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(std::nullopt);
    // The player goes with the hand-over; the next play makes a new one.
    releaseMediaPlayer();
}

void VLPelloranAppDelegate::pauseAndClearPlayingData() {
    if (!isMainThread()) return onMainQueue([this] { pauseAndClearPlayingData(); });
    // A local song is left playing with its queue. Unlike the hand-over to a cast device, this
    // also keeps the player for the next song.
    if (!mediaItem_ || isLocalSong(*mediaItem_)) return;
    if (isPlaying()) pause();
    restoreToDefault();
}

void VLPelloranAppDelegate::handleDeviceChangeEvent() {
    if (!isMainThread()) return pauseAndClearPlayingData();
    // Running retrievals are cancelled before the cache is emptied, so that fewer of them can
    // write into it afterwards. The song is cleared last, and a local one keeps playing.
    stopMusicCaching();
    clearMusicCaching();
    pauseAndClearPlayingData();
}

// Empties the queues and indexes but does not pause, so callers pause first: once the media item
// is gone, isPlaying answers false whatever the player does. The play mode and the cached groups
// stay as they are.
void VLPelloranAppDelegate::restoreToDefault() {
    playlist.reset();
    shuffledPlaylist.reset();
    musicFailedItems.reset();
    currentMusicItemsFromPlaybackItem.reset();
    currentPlaybackItems.clear();
    setMediaItem(std::nullopt);
    currentPlaybackItemIndex = 0;
    currentMusicItemFromPlaybackItemIndex = 0;
    currentItemIndex = 0;
    shouldResumeMusic = false;
}

// MARK: - A song that cannot be played

void VLPelloranAppDelegate::musicPlayerFailedToPlayTheFirstTappedItem(const pf::Value& item) {
    // The item may be a dictionary or an item object, and both forms are needed below: the
    // dictionary for its url and its local flag, the object for the state of its download.
    std::optional<pf::Dictionary> song = songDictionaryOf(item);
    std::shared_ptr<VLBaseItem> asItem = item.objectAs<VLBaseItem>();
    if (!asItem && song) asItem = VLMusicSongItem::itemWithDictionary(*song);
    const bool local = song && isLocalSong(*song);
    // Skipped only for a song that is local, or missing altogether, while the local content screen
    // is shown. Such a song goes straight to the document viewer.
    if ((song && !local) || !isLocalContent()) {
        if (auto rating = VLRatingServicesProvider::current()) rating->resetSignificantEventCount();
        playFirstSongItemAfterFetch = false;
        if (song) setMediaItem(song);
        const bool downloaded = asItem && asItem->isCompletelyDownloaded();
        if (isTablet()) {
            const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
            // The alert waits until the popover has been asked to close. The delegate is held
            // weakly, so if it goes within these 0.4 seconds nothing is shown.
            pf::DispatchQueue::main().after(0.4, [weak, downloaded] {
                auto self = weak.lock();
                if (!self) return;
                if (auto root = self->rootScreen()) root->dismissNowPlayingPopover(true);
                if (downloaded)
                    showUnsupportedMediaAlertView();
                else
                    showUnsupportedMediaAlertViewWithDelegate(self->alertDelegate(), 1024);
            });
            return;
        }
        if (!downloaded) {
            showUnsupportedMediaAlertViewWithDelegate(alertDelegate(), 1024);
            return;
        }
        // showOpenInPopoverForSong prefers the url of mediaItem_ to that of its argument. The item
        // is cleared here so that the path of the downloaded file, set on the song below, is the
        // one opened.
        setMediaItem(std::nullopt);
        const auto path = asItem->pathToDownloadedItem();
        if (!path || !song) {
            showUnsupportedMediaAlertView();
            return;
        }
        song->set("url", *path);
    }
    if (!showOpenInPopoverForSong(song ? pf::Value(*song) : pf::Value())) {
        // The retry carries the song: without it the second pass would offer a download
        // in place of the document it came to open.
        const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
        // False comes only from a phone screen that is still coming or going. The whole method is
        // then run again with the original item, not with the changed song, so the download is
        // looked up afresh.
        pf::RunLoop::main().after(kOpenInRetryDelay, this, "musicPlayerFailedToPlayTheFirstTappedItem", item,
                                  [weak, item] {
                                      if (auto self = weak.lock())
                                          self->musicPlayerFailedToPlayTheFirstTappedItem(item);
                                  });
    }
    // Runs in both cases, also while a retry is waiting. The retry does not need mediaItem_, since
    // its url can come from the item it carries.
    stop();
}

bool VLPelloranAppDelegate::showOpenInPopoverForSong(const pf::Value& item) {
    std::optional<std::string> path;
    if (mediaItem_) path = songURLOf(*mediaItem_);
    if (!path)
        if (auto song = songDictionaryOf(item)) path = songURLOf(*song);
    const pf::URLPtr url = path ? pf::URL::fileURLWithPath(*path) : nullptr;
    auto root = rootScreen();
    if (isTablet()) {
        if (root) root->dismissNowPlayingPopover(false);
    } else if (auto presented =
                   currentViewController() ? currentViewController()->presentedViewController() : nullptr) {
        // A screen still coming or going cannot be dismissed yet.
        if (presented->isBeingPresented() || presented->isBeingDismissed()) return false;
        // Without animation, so that the screen below is free for the document viewer right away.
        presented->dismissViewControllerAnimated(false, nullptr);
    }
    auto screen = VLContentScreenOf(topContentScreen());
    // The viewer opens only on the kind of screen expected for the device. On another screen
    // nothing is shown, but the answer is still true, since false would make the caller try again.
    const auto wanted = isTablet() ? VLContentScreen::Kind::tabletCategory : VLContentScreen::Kind::phoneItemList;
    if (url && screen && screen->screenKind() == wanted) screen->showDocumentViewerWithURL(url->absoluteString());
    return true;
}

void VLPelloranAppDelegate::dismissNowPlayingForiPhone(const pf::URLPtr& url) {
    if (auto root = rootScreen()) root->doneButtonWasPressed();
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    // The now-playing screen needs time to leave before the viewer can appear in its place. The
    // url travels with the delayed call, and a null one is dropped in showDocumentViewerForURL.
    pf::RunLoop::main().after(kDocumentAfterNowPlayingDelay, this, [weak, url] {
        if (auto self = weak.lock()) self->showDocumentViewerForURL(url);
    });
}

void VLPelloranAppDelegate::showDocumentViewerForURL(const pf::URLPtr& url) {
    auto navigation = getCurrentNavigationController();
    if (!url || !navigation || navigation->viewControllers().empty()) return;
    if (auto screen = VLContentScreenOf(navigation->viewControllers().back()))
        screen->showDocumentViewerWithURL(url->absoluteString());
}

// MARK: - Prefetch

void VLPelloranAppDelegate::prefetch() {
    if (!isMainThread()) return onMainQueue([this] { prefetch(); });
    if (!prefetchEnabled) return;
    // Groups come before songs: if a group's songs are already at hand, the song window can take
    // them in on the same pass.
    handleGroupItemDetailsPrefetching();
    handleNonGroupItemsPrefetching();
}

// If the position before the step is where the last step ended, the queue moved on by one and so
// does the window. Otherwise there was a jump: with a reference of 4 and a step from 9 to 10, the
// default start becomes 11 and the window is built anew.
void VLPelloranAppDelegate::moveWindowAfterStep(long long reference, long long before) {
    const long long now = playMode_ == 1 ? currentItemIndex : positionOf(currentMusicItemsFromPlaybackItem, mediaItem_);
    prefetchCurrentIndexReference = now;
    if (reference == before) {
        prefetchDefaultStartOffset += 1;
    } else {
        prefetchDefaultStartOffset = now + 1;
        resetPrefetchOffset = true;
    }
}

void VLPelloranAppDelegate::handleNonGroupItemsPrefetching() {
    if (!isMainThread()) return onMainQueue([this] { handleNonGroupItemsPrefetching(); });
    if (!prefetchEnabled || isPrefetching) return;
    isPrefetching = true;
    // Moves the start past the songs asked for last time. Example: default start 2 and count 5 ask
    // for five songs. After the next step the default start is 3 and the actual start 2 + 5 = 7,
    // so 3 + 5 - 7 = 1 song is missing, the fifth after the current one.
    prefetchActualStartOffset += prefetchActualCount;
    if (prefetchActualStartOffset < prefetchDefaultStartOffset || resetPrefetchOffset) {
        prefetchActualStartOffset = prefetchDefaultStartOffset;
        prefetchActualCount = prefetchDefaultCount;
        resetPrefetchOffset = false;
    } else {
        prefetchActualCount = prefetchDefaultStartOffset + prefetchDefaultCount - prefetchActualStartOffset;
    }
    handlePrefetchItemDownloads();
    isPrefetching = false;
}

void VLPelloranAppDelegate::handlePrefetchItemDownloads() {
    if (!isMainThread()) return onMainQueue([this] { handlePrefetchItemDownloads(); });
    if (!songCacheHandler) songCacheHandler = VLSongCacheContentHandler::create();
    const auto items = itemsForPrefetching();
    // The count becomes the number of songs really found, since the queue may end inside the
    // window. The next pass adds this number to the start, so it does not skip places that had no
    // song yet.
    prefetchActualCount = items ? static_cast<long long>(items->size()) : 0;
    // Cancels before the new retrievals are added. With a default count of 5 and one new song,
    // four earlier retrievals may go on; with five new ones, none may.
    cancelPreviousItemsForDownloadBeforeNewItemDownloads(prefetchActualCount);
    if (!items) return;
    const std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    for (const auto& entry : *items) {
        const auto song = songDictionaryOf(entry);
        const std::string url = song ? songURLOf(*song).value_or("") : std::string();
        songCacheHandler->retrieveAndCacheMusicSongItemIfNotExisting(song, [weak, url](const pf::ErrorPtr& error) {
            if (error) {
                const long code = error->code();
                // These failures make the next pass begin a whole new window, so the failed song
                // is asked for again if it is still ahead. Other errors leave the window as it is.
                if (code == kVLNetManagerErrorDownloadFailedCode || code == kVLNetManagerErrorRequestURLCode ||
                    code == kVLCacheContentHandlerErrorCodeInvalidObjectURLCode)
                    if (auto self = weak.lock()) self->invalidateCurrentPrefetchState();
                return;
            }
            VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Music player - finished prefetching song %@", url);
        });
    }
}

// Nullopt means that prefetching is off, and an empty list that nothing follows. Places without a
// song are left out, so the list can be shorter than prefetchActualCount.
std::optional<pf::Array> VLPelloranAppDelegate::itemsForPrefetching() {
    if (!prefetchEnabled) return std::nullopt;
    const std::optional<pf::Array>& queue = playMode_ == 1 ? playlist : currentMusicItemsFromPlaybackItem;
    pf::Array items;
    if (countOf(queue) < 2 || prefetchActualCount <= 0) return items;
    for (long long i = 1; i <= prefetchActualCount; ++i)
        if (auto song = itemToPrefetchForPrefetchPosition(i)) items.emplace_back(*song);
    return items;
}

std::optional<pf::Dictionary> VLPelloranAppDelegate::itemToPrefetchForPrefetchPosition(long long position) {
    const std::optional<pf::Array>& queue = playMode_ == 1 ? playlist : currentMusicItemsFromPlaybackItem;
    const long long n = countOf(queue);
    if (!prefetchEnabled || n < 2) return std::nullopt;
    // Turns a place in the pass into a distance from the current song. With an actual start of 7
    // and a default start of 3, position 1 gives 1 + 7 - 3 = 5, the fifth song ahead.
    const long long offset = position + prefetchActualStartOffset - prefetchDefaultStartOffset;
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Music player - index to prefetch %ld", static_cast<long>(offset));
    if (shuffleMode) {
        if (!shuffledPlaylist) {
            shuffledPlaylist = playlist.value_or(pf::Array());
            shuffleWithCurrentItem(*shuffledPlaylist, currentItemIndex);
        }
        const long long m = countOf(shuffledPlaylist);
        const long long k = positionOf(shuffledPlaylist, mediaItem_);
        if (repeatMode_ == 0 && k == m - 1) return std::nullopt;
        long long index = k + offset;
        // Under repeat 2 the current song comes again at its end, so distance 1 stands for that
        // song itself and distance 2 for the one after it. This follows the choice made in
        // playNext.
        if (repeatMode_ == 2) index = buttonsPressed ? wrappedIndex(k + offset, m) : k + offset - 1;
        if (repeatMode_ == 1) index = wrappedIndex(k + offset, m);
        if (m == 0) index = 0;
        return songAt(shuffledPlaylist, index);
    }
    const long long c = playMode_ == 1 ? currentItemIndex : currentMusicItemFromPlaybackItemIndex;
    long long index = c + offset;
    if (repeatMode_ == 2) index = buttonsPressed ? wrappedIndex(c + offset, n) : c + offset - 1;
    if (repeatMode_ == 1) index = wrappedIndex(c + offset, n);
    // The current song is already playing. It comes up here under repeat 2 at distance 1, and
    // under repeat 1 when the window goes once round: with 5 songs, index 2 and distance 5 lead
    // back to 2.
    if (index == c) return std::nullopt;
    return songAt(queue, index);
}

void VLPelloranAppDelegate::cancelPreviousItemsForDownloadBeforeNewItemDownloads(long long count) {
    if (!songCacheHandler) return;
    songCacheHandler->cancelMusicSongItemRetrievalsIfMoreThanCount(std::max(0LL, prefetchDefaultCount - count));
}

void VLPelloranAppDelegate::invalidateCurrentPrefetchState() {
    if (!isMainThread()) return onMainQueue([this] { invalidateCurrentPrefetchState(); });
    resetPrefetchOffset = true;
}

void VLPelloranAppDelegate::handleGroupItemDetailsPrefetching() {
    (void)startGroupItemDetailsPrefetching();
}

// Looks for the next group whose songs should be fetched before they are needed. True means that a
// fetch was started; playNext then notes its group. Off the main thread the work is only passed
// on, and the answer is false.
bool VLPelloranAppDelegate::startGroupItemDetailsPrefetching() {
    if (!isMainThread()) {
        onMainQueue([this] { (void)startGroupItemDetailsPrefetching(); });
        return false;
    }
    if (!prefetchEnabled || isGroupItemsPrefetching || playMode_ == 1 || repeatMode_ == 2) return false;
    // Raised while a group is on its way, so that one look-ahead runs at a time. After a started
    // fetch it stays raised until handleDataResponse has used it to file the page under the right
    // group.
    isGroupItemsPrefetching = true;
    const long long g = positionOf(currentMusicItemsFromPlaybackItem, mediaItem_);
    const long long l = countOf(currentMusicItemsFromPlaybackItem);
    const auto cachedCount = [this](long index) -> std::optional<long long> {
        if (!cachedMusicItems) return std::nullopt;
        auto it = cachedMusicItems->find(index);
        if (it == cachedMusicItems->end()) return std::nullopt;
        return static_cast<long long>(it->second.size());
    };
    // Enough songs follow the current one (or it is not among them: then look ahead).
    if ((repeatMode_ == 1 && l == totalNumberOfItemsToBePlayed()) ||
        (g >= 0 && static_cast<double>(g) + static_cast<double>(prefetchDefaultCount) * 0.5 < static_cast<double>(l))) {
        isGroupItemsPrefetching = false;
        return false;
    }
    const long start = currentPlaybackItemIndex;
    const long groups = static_cast<long>(currentPlaybackItems.size());
    // The current group must be completely in the cache before a later one is fetched; otherwise
    // songs of the later group would be appended in the middle of it.
    if (start < 0 || start >= groups || cachedCount(start).value_or(0) < groupItemCount(currentPlaybackItems[start]) ||
        start + 1 >= groups) {
        isGroupItemsPrefetching = false;
        return false;
    }
    for (long j = start + 1; j < groups; ++j) {
        const auto& group = currentPlaybackItems[static_cast<std::size_t>(j)];
        const auto have = cachedCount(j);
        const bool album = std::dynamic_pointer_cast<VLMusicAlbumItem>(group) != nullptr;
        // An album that is not in the cache is incomplete even if it reports no songs. Any other
        // group that reports none counts as complete and is passed over.
        const bool complete = (!album || have) && have.value_or(0) >= groupItemCount(group);
        if (complete) continue;
        prefetchGroupItemIndex = j;
        fetchItemDetails(group);
        return true;
    }
    isGroupItemsPrefetching = false;
    return false;
}

void VLPelloranAppDelegate::stopMusicCaching() {
    isPrefetching = false;
    if (songCacheHandler) songCacheHandler->cancelMusicSongItemRetrievals();
}

void VLPelloranAppDelegate::clearMusicCaching() {
    if (!isMainThread()) return onMainQueue([this] { clearMusicCaching(); });
    if (songCacheHandler) songCacheHandler->cancelMusicSongItemRetrievals();
    VLCacheManager::sharedInstance()->clearMusicCache();
    // With all three at zero the next pass starts afresh: the start stays 0, and the count becomes
    // 0 + 5 - 0 = 5 with the usual default, beginning with the song after the current one.
    prefetchActualCount = 0;
    prefetchDefaultStartOffset = 0;
    prefetchActualStartOffset = 0;
}
