/*
 * Carries a list screen's play requests to three places: the handlers of an owned
 * VLPlayDispatcher, the application delegate for the music player, and newly made screens for
 * casting and downloading. Questions travel the other way, from the dispatcher through an answers
 * object to the list screen. Handlers are fetched from the dispatcher at the time of each call,
 * and a missing handler or application delegate turns the call into a no-op or a neutral result.
 * Callers therefore need no checks of their own, but get no error either.
 */
#include "app/phone/VLItemListPlayDispatcher.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/toolkit/UIStoryboard_VLAdditions.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/ui/Storyboard.h"

namespace {

/// The screen's answers to the dispatcher and its handlers.
class VLItemListPlayAnswers final : public VLPlayDisplatcherDelegate {
public:
    // The screen is held weakly, so these answers never prolong its life. An answer that needs the
    // screen locks it for the length of its own call, which keeps it from being destroyed halfway
    // through, and falls back to a default once it is gone.
    explicit VLItemListPlayAnswers(std::weak_ptr<VLItemBaseViewControlleriPhone> screen) : screen_(std::move(screen)) {}
    bool isLocalContent() override {
        auto s = screen_.lock();
        return s && s->isLocalContent();
    }
    bool searchContent() override { return false; }
    unsigned long contentType() override {
        auto s = screen_.lock();
        // 0 stands in for the content type when the screen is gone.
        return s ? s->displayProxy()->contentType() : 0;
    }
    unsigned long filteringContentType() override {
        auto s = screen_.lock();
        return s ? s->displayProxy()->filteringContentType() : 0;
    }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override {
        auto s = screen_.lock();
        // Null has three causes here: the screen is gone, it names no presentation controller, or
        // the object it names is not a view controller.
        return s ? std::dynamic_pointer_cast<pf::ViewController>(s->defaultPresentationController().value_or(nullptr))
                 : nullptr;
    }
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                   unsigned long index) override {
        auto s = screen_.lock();
        return s ? s->infoForPhotoItem(photo, index) : std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override {
        auto s = screen_.lock();
        return s ? s->retrieveDisplayedPictureItems() : std::vector<std::shared_ptr<VLBaseItem>>{};
    }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override {
        if (auto s = screen_.lock()) s->showDocumentViewerWithURL(url);
    }
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion) override {
        if (auto s = screen_.lock()) s->refreshDataSourceWithNextPage(next, std::move(completion));
    }
    // Builds a new list on each call and leaves out entries that are not VLBaseItem. Positions can
    // therefore differ from those in dataItems(): with an item, another kind of entry and a second
    // item, the second item is at index 2 there but at index 1 here.
    std::vector<std::shared_ptr<VLBaseItem>> data() override {
        std::vector<std::shared_ptr<VLBaseItem>> out;
        if (auto s = screen_.lock())
            for (const auto& entry : s->dataItems())
                if (auto item = entry.objectAs<VLBaseItem>()) out.push_back(std::move(item));
        return out;
    }
    bool shouldShowNowPlaying() override {
        auto s = screen_.lock();
        // Without a screen the answer is true, unlike the other yes-or-no answers here, which fall
        // back to false; only a live screen can hold the now-playing display back.
        return !s || s->shouldShowNowPlaying();
    }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>& video) override {
        if (auto s = screen_.lock()) s->presentTalmetVideoDownloadController(video);
    }
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) override {
        if (auto s = screen_.lock()) s->downloadVideoItem(video);
    }
    void returnToDefaultDisplay() override {
        if (auto s = screen_.lock()) s->returnToDefaultDisplay();
    }

private:
    std::weak_ptr<VLItemBaseViewControlleriPhone> screen_;
};

// May be null, so the callers below test the result before using it. It is asked for anew each
// time rather than stored, which avoids holding on to the application delegate.
std::shared_ptr<VLPelloranAppDelegate> playerDelegate() {
    return VLAppDelegateProvider::current();
}

}  // namespace

// The shared pointer is narrowed to a weak one as it enters the answers object, so owning this
// dispatcher does not make the screen own itself. The delegate is set in the body, once both
// members exist.
VLItemListPlayDispatcher::VLItemListPlayDispatcher(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen)
    : answers_(std::make_shared<VLItemListPlayAnswers>(screen)), dispatcher_(VLPlayDispatcher::create()) {
    dispatcher_->setPlayDispatcherDelegate(answers_);
}

