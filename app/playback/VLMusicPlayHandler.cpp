/*
 * Turns songs and groups of songs into playlists for the application delegate's player, or into a
 * queue on a cast receiver, and then brings up the now-playing screen; outside the cast queue, the
 * handler's own delegate must allow that. With a receiver connected, local songs raise an alert
 * and are kept until clickedButtonAtIndex gets the answer. On the phone, showNowPlayingAnimated
 * runs setup, which leaves at most one of two screens set, the phone's or the receiver's. On the
 * tablet it just posts a notification.
 */
#include "app/playback/VLMusicPlayHandler.h"

#include <algorithm>

#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

bool musicOnTablet() {
    return pf::Device::currentDevice()->isPad();
}

std::shared_ptr<VLStreamingServices> musicCasting() {
    return VLStreamingServicesProvider::required();
}

}  // namespace

std::shared_ptr<VLPelloranAppDelegate> VLMusicPlayHandler::engine() const {
    return VLAppDelegateProvider::current();
}

void VLMusicPlayHandler::setup() {
    if (musicOnTablet()) return;
    if (!nowPlaying_) {
        auto screen = VLNowPlayingViewControlleriPhone::create();
        screen->setDelegate(shared_from_this());
        nowPlaying_ = screen;
    }
    auto cast = musicCasting();
    // With a queue-capable receiver, a screen from the storyboard replaces the phone's own, and a
    // fresh one is made on each call. Registration comes first because the storyboard is looked up
    // by name. If it isn't found, both pointers are null and nothing is presented.
    if (cast && cast->hasQueueCapabilities()) {
        VLRegisterPlaybackScreens();
        auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
        castPlaying_ = board ? board->instantiateInitialViewController() : nullptr;
        nowPlaying_.reset();
    } else {
        castPlaying_.reset();
    }
}

// True means the songs were taken on: played, queued, or held back for the alert's answer. With a
// connected receiver that has no queue, songs that are all remote fall through to the engine.
bool VLMusicPlayHandler::playMusicSongItems(const Items& songs, bool playLocally) {
    if (songs.empty()) return false;
    auto cast = musicCasting();
    if (cast && cast->isConnected()) {
        if (!playLocally) {
            bool anyLocal = false;
            for (const auto& s : songs) anyLocal = anyLocal || (s && s->isLocalContentItem());
            if (anyLocal) {
                // The alert's answer brings no songs with it, so they are kept here. The first
                // button then plays them with playLocally set, which disconnects the receiver and
                // doesn't raise the alert again.
                temporaryMusicSongItems_ = songs;
                showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(shared_from_this());
                return true;
            }
            if (cast->hasQueueCapabilities()) {
                std::weak_ptr<VLMusicPlayHandler> weak = weak_from_this();
                const long index = engine() ? engine()->currentItemIndex : 0;
                cast->playItems(
                    songs, index,
                    [weak] {
                        if (auto self = weak.lock()) self->showNowPlayingAnimated(true);
                    },
                    [] {});
                return true;
            }
        } else {
            cast->disconnectFromDevice();
            cast->displayDisconnectedToastNotification();
        }
    }
    auto player = engine();
    if (!player) return false;
    const long index = player->currentItemIndex;
    // Only raised here, for a one-song list; a longer list doesn't clear a flag that is already
    // set.
    if (!player->playingFirstTappedSong) player->playingFirstTappedSong = songs.size() == 1;
    pf::Array list;
    for (const auto& s : songs)
        if (s) list.emplace_back(s->convertToDictionary());
    player->playMusicPlaylist(list);
    auto d = delegate_.lock();
    // An index outside the list, such as -1 or 3 for three songs, just means no now-playing
    // screen; the playlist has already been handed over.
    if (d && d->shouldShowNowPlaying() && index >= 0 && static_cast<std::size_t>(index) < songs.size()) {
        const auto& song = songs[static_cast<std::size_t>(index)];
        if (song && isSupportedAudioURL(song->itemUrl().value_or("")))
            showNowPlayingAnimated(!itemIsIncompatible(song.get()));
    }
    return true;
}

