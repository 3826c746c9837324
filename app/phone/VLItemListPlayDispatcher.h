/*
 * Declares the working counterpart of VLItemPlayDispatcher, whose own defaults play nothing. Each
 * object creates a dispatcher for itself and differs only in who answers that dispatcher's
 * questions: a phone list screen, or answers supplied by the caller. Control goes out through the
 * overrides and comes back through the answers.
 */
#pragma once

// The phone item list's plays through the application's play dispatcher and
// its handlers, the music player and the screens playing shows.

#include <memory>

#include "app/phone/VLItemListNeighbours.h"

// Forward declarations suffice because these types appear here only behind shared pointers; the
// full definitions are needed in the implementation alone.
class VLItemBaseViewControlleriPhone;
class VLPlayDispatcher;
class VLPlayDisplatcherDelegate;

class VLItemListPlayDispatcher final : public VLItemPlayDispatcher {
public:
    /// The dispatcher's questions go to `screen`, held weakly.
    explicit VLItemListPlayDispatcher(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen);
    /// Another screen's answers (the tablet's category screens), held here.
    explicit VLItemListPlayDispatcher(std::shared_ptr<VLPlayDisplatcherDelegate> answers);
    ~VLItemListPlayDispatcher() override;

    // Call this when the answers must no longer be asked although this object lives on; playing
    // can still be requested afterwards, but the dispatcher then has no delegate.
    void clearPlayDispatcherDelegate() override;
    bool playSelectedItemsForContentType(unsigned long contentType, unsigned long filterContentType,
                                         const std::shared_ptr<VLFolderItem>& folder, bool localData) override;
    bool hasVideoPlayHandler() const override;
    std::shared_ptr<pf::AlertViewDelegate> videoPlayHandlerAlertDelegate() override;
    void presentVideoItem(const std::shared_ptr<VLVideoItem>& video) override;
    void playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video,
                                const std::shared_ptr<pf::View>& view) override;
    std::shared_ptr<VLVideoItem> currentVideoItem() const override;
    void setPlaylistPlay(bool on) override;
    // In seconds, and 0 without a movie player.
    double currentPlaybackTime() const override;
    bool isDuringVideoPlayingFlow() const override;
    std::shared_ptr<pf::AlertViewDelegate> imagePlayHandlerAlertDelegate() override;
    bool isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& photo) const override;
    void displayPhotoNotSupportedToastNotification() override;
    void presentPictureItem(const std::shared_ptr<VLBaseItem>& photo, bool autoplay) override;
    void playMusicSongItems(const std::vector<std::shared_ptr<VLBaseItem>>& songs) override;
    void showNowPlayingAnimated(bool animated) override;
    void hideNowPlayingAnimated(bool animated) override;
    void setPlayingFirstTappedSong(bool on) override;
    void musicPlayerFailedToPlayTheFirstTappedItem(const std::shared_ptr<VLBaseItem>& song) override;
    void updateCurrentItemIndex(long index) override;
    void setCurrentItemIndex(long index) override;
    void clearForCastIfNeeded() override;
    void stopMusicCaching() override;
    void clearMusicCaching() override;
    bool hasMediaItem() const override;
    void removeFromPlaylistSongWithPath(const std::string& path) override;
    std::shared_ptr<pf::ViewController> castStreamingScreen() override;
    std::shared_ptr<pf::ViewController> videoStreamingScreen() override;
    std::shared_ptr<pf::ViewController> videoDownloadScreen(const std::shared_ptr<VLVideoItem>& video,
                                                            bool presentForLocalContent) override;

private:
    // Shared ownership keeps the answers alive as long as this object, whatever the dispatcher
    // itself holds. Being declared before dispatcher_, they are released after it.
    std::shared_ptr<VLPlayDisplatcherDelegate> answers_;
    // Created in both constructors and never replaced, so the methods use it without a null check;
    // its handlers, by contrast, may be missing and are tested.
    std::shared_ptr<VLPlayDispatcher> dispatcher_;
};