// The answers are kept by a strong reference, so the caller may let go of its own. If they in turn
// strongly held the owner of this object, neither would ever be freed.
VLItemListPlayDispatcher::VLItemListPlayDispatcher(std::shared_ptr<VLPlayDisplatcherDelegate> answers)
    : answers_(std::move(answers)), dispatcher_(VLPlayDispatcher::create()) {
    dispatcher_->setPlayDispatcherDelegate(answers_);
}

VLItemListPlayDispatcher::~VLItemListPlayDispatcher() = default;

// Cuts the dispatcher off from the answers while answers_ itself stays held. No method here sets
// the delegate again, so this is a one-way step for the object.
void VLItemListPlayDispatcher::clearPlayDispatcherDelegate() {
    dispatcher_->setPlayDispatcherDelegate(nullptr);
}

bool VLItemListPlayDispatcher::playSelectedItemsForContentType(unsigned long contentType,
                                                               unsigned long filterContentType,
                                                               const std::shared_ptr<VLFolderItem>& folder,
                                                               bool localData) {
    return dispatcher_->playSelectedItemsForContentType(contentType, filterContentType, folder, localData);
}

// Tells apart what the video calls below cannot: they do nothing, or return null, false or 0, when
// the handler is missing.
bool VLItemListPlayDispatcher::hasVideoPlayHandler() const {
    return dispatcher_->videoPlayHandler() != nullptr;
}

std::shared_ptr<pf::AlertViewDelegate> VLItemListPlayDispatcher::videoPlayHandlerAlertDelegate() {
    // The handler itself serves as the alert delegate; null when there is none.
    return dispatcher_->videoPlayHandler();
}

void VLItemListPlayDispatcher::presentVideoItem(const std::shared_ptr<VLVideoItem>& video) {
    if (const auto& handler = dispatcher_->videoPlayHandler()) handler->presentVideoItem(video);
}

void VLItemListPlayDispatcher::playThroughVorrelVideo(const std::shared_ptr<VLVideoItem>& video,
                                                      const std::shared_ptr<pf::View>& view) {
    (void)view;
    // The handler's call takes only the video, so the view required by the interface goes unused.
    if (const auto& handler = dispatcher_->videoPlayHandler()) handler->playThroughVorrelVideo(video);
}

std::shared_ptr<VLVideoItem> VLItemListPlayDispatcher::currentVideoItem() const {
    const auto& handler = dispatcher_->videoPlayHandler();
    return handler ? handler->currentVideoItem : nullptr;
}

void VLItemListPlayDispatcher::setPlaylistPlay(bool on) {
    // Written directly into the handler and not remembered here: a value set while there is no
    // handler is lost, even if one appears later.
    if (const auto& handler = dispatcher_->videoPlayHandler()) handler->playlistPlay = on;
}

// The position is reached through handler, player screen and player, and a gap at any step gives
// 0. A result of 0 can thus mean either no player or a video at its very start.
double VLItemListPlayDispatcher::currentPlaybackTime() const {
    const auto& handler = dispatcher_->videoPlayHandler();
    if (!handler || !handler->movieplayerVC || !handler->movieplayerVC->moviePlayer()) return 0;
    return handler->movieplayerVC->moviePlayer()->currentPlaybackTime();
}

bool VLItemListPlayDispatcher::isDuringVideoPlayingFlow() const {
    const auto& handler = dispatcher_->videoPlayHandler();
    return handler && handler->isDuringVideoPlayingFlow();
}

std::shared_ptr<pf::AlertViewDelegate> VLItemListPlayDispatcher::imagePlayHandlerAlertDelegate() {
    return dispatcher_->imagePlayHandler();
}

bool VLItemListPlayDispatcher::isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& photo) const {
    // A static check on the photo alone, so it gives a real answer even when the dispatcher has no
    // image handler.
    return VLImagePlayHandler::isPhotoCompatibleWithCast(photo);
}

