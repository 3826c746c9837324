#pragma once

// Songs, playlists, artists, albums and genres: to the music player of the
// application delegate, or to the cast receiver's queue. Also the
// now-playing screen: modal on the phone, a notification on the tablet.

#include <memory>
#include <optional>
#include <vector>

#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "platform/ui/AlertView.h"

class VLPelloranAppDelegate;
namespace pf {
class BarButtonItem;
class ViewController;
}  // namespace pf

class VLMusicPlayHandler : public pf::AlertViewDelegate,
                           public VLNowPlayingViewControlleriPhoneDelegate,
                           public std::enable_shared_from_this<VLMusicPlayHandler> {
public:
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;
    static std::shared_ptr<VLMusicPlayHandler> create() { return std::make_shared<VLMusicPlayHandler>(); }

    std::shared_ptr<VLMusicPlayHandlerDelegate> musicPlayHandlerDelegate() const { return delegate_.lock(); }
    void setMusicPlayHandlerDelegate(const std::shared_ptr<VLMusicPlayHandlerDelegate>& d) { delegate_ = d; }

    bool playMusicSongItems(const Items& songs) { return playMusicSongItems(songs, false); }
    bool playMusicSongItems(const Items& songs, bool playLocally);
    bool playMusicPlaylists(const Items& playlists);
    bool playMusicArtists(const Items& artists);
    bool playMusicAlbums(const Items& albums);
    bool playMusicGenre(const Items& genres);

    /// The screen's songs from `song` on, wrapping round, to the engine; a song the screen
    /// does not list plays alone. False for anything but a song.
    bool playMusicItem(const std::shared_ptr<VLBaseItem>& song);
    /// The engine stops, then plays `song` by itself.
    bool playSingleSong(const std::shared_ptr<VLBaseItem>& song);

    void showNowPlayingAnimated(bool animated);
    void hideNowPlayingAnimated(bool animated);
    void removeNowPlaying();
    void clearInfoIfStreaming();
    /// The now-playing screen's Done: dismissed and dropped.
    bool doneButtonWasPressed() override;
    std::shared_ptr<pf::BarButtonItem> nowPlayingBarButtonItem();
    void nowPlayingButtonClicked() {}

    /// The stream-only alert's answer.
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    /// The dispatcher drops songs kept for an earlier alert before it raises its own.
    void clearTemporaryMusicSongItems() { temporaryMusicSongItems_.reset(); }
    const std::optional<Items>& temporaryMusicSongItems() const { return temporaryMusicSongItems_; }

    /// The phone's now-playing screen while it exists.
    const std::shared_ptr<pf::ViewController>& nowPlayingControllerForiPhone() const { return nowPlaying_; }
    const std::shared_ptr<pf::ViewController>& chromecastPlayingControllers() const { return castPlaying_; }

private:
    void setup();
    /// The now-playing screen for a song just handed to the engine, when the screen allows it.
    void showNowPlayingForSong(const VLBaseItem& song);
    std::shared_ptr<VLPelloranAppDelegate> engine() const;

    std::weak_ptr<VLMusicPlayHandlerDelegate> delegate_;
    std::optional<Items> temporaryMusicSongItems_;
    std::shared_ptr<pf::ViewController> nowPlaying_, castPlaying_;
};
