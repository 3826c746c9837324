#pragma once

// What the phone's item lists ask of their neighbours: the browse screen (its
// shared bar proxy, search content type, menu and active row), the play
// dispatcher (by default the application's, VLItemListPlayDispatcher), the
// download-and-play proxy's recent activity and the network manager's live
// folder-contents request. `current()` is the installed implementation (tests
// install recording fakes), else the defaults below.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

class VLActionBarProxy;
class VLPresentationProxy;
class VLBaseItem;
class VLFolderItem;
class VLVideoItem;
namespace pf {
class AlertViewDelegate;
class View;
class ViewController;
}  // namespace pf

/// The dispatcher a list screen routes its plays through, with what the
/// screen asks of its handlers, of the music player and of the screens that
/// playing shows. The defaults play nothing and show nothing.
class VLItemPlayDispatcher {
public:
    virtual ~VLItemPlayDispatcher() = default;
    /// Destruction clears it.
    virtual void clearPlayDispatcherDelegate() {}
    virtual bool playSelectedItemsForContentType(unsigned long contentType, unsigned long filterContentType,
                                                 const std::shared_ptr<VLFolderItem>& folder, bool localData) {
        (void)contentType, (void)filterContentType, (void)folder, (void)localData;
        return false;
    }

    // ---- The video handler (none: no handler)
    virtual bool hasVideoPlayHandler() const { return false; }
    virtual std::shared_ptr<pf::AlertViewDelegate> videoPlayHandlerAlertDelegate() { return nullptr; }
    virtual void presentVideoItem(const std::shared_ptr<VLVideoItem>& video) { (void)video; }
    virtual void playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video,
                                        const std::shared_ptr<pf::View>& view) {
        (void)video, (void)view;
    }
    virtual std::shared_ptr<VLVideoItem> currentVideoItem() const { return nullptr; }
    /// The next video plays as one of a list (the tablet's video screens play one at a time).
    virtual void setPlaylistPlay(bool on) { (void)on; }
    /// The movie player's position, seconds.
    virtual double currentPlaybackTime() const { return 0; }
    virtual bool isDuringVideoPlayingFlow() const { return false; }

    // ---- The image handler
    virtual std::shared_ptr<pf::AlertViewDelegate> imagePlayHandlerAlertDelegate() { return nullptr; }
    virtual bool isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& photo) const {
        (void)photo;
        return true;
    }
    virtual void displayPhotoNotSupportedToastNotification() {}
    virtual void presentPictureItem(const std::shared_ptr<VLBaseItem>& photo, bool autoplay) {
        (void)photo, (void)autoplay;
    }
    /// The viewer opened by pinching a tile takes pinches again (pinch to open lends them out).
    virtual void enablePinchGesturesOnImageViewer() {}

    // ---- The music handler and the music player
    virtual void playMusicSongItems(const std::vector<std::shared_ptr<VLBaseItem>>& songs) { (void)songs; }
    virtual void showNowPlayingAnimated(bool animated) { (void)animated; }
    virtual void hideNowPlayingAnimated(bool animated) { (void)animated; }
    virtual void setPlayingFirstTappedSong(bool on) { (void)on; }
    virtual void musicPlayerFailedToPlayTheFirstTappedItem(const std::shared_ptr<VLBaseItem>& song) { (void)song; }
    virtual void updateCurrentItemIndex(long index) { (void)index; }
    virtual void setCurrentItemIndex(long index) { (void)index; }
    virtual void clearForCastIfNeeded() {}
    virtual void stopMusicCaching() {}
    virtual void clearMusicCaching() {}
    /// Music is loaded in the player.
    virtual bool hasMediaItem() const { return false; }
    virtual void removeFromPlaylistSongWithPath(const std::string& path) { (void)path; }

    // ---- The screens playing shows (none: nothing is shown)
    /// The cast queue's screen (the initial screen of "ChromecastStreamingStoryboard").
    virtual std::shared_ptr<pf::ViewController> castStreamingScreen() { return nullptr; }
    /// The remote screen of a cast video ("videoStreamingViewController").
    virtual std::shared_ptr<pf::ViewController> videoStreamingScreen() { return nullptr; }
    /// The download-first screen of a video, already given the video.
    virtual std::shared_ptr<pf::ViewController> videoDownloadScreen(const std::shared_ptr<VLVideoItem>& video,
                                                                    bool presentForLocalContent) {
        (void)video, (void)presentForLocalContent;
        return nullptr;
    }
};

class VLItemListNeighbours {
public:
    virtual ~VLItemListNeighbours() = default;
    /// The installed neighbours (a required service).
    static std::shared_ptr<VLItemListNeighbours> current();

    /// The browse screen's bar proxy; none without a browse screen.
    virtual std::shared_ptr<VLActionBarProxy> browseActionBarProxy() const = 0;
    /// The browse screen, which presents the global screens for the lists; none without one.
    virtual std::shared_ptr<VLPresentationProxy> browsePresentationProxy() const = 0;
    /// The browse screen itself, which playing presents on; none without one.
    virtual std::shared_ptr<pf::ViewController> browseScreen() const = 0;
    virtual void setBrowseSearchContentType(unsigned long contentType) = 0;
    virtual void presentBrowseMenu(bool animated) = 0;
    /// The browse menu's active row (1 videos, 2 music, 3 photos, 4 documents, 8 recents).
    virtual void setBrowseActiveControllerType(long type) = 0;
    /// The browse screen's metadata filters for a filter type.
    virtual void displayMetadataFilters(long filterType) = 0;
    /// A dispatcher whose delegate is the screen (held weakly by it).
    virtual std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>& delegate) = 0;
    /// The transfers download the item at that URL.
    virtual bool isDownloadingItemWithURL(const std::optional<std::string>& url) const = 0;
    /// An existing download-and-play proxy that saw recent activity.
    virtual bool downloadAndPlayProxyRecentlyActive() const = 0;
    /// The `currentFolder` of the network manager's live folder-contents
    /// request: the one it holds, under way or finished (a finished listing
    /// stays until the next folder operation or a cancel replaces it); ""
    /// for a request of no folder; none when it holds none.
    virtual std::optional<std::string> liveFolderContentsCurrentFolder() const = 0;
};

/// The application's: the phone's browse screen, the network manager and the transfers.
class VLItemListAppNeighbours : public VLItemListNeighbours {
public:
    std::shared_ptr<VLActionBarProxy> browseActionBarProxy() const override;
    std::shared_ptr<VLPresentationProxy> browsePresentationProxy() const override;
    std::shared_ptr<pf::ViewController> browseScreen() const override;
    void setBrowseSearchContentType(unsigned long contentType) override;
    void presentBrowseMenu(bool animated) override;
    void setBrowseActiveControllerType(long type) override;
    void displayMetadataFilters(long filterType) override;
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>& delegate) override;
    bool isDownloadingItemWithURL(const std::optional<std::string>& url) const override;
    bool downloadAndPlayProxyRecentlyActive() const override;
    std::optional<std::string> liveFolderContentsCurrentFolder() const override;
};
using VLItemListNeighboursProvider = VLServiceProvider<VLItemListNeighbours>;