void VLItemListPlayDispatcher::displayPhotoNotSupportedToastNotification() {
    if (const auto& handler = dispatcher_->imagePlayHandler()) handler->displayPhotoNotSupportedToastNotification();
}

void VLItemListPlayDispatcher::presentPictureItem(const std::shared_ptr<VLBaseItem>& photo, bool autoplay) {
    if (const auto& handler = dispatcher_->imagePlayHandler()) handler->presentPictureItem(photo, autoplay);
}

void VLItemListPlayDispatcher::playMusicSongItems(const std::vector<std::shared_ptr<VLBaseItem>>& songs) {
    if (const auto& handler = dispatcher_->musicPlayHandler()) handler->playMusicSongItems(songs);
}

void VLItemListPlayDispatcher::showNowPlayingAnimated(bool animated) {
    if (const auto& handler = dispatcher_->musicPlayHandler()) handler->showNowPlayingAnimated(animated);
}

void VLItemListPlayDispatcher::hideNowPlayingAnimated(bool animated) {
    if (const auto& handler = dispatcher_->musicPlayHandler()) handler->hideNowPlayingAnimated(animated);
}

void VLItemListPlayDispatcher::setPlayingFirstTappedSong(bool on) {
    // From here to removeFromPlaylistSongWithPath the calls go to the application delegate rather
    // than to the dispatcher's music handler. They act on state shared by the whole application,
    // not on this screen's own.
    if (auto d = playerDelegate()) d->playingFirstTappedSong = on;
}

void VLItemListPlayDispatcher::musicPlayerFailedToPlayTheFirstTappedItem(const std::shared_ptr<VLBaseItem>& song) {
    // The delegate's method takes a generic pf::Value, hence the wrapping of the song.
    if (auto d = playerDelegate()) d->musicPlayerFailedToPlayTheFirstTappedItem(pf::Value(song));
}

void VLItemListPlayDispatcher::updateCurrentItemIndex(long index) {
    if (auto d = playerDelegate()) d->updateCurrentItemIndex(index);
}

void VLItemListPlayDispatcher::setCurrentItemIndex(long index) {
    if (auto d = playerDelegate()) d->setCurrentItemIndex(index);
}

void VLItemListPlayDispatcher::clearForCastIfNeeded() {
    if (auto d = playerDelegate()) d->clearForCastIfNeeded();
}

void VLItemListPlayDispatcher::stopMusicCaching() {
    if (auto d = playerDelegate()) d->stopMusicCaching();
}

void VLItemListPlayDispatcher::clearMusicCaching() {
    if (auto d = playerDelegate()) d->clearMusicCaching();
}

bool VLItemListPlayDispatcher::hasMediaItem() const {
    auto d = playerDelegate();
    // True as soon as a media item is present, whether or not it is playing at the moment.
    return d && d->mediaItem().has_value();
}

void VLItemListPlayDispatcher::removeFromPlaylistSongWithPath(const std::string& path) {
    if (auto d = playerDelegate()) d->removeFromPlaylistSongWithPath(path);
}

std::shared_ptr<pf::ViewController> VLItemListPlayDispatcher::castStreamingScreen() {
    // The storyboard is looked up on each call; if it is not found the result is null and the
    // caller has nothing to show.
    auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
    return board ? board->instantiateInitialViewController() : nullptr;
}

std::shared_ptr<pf::ViewController> VLItemListPlayDispatcher::videoStreamingScreen() {
    auto board = videoStreamingStoryboard();
    // Unlike the cast queue's screen, this one is picked by its identifier, not by being the
    // storyboard's initial screen.
    return board ? board->instantiateViewControllerWithIdentifier(kVLVideoRemoteStreamingViewControllerStoryboardID)
                 : nullptr;
}

std::shared_ptr<pf::ViewController> VLItemListPlayDispatcher::videoDownloadScreen(
    const std::shared_ptr<VLVideoItem>& video, bool presentForLocalContent) {
    // Without a video no screen is made, so a non-null result has always been given its video.
    if (!video) return nullptr;
    auto screen = VLVorrelVideoDownloadViewController::create();
    // The local-content flag goes in first, so it is already in place when the screen receives the
    // video.
    screen->setPresentForLocalContent(presentForLocalContent);
    screen->setCurrentVideoItem(video);
    return screen;
}