void VLMusicPlayHandler::showNowPlayingForSong(const VLBaseItem& song) {
    auto d = delegate_.lock();
    if (d && d->shouldShowNowPlaying()) showNowPlayingAnimated(!itemIsIncompatible(&song));
}

bool VLMusicPlayHandler::playMusicItem(const std::shared_ptr<VLBaseItem>& song) {
    // A null song fails this cast too, so song can be dereferenced below.
    if (!std::dynamic_pointer_cast<VLMusicSongItem>(song)) return false;
    auto player = engine();
    if (!player) return false;
    auto d = delegate_.lock();
    const Items data = d ? d->data() : Items{};
    // Compared by pointer, so the same song held in another object counts as not listed and plays
    // alone.
    const auto at = std::find(data.begin(), data.end(), song);
    pf::Array list;
    if (at == data.end()) {
        list.emplace_back(song->convertToDictionary());
    } else {
        const std::size_t from = static_cast<std::size_t>(at - data.begin());
        // The tapped song comes first and the rest wrap round: with A, B, C, D and C tapped, from
        // is 2 and the indexes run 2, 3, 0, 1, giving C, D, A, B. Null entries are skipped.
        for (std::size_t k = 0; k < data.size(); ++k)
            if (const auto& s = data[(from + k) % data.size()]) list.emplace_back(s->convertToDictionary());
    }
    player->playMusicPlaylist(list);
    showNowPlayingForSong(*song);
    return true;
}

bool VLMusicPlayHandler::playSingleSong(const std::shared_ptr<VLBaseItem>& song) {
    auto player = engine();
    if (!song || !player) return false;
    player->stop();
    player->playMusicItem(pf::Value(song->convertToDictionary()));
    showNowPlayingForSong(*song);
    return true;
}

bool VLMusicPlayHandler::playMusicPlaylists(const Items& playlists) {
    // Empty playlists and items of other types are left out; if nothing remains, the engine isn't
    // called.
    Items kept;
    for (const auto& p : playlists) {
        auto list = std::dynamic_pointer_cast<VLMusicPlaylistItem>(p);
        if (list && list->songsCount() > 0) kept.push_back(list);
    }
    auto player = engine();
    if (kept.empty() || !player) return false;
    std::weak_ptr<VLMusicPlayHandler> weak = weak_from_this();
    // The outcome comes through this callback; the return value just says that the playlists were
    // handed over. On failure the screen is dropped without a fade.
    player->playMusicPlaylistItems(kept, [weak](bool success) {
        auto self = weak.lock();
        if (!self) return;
        if (!success) {
            self->hideNowPlayingAnimated(false);
            return;
        }
        auto d = self->delegate_.lock();
        if (d && d->shouldShowNowPlaying()) self->showNowPlayingAnimated(true);
    });
    return true;
}

namespace {

// Artists, albums and genres differ only in the engine method that call picks. The delegate is
// passed in because it is private to the handler.
template <class Call>
bool playMusicGroups(VLMusicPlayHandler& handler, const std::shared_ptr<VLMusicPlayHandlerDelegate>& d,
                     const VLMusicPlayHandler::Items& groups, Call call) {
    auto player = VLAppDelegateProvider::current();
    if (groups.empty() || !player) return false;
    call(*player, groups);
    if (d && d->shouldShowNowPlaying()) handler.showNowPlayingAnimated(true);
    return true;
}

}  // namespace

bool VLMusicPlayHandler::playMusicArtists(const Items& artists) {
    return playMusicGroups(*this, delegate_.lock(), artists,
                           [](VLPelloranAppDelegate& p, const Items& g) { p.playMusicArtistItems(g); });
}

