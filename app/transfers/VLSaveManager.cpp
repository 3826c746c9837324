/*
 * Saves asked-for pictures into the photo library in two halves that meet at a list guarded by
 * mutex_. Asking for a picture puts it on the list and either starts a download or marks one
 * already running. When an image-ready notification comes, a block on the serial queue takes the
 * matching entry off the list, loads the image file and hands it to the library. The shared
 * instance is registered for that notification here; an instance made directly is not.
 */
#include "app/transfers/VLSaveManager.h"

#include <cstdio>

#include "app/content/VLContentTypeTables.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/foundation/ALAssetsLibrary_Additions.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerImageDownloadDelegate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Image.h"

namespace {

std::mutex& saveManagerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLSaveManager>& saveManagerSlot() {
    static std::shared_ptr<VLSaveManager> instance;
    return instance;
}

/// The running, uncancelled picture request whose image item is the picture.
std::shared_ptr<RQEHTTPRequest> runningPictureRequest(const VLNetManager& net, const VLBaseItem& picture) {
    if (!net.picturesQueue || net.picturesQueue->operationCount() == 0) return nullptr;
    const std::optional<std::string> url = picture.itemUrl();
    for (const auto& operation : net.picturesQueue->operations()) {
        const auto request = vltransfer::requestOf(operation);
        if (!request || request->isCancelled()) continue;
        // Requests without user info or an image item are passed over, since there is nothing to
        // match the picture with.
        const pf::Dictionary* info = vltransfer::userInfoOf(*request);
        const auto item = info ? vltransfer::baseItemOf((*info)[kVLNetManImageInfoImageItemKey]) : nullptr;
        if (item && url && item->url() == url) return request;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<VLSaveManager> VLSaveManager::sharedInstance() {
    std::lock_guard lock(saveManagerMutex());
    auto& slot = saveManagerSlot();
    if (!slot) {
        // A shared_ptr must own the manager: pictureAvailable uses weak_from_this, which is empty
        // for an object that none owns, and its blocks would then do nothing.
        slot = std::make_shared<VLSaveManager>();
        pf::NotificationCenter::defaultCenter()->addObserver(slot, &VLSaveManager::pictureAvailable,
                                                             kVLCacheManagerImageReadyNotification);
    }
    return slot;
}

// The order matters. The slot is emptied under the lock, the observer is removed so that later
// notifications add no blocks, and the empty sync then waits for the blocks already queued. The
// local pointer keeps the instance alive meanwhile, so their weak pointers still lock. The mutex
// is free by then, so a block may call sharedInstance without deadlock. Calling this from the save
// queue itself would wait for ever.
void VLSaveManager::resetSharedInstance() {
    std::shared_ptr<VLSaveManager> gone;
    {
        std::lock_guard lock(saveManagerMutex());
        gone = std::move(saveManagerSlot());
    }
    if (!gone) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(gone.get());
    gone->queue_->sync([] {});
}

VLSaveManager::VLSaveManager()
    : assetsLibrary_(pf::AssetsLibrary::create()),
      queue_(pf::DispatchQueue::create(kVLSaveManagerQueueLabel)),
      semaphore_(pf::DispatchSemaphore::create(0)) {}

VLSaveManager::~VLSaveManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::vector<std::shared_ptr<VLBaseItem>> VLSaveManager::picturesQueue() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<VLBaseItem>> items;
    items.reserve(picturesQueue_.size());
    for (const QueuedPicture& queued : picturesQueue_) items.push_back(queued.item);
    return items;
}

void VLSaveManager::setPicturesQueue(std::vector<std::shared_ptr<VLBaseItem>> pictures) {
    std::vector<QueuedPicture> queue;
    queue.reserve(pictures.size());
    for (auto& picture : pictures) {
        // The address is read before the picture is moved from on the next line; a null picture
        // gets none.
        std::optional<std::string> url = picture ? picture->url() : std::nullopt;
        queue.push_back({std::move(picture), std::move(url)});
    }
    std::lock_guard lock(mutex_);
    picturesQueue_ = std::move(queue);
}

pf::AssetsLibraryPtr VLSaveManager::assetsLibrary() const {
    std::lock_guard lock(mutex_);
    return assetsLibrary_;
}

void VLSaveManager::setAssetsLibrary(pf::AssetsLibraryPtr library) {
    std::lock_guard lock(mutex_);
    assetsLibrary_ = std::move(library);
}

// The album is matched by its title, which is the application name. A failed creation is only
// printed to stderr; savePictures gets no result from it and goes on.
void VLSaveManager::ensureAlbum() {
    const std::string title = mediaApplicationName();
    for (const auto& album : pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::Album,
                                                                                pf::AssetCollectionSubtypeAny))
        if (album && album->localizedTitle() == title) return;
    pf::PhotoLibrary::performChangesCreatingAlbumWithTitle(title, [](bool success, const pf::ErrorPtr& error) {
        if (!success)
            std::fprintf(stderr, "Error creating album: %s\n", error ? error->localizedDescription().c_str() : "");
    });
}

void VLSaveManager::savePictures(const std::vector<std::shared_ptr<VLBaseItem>>& pictures) {
    ensureAlbum();
    const auto net = VLNetManager::sharedInstance();
    for (const auto& picture : pictures) {
        if (!picture) continue;
        {
            // Asked for twice before its image came: saved once.
            const std::optional<std::string> url = picture->url();
            // The lock covers just the search and the insert; it is released before the network
            // manager is called below.
            std::lock_guard lock(mutex_);
            bool waiting = false;
            for (const QueuedPicture& queued : picturesQueue_) waiting = waiting || (queued.item && queued.url == url);
            // The entry goes in before any download is asked for, so an image that is ready at
            // once still finds its match.
            if (!waiting) picturesQueue_.push_back({picture, url});
        }
        // A picture already downloading (for the viewer, say) is not asked for
        // twice; its request is marked for the photo library, so trimming keeps
        // it and its image is saved when it arrives.
        if (const auto running = runningPictureRequest(*net, *picture)) {
            running->setTag(vltransfer::kCameraRollImageTag);
            if (const pf::Dictionary* info = vltransfer::userInfoOf(*running)) {
                pf::Dictionary marked = *info;
                marked.set(kVLNetManImageInfoSaveToCameraKey, true);
                running->setUserInfo(pf::Value(std::move(marked)));
            }
            continue;
        }
        net->downloadImageItem(
            picture, VLCacheManager::sharedInstance()->downloadPathForImageAtUrl(picture->itemUrl().value_or("")),
            true);
    }
}

void VLSaveManager::pictureAvailable(const pf::Notification& notification) {
    const pf::Dictionary info = notification.userInfo();
    const std::weak_ptr<VLSaveManager> weak = weak_from_this();
    // The block holds its own copy of the info and only a weak pointer, so a pending save does not
    // keep the manager alive; once the manager is gone the block does nothing.
    queue_->async([weak, info] {
        auto self = weak.lock();
        if (!self) return;
        const std::string path = info[kVLCacheManagerImageScaledImagePathKey].stringValue();
        const auto item = vltransfer::baseItemOf(info[kVLCacheManagerImageItemKey]);
        const std::string* url = info[kVLCacheManagerImageItemURLKey].string();
        if (!item || !url) return;
        std::shared_ptr<VLBaseItem> picture;
        pf::AssetsLibraryPtr library;
        {
            std::lock_guard lock(self->mutex_);
            for (auto it = self->picturesQueue_.begin(); it != self->picturesQueue_.end(); ++it) {
                if (!it->item || it->url != *url) continue;
                picture = it->item;
                // Taken off the list before the file is checked: a notice whose path is empty,
                // missing on disk or unreadable as an image still uses up the entry, and the
                // picture must be asked for again.
                self->picturesQueue_.erase(it);
                break;
            }
            library = self->assetsLibrary_;
        }
        if (!picture || path.empty() || !pf::FileManager::defaultManager()->fileExistsAtPath(path)) return;
        const pf::ImagePtr image = pf::Image::imageWithContentsOfFile(path);
        if (!image) return;
        saveImage(library, image, self->semaphore_);
        // The semaphore starts at zero, so this holds the serial queue until the semaphore given
        // to saveImage is signalled. Later notices wait behind it, which keeps the saves one at a
        // time.
        self->semaphore_->wait();
    });
}
