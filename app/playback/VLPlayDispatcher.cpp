#include "app/playback/VLPlayDispatcher.h"

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"

namespace {

constexpr unsigned long kDispatchFolderLocal = 8;

bool dispatcherCastConnected() {
    auto c = VLStreamingServicesProvider::required();
    return c && c->isConnected();
}

}  // namespace

std::shared_ptr<VLPlayDispatcher> VLPlayDispatcher::create() {
    std::shared_ptr<VLPlayDispatcher> d(new VLPlayDispatcher);
    d->setupHandlers();
    return d;
}

VLPlayDispatcher::~VLPlayDispatcher() {
    delegate_.reset();
}

void VLPlayDispatcher::setupHandlers() {
    auto self = shared_from_this();
    if (!image_) {
        image_ = VLImagePlayHandler::create();
        image_->setImagePlayHandlerDelegate(self);
    }
    if (!music_) {
        music_ = VLMusicPlayHandler::create();
        music_->setMusicPlayHandlerDelegate(self);
    }
    if (!video_) {
        video_ = VLVideoPlayHandler::create();
        video_->setVideoPlayHandlerDelegate(self);
    }
}

bool VLPlayDispatcher::playSelectedItemsForContentType(unsigned long c, unsigned long f,
                                                       const std::shared_ptr<VLFolderItem>& folder, bool localData) {
    auto data = VLDataManager::sharedInstance();
    const auto copy = data->localPlaylists();
    if (copy.empty()) return false;
    const auto& first = copy.front();

    if (c == kDispatchFolderLocal && dispatcherCastConnected()) {
        if (std::dynamic_pointer_cast<VLVideoItem>(first)) {
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(video_);
            data->addLocalPlaylistItem(first);
            return true;
        }
        if (std::dynamic_pointer_cast<VLMusicSongItem>(first)) {
            data->addLocalPlaylistsFromArray(copy);
            // Songs kept for an earlier alert would be played instead of these.
            music_->clearTemporaryMusicSongItems();
            showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(music_);
            return true;
        }
    }

    if (localData) {
        if (!folder) return false;
        if (folder->isLibraryAsset()) {
            if (std::dynamic_pointer_cast<VLVideoItem>(first)) return video_->playVideoFromSelectionRemotely(false);
            if (std::dynamic_pointer_cast<VLPhotoItem>(first)) return image_->playPicturesFromLocalPlaylist();
            return false;
        }
        const std::string url = folder->folderAbsUrl().value_or("");
        if (url.find("Content/Music") != std::string::npos) {
            for (const auto& item : copy)
                if (item && !item->isCompletelyDownloaded()) data->removeLocalPlaylistItem(item);
            return music_->playMusicSongItems(data->localPlaylists());
        }
        if (url.find("Content/Videos") != std::string::npos) return video_->playVideoFromSelectionRemotely(false);
        if (url.find("Content/Photos") != std::string::npos) return image_->playPicturesFromLocalPlaylist();
        return false;
    }

    bool result = false;
    switch (f) {
        case 1:
        case 36:
        case 39:
        case 40:
        case 41:
            return video_->handleVideoPlayRemotely(true);
        case 3:
        case 42:
        case 43:
        case 44:
            return image_->playPicturesFromLocalPlaylist();
        case 2:
        case 15:
        case 17:
        case 19:
        case 21:
            result = playDeviceSongs(copy);
            break;
        case 14:
            result = music_->playMusicPlaylists(copy);
            break;
        case 16:
            result = music_->playMusicArtists(copy);
            break;
        case 18:
            result = music_->playMusicAlbums(copy);
            break;
        case 20:
            result = music_->playMusicGenre(copy);
            break;
        default:
            return false;
    }
    data->flushPlaylistLocal();
    return result;
}

bool VLPlayDispatcher::playDeviceSongs(const std::vector<std::shared_ptr<VLBaseItem>>& copy) {
    const bool cast = dispatcherCastConnected();
    std::vector<std::shared_ptr<VLBaseItem>> kept;
    for (const auto& item : copy) {
        if (!std::dynamic_pointer_cast<VLMusicSongItem>(item)) continue;
        if (cast || isSupportedAudioURL(item->url().value_or(""))) kept.push_back(item);
    }
    auto engine = VLAppDelegateProvider::current();
    if (kept.empty()) {
        if (engine) engine->musicPlayerFailedToPlayTheFirstTappedItem(pf::Value(copy.front()));
        return false;
    }
    if (engine) engine->setCurrentItemIndex(0);
    return music_->playMusicSongItems(kept);
}

// MARK: - The screen's answers

bool VLPlayDispatcher::isLocalContent() {
    auto d = delegate_.lock();
    return d && d->isLocalContent();
}
bool VLPlayDispatcher::searchContent() {
    auto d = delegate_.lock();
    return d && d->searchContent();
}
unsigned long VLPlayDispatcher::contentType() {
    auto d = delegate_.lock();
    return d ? d->contentType() : 0;
}
unsigned long VLPlayDispatcher::filteringContentType() {
    auto d = delegate_.lock();
    return d ? d->filteringContentType() : 0;
}
std::shared_ptr<pf::ViewController> VLPlayDispatcher::defaultPresentationController() {
    auto d = delegate_.lock();
    return d ? d->defaultPresentationController() : nullptr;
}
std::optional<pf::Dictionary> VLPlayDispatcher::infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                                 unsigned long index) {
    auto d = delegate_.lock();
    return d ? d->infoForPhotoItem(photo, index) : std::nullopt;
}
std::vector<std::shared_ptr<VLBaseItem>> VLPlayDispatcher::retrieveDisplayedPictureItems() {
    auto d = delegate_.lock();
    return d ? d->retrieveDisplayedPictureItems() : std::vector<std::shared_ptr<VLBaseItem>>{};
}
void VLPlayDispatcher::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    if (auto d = delegate_.lock()) d->showDocumentViewerWithURL(url);
}
void VLPlayDispatcher::refreshDataSourceWithNextPage(bool next, std::function<void()> completion) {
    if (auto d = delegate_.lock()) d->refreshDataSourceWithNextPage(next, std::move(completion));
}
std::vector<std::shared_ptr<VLBaseItem>> VLPlayDispatcher::data() {
    auto d = delegate_.lock();
    return d ? d->data() : std::vector<std::shared_ptr<VLBaseItem>>{};
}
bool VLPlayDispatcher::shouldShowNowPlaying() {
    auto d = delegate_.lock();
    return d && d->shouldShowNowPlaying();
}
bool VLPlayDispatcher::respondsToPresentTalmetVideoDownloadController() const {
    auto d = delegate_.lock();
    return d && d->respondsToPresentTalmetVideoDownloadController();
}
void VLPlayDispatcher::presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>& video) {
    auto d = delegate_.lock();
    if (d && d->respondsToPresentTalmetVideoDownloadController()) d->presentTalmetVideoDownloadController(video);
}
void VLPlayDispatcher::downloadVideoItem(const std::shared_ptr<VLVideoItem>& video) {
    if (auto d = delegate_.lock()) d->downloadVideoItem(video);
}
void VLPlayDispatcher::returnToDefaultDisplay() {
    if (auto d = delegate_.lock()) d->returnToDefaultDisplay();
}