bool VLMusicPlayHandler::playMusicAlbums(const Items& albums) {
    return playMusicGroups(*this, delegate_.lock(), albums,
                           [](VLPelloranAppDelegate& p, const Items& g) { p.playAlbumItems(g); });
}

bool VLMusicPlayHandler::playMusicGenre(const Items& genres) {
    return playMusicGroups(*this, delegate_.lock(), genres,
                           [](VLPelloranAppDelegate& p, const Items& g) { p.playGenreItems(g); });
}

void VLMusicPlayHandler::showNowPlayingAnimated(bool animated) {
    auto d = delegate_.lock();
    if (musicOnTablet()) {
        auto player = engine();
        if (player && player->mainViewControllerScreen() && d && d->shouldShowNowPlaying()) {
            clearInfoIfStreaming();
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLShowNowPlayingViewNotification);
        }
        return;
    }
    // Runs first so that the choice of screen and the clearing below follow the receiver's present
    // state, not that of the last showing.
    setup();
    if (nowPlaying_ && nowPlaying_->presentingViewController()) return;
    auto screen = castPlaying_ ? castPlaying_ : nowPlaying_;
    clearInfoIfStreaming();
    auto presenter = d ? d->defaultPresentationController() : nullptr;
    if (presenter && screen) presenter->presentViewController(screen, animated);
}

void VLMusicPlayHandler::clearInfoIfStreaming() {
    if (castPlaying_)
        if (auto player = engine()) player->clearForCastIfNeeded();
}

void VLMusicPlayHandler::hideNowPlayingAnimated(bool animated) {
    if (!animated) {
        removeNowPlaying();
        return;
    }
    std::weak_ptr<VLMusicPlayHandler> weak = weak_from_this();
    auto view = nowPlaying_ ? nowPlaying_->view() : nullptr;
    // The screen is removed only after the quarter-second fade. The first block keeps the view
    // alive, while the second holds the handler weakly so that the fade doesn't extend its life.
    pf::View::animateWithDuration(
        0.25,
        [view] {
            if (view) view->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeNowPlaying();
        });
}

void VLMusicPlayHandler::removeNowPlaying() {
    if (!nowPlaying_) return;
    // A screen never shown has no view to take away (asking for it would load it).
    if (nowPlaying_->isViewLoaded()) nowPlaying_->view()->removeFromSuperview();
    nowPlaying_.reset();
}

bool VLMusicPlayHandler::doneButtonWasPressed() {
    if (!nowPlaying_) return true;
    // The presenter is reached through nowPlaying_, so the dismissal has to come before
    // removeNowPlaying drops it.
    if (auto presenter = nowPlaying_->presentingViewController()) presenter->dismissViewControllerAnimated(false);
    removeNowPlaying();
    return true;
}

void VLMusicPlayHandler::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    if (!alertView || alertView->tag() != kVLAlertTagStreamOnlyRemoteFilesPlayLocally) return;
    // Kept songs are used once: a later alert plays what is selected then.
    auto kept = std::move(temporaryMusicSongItems_);
    // A moved-from optional still counts as holding a value, hence the explicit reset. It comes
    // before the button test, so a refusal discards the songs too.
    temporaryMusicSongItems_.reset();
    if (buttonIndex != 0) return;
    playMusicSongItems(kept ? *kept : VLDataManager::sharedInstance()->localPlaylists(), true);
}

std::shared_ptr<pf::BarButtonItem> VLMusicPlayHandler::nowPlayingBarButtonItem() {
    // The button may outlive the handler, so its action holds the handler weakly.
    std::weak_ptr<VLMusicPlayHandler> weak = weak_from_this();
    return VLBarButtonItemiPhone::createWithNoBackgroundWithNavigationTheme(
        kVLNowPlayingBarButtonTheme, pf::Image::imageNamed(kVLNowPlayingBarButtonImage), pf::Rect(0, 7, 30, 30),
        [weak] {
            if (auto self = weak.lock()) self->nowPlayingButtonClicked();
        });
}
