// The photo feed of the viewer and slideshow: the list in use, the current
// photo and its neighbours, the wish list of copies to fetch, and the
// scaled copies announced on the "Image delivery" queue.

#include <algorithm>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSMutableArray_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/toolkit/UIImage+Downscaling.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/ImageSource.h"

namespace {

constexpr char kCacheManagerPhotoFeedClassName[] = "VLCacheManager";
// Used both for announcing changes and for answering valueForKey; the two must agree, or an
// observer told of a change could not read the new value.
constexpr char kCurrentItemKey[] = "currentItem";

using ItemPtr = std::shared_ptr<VLBaseItem>;

// Answers none for an index past the end and for an entry that is not an item, so callers need
// only one check.
ItemPtr itemAt(const pf::Array& list, std::size_t index) {
    return index < list.size() ? list[index].objectAs<VLBaseItem>() : nullptr;
}

/// The position of this very object in the list.
std::optional<std::size_t> indexOfItem(const pf::Array& list, const ItemPtr& item) {
    // Compares addresses, not ids: an equal item that is another object is not found. The first
    // position wins when the object is listed twice.
    if (!item) return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].object().get() == item.get()) return i;
    return std::nullopt;
}

// False for no item as well, since casting an empty pointer gives an empty pointer.
bool isPhoto(const ItemPtr& item) {
    return std::dynamic_pointer_cast<VLPhotoItem>(item) != nullptr;
}

bool fileExists(const std::string& path) {
    return pf::FileManager::defaultManager()->fileExistsAtPath(path);
}

void removeFile(const std::string& path) {
    auto manager = pf::FileManager::defaultManager();
    // A file already gone is no error, and a failed removal is ignored: clearing up must not
    // change the result being announced.
    if (manager->fileExistsAtPath(path)) (void)manager->removeItemAtPath(path);
}

/// Writes the encoded copy whole under its name at once: a reader (the viewer
/// decoding an announced copy) never meets it half written, also when a photo
/// fetched twice is written twice; a write cut short leaves no file.
bool writeCopy(const std::optional<pf::Data>& encoded, const std::string& path) {
    // A failed encoding or one without bytes is refused before the disk is touched, so no empty
    // file can pass for a copy.
    if (!encoded || encoded->empty()) return false;
    return pf::writeToFile(*encoded, path, true);
}

}  // namespace

// ---- Limits

unsigned long long VLCacheManager::maxImageDownloadingSize() const {
    return photoFeedServices()->deviceType() == kVLFirstGenerationTabletDeviceType
               ? kVLMaxImageDownloadingSizeFirstTablet
               : kVLMaxImageDownloadingSize;
}

pf::Size VLCacheManager::maxSupportedImageSize() {
    return {kVLMaxSupportedImageSide, kVLMaxSupportedImageSide};
}

long long VLCacheManager::maxSupportedTotalImageSize() {
    return maxPrefferedTotalSizeForDownscaling();
}

pf::Value VLCacheManager::valueForKey(const std::string& key) const {
    if (key == kCurrentItemKey) return currentItem_ ? pf::Value(currentItem_) : pf::Value();
    return pf::Observable::valueForKey(key);
}

// ---- Start and end

void VLCacheManager::initImageCacheWithDataSource(const pf::Array& dataSource, const ItemPtr& currentItem,
                                                  bool shuffleItems, bool isSlideshow) {
    VLFileLogFrom(kCacheManagerPhotoFeedClassName, "initImageCacheWithDataSource", VLLogLevelDebug, VLLogContextShowC,
                  "initializing image cache");
    firstImageLoading_ = true;
    // At the upper limit the cache list looks forward only, which suits a slideshow from its first
    // photo on.
    if (isSlideshow) slideshowTrend_ = kVLSlideshowTrendLimit;
    // The list and the current item must be in place before setPhotoShuffleEnabled below, which
    // copies the one and looks for the other in it.
    photosDataSource_ = dataSource;
    willChangeValueForKey(kCurrentItemKey);
    currentItem_ = currentItem;
    didChangeValueForKey(kCurrentItemKey);
    clearImageCache();
    setPhotoShuffleEnabled(shuffleItems);
    if (!currentItem_) return;

    const std::optional<std::string> url = currentItem_->itemUrl();
    // An item whose URL is a path to an existing file needs no download; its scaled copy is made
    // on the indexer queue. The URL is read here and passed along, so the block does not have to
    // read the item.
    if (url && fileExists(*url)) {
        auto self = shared_from_this();
        auto item = currentItem_;
        photoIndexerQueue_->async([self, item, url] { self->indexLocalItem(item, *url); });
        return;
    }
    if (url) {
        if (auto cached = pathForCachedImageAtUrl(*url)) {
            // A cached copy takes the same way as a finished download: it is recorded and
            // announced, and as the first result it starts the wish list.
            imageDownloadFinishedResultOK(pf::Dictionary{{kVLNetManImageInfoSuccessKey, true},
                                                         {kVLNetManImageInfoDownloadPathKey, *cached},
                                                         {kVLNetManImageInfoImageItemKey, currentItem_}},
                                          true);
            return;
        }
    }
    if (!isPhoto(currentItem_)) return;
    // The size must be below the limit; a photo exactly at the limit gets the alert instead of a
    // download.
    if (currentItem_->size() < maxImageDownloadingSize()) {
        auto services = photoFeedServices();
        services->downloadImageItem(currentItem_, downloadPathForImageAtUrl(url.value_or("")), false);
        services->updateImageProgressDelegateWithItem(currentItem_);
    } else {
        showLargeImagePreviewAlert();
    }
}

void VLCacheManager::terminateImageCaching() {
    VLFileLogFrom(kCacheManagerPhotoFeedClassName, "terminateImageCaching", VLLogLevelDebug, VLLogContextShowC,
                  "clearing image cache");
    // Downloads are cancelled before the cache is cleared, while the current item and the list are
    // still set.
    photoFeedServices()->cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(false);
    clearImageCache();
    willChangeValueForKey(kCurrentItemKey);
    currentItem_.reset();
    didChangeValueForKey(kCurrentItemKey);
    photosDataSource_ = pf::Array{};
    photoDataSourceShuffled_.reset();
}

void VLCacheManager::showLargeImagePreviewAlert() {
    // Posted to the main queue without waiting, because it shows an alert view; the caller goes on
    // at once.
    pf::DispatchQueue::main().async([] { photoFeedServices()->showLargeImagePreviewAlertView(); });
}

// ---- Neighbours and moves

const pf::Array& VLCacheManager::listInUse() const {
    // The shuffled list counts only when shuffling is on and such a list exists. Neighbours and
    // cache windows both start from this choice, so they follow the same order.
    return photoShuffleEnabled_ && photoDataSourceShuffled_ ? *photoDataSourceShuffled_ : photosDataSource_;
}

ItemPtr VLCacheManager::nextImageItemFrom(const ItemPtr& item) const {
    const pf::Array& list = listInUse();
    auto index = indexOfItem(list, item);
    if (!index) return nullptr;
    // Without looping the last item has no next one. With looping, index 2 of 3 items gives (2 +
    // 1) % 3 = 0, the first item, and a list of one photo gives the photo itself.
    if (*index + 1 == list.size() && !photoSlideshowLoop_) return nullptr;
    ItemPtr next = itemAt(list, (*index + 1) % list.size());
    // A neighbour that is no photo ends the way; it is not stepped over.
    return isPhoto(next) ? next : nullptr;
}

ItemPtr VLCacheManager::prevImageItemFrom(const ItemPtr& item) const {
    const pf::Array& list = listInUse();
    auto index = indexOfItem(list, item);
    if (!index) return nullptr;
    if (*index == 0 && !photoSlideshowLoop_) return nullptr;
    // The index is unsigned, so 0 is handled apart: 0 - 1 would wrap to a huge number. In a list
    // of 3, index 0 leads to index 2.
    ItemPtr prev = itemAt(list, *index == 0 ? list.size() - 1 : *index - 1);
    return isPhoto(prev) ? prev : nullptr;
}

ItemPtr VLCacheManager::nextImageItem() const {
    return nextImageItemFrom(currentItem_);
}

ItemPtr VLCacheManager::prevImageItem() const {
    return prevImageItemFrom(currentItem_);
}

ItemPtr VLCacheManager::moveToNextImageItem() {
    // The trend counts steps forward up to the limit. One step back takes it off the limit, and
    // the cache list then looks both ways until one direction has won again.
    slideshowTrend_ = std::min(slideshowTrend_ + 1, kVLSlideshowTrendLimit);
    // Looked up before currentItem_ changes, since the search starts from it. At the end of the
    // way the current item becomes none, and later moves find nothing from there either.
    ItemPtr next = nextImageItem();
    willChangeValueForKey(kCurrentItemKey);
    currentItem_ = next;
    didChangeValueForKey(kCurrentItemKey);
    // A library asset starts no wish-list pass. Without a current item the pass runs but finds an
    // empty list and ends early.
    if (!currentItem_ || !currentItem_->isLibraryAsset()) resolveWishList();
    return currentItem_;
}

ItemPtr VLCacheManager::moveToPreviousImageItem() {
    // Mirrors moveToNextImageItem: the trend falls to the negative limit, where only earlier
    // photos are cached.
    slideshowTrend_ = std::max(slideshowTrend_ - 1, -kVLSlideshowTrendLimit);
    ItemPtr prev = prevImageItem();
    willChangeValueForKey(kCurrentItemKey);
    currentItem_ = prev;
    didChangeValueForKey(kCurrentItemKey);
    if (!currentItem_ || !currentItem_->isLibraryAsset()) resolveWishList();
    return currentItem_;
}

// ---- Shuffle

void VLCacheManager::setPhotoShuffleEnabled(bool enabled) {
    // Any former order is dropped, and a new one starts from the unshuffled list rather than from
    // the last shuffle.
    photoDataSourceShuffled_.reset();
    if (!enabled) {
        photoShuffleEnabled_ = false;
        return;
    }
    pf::Array copy = photosDataSource_;
    std::optional<std::size_t> current;
    for (std::size_t i = 0; currentItem_ && i < copy.size(); ++i) {
        ItemPtr entry = itemAt(copy, i);
        // Matched by id, so a current item that is another object than the list's entry is still
        // found. An item without an id matches nothing.
        if (entry && entry->isEqualToItem(*currentItem_)) {
            current = i;
            break;
        }
    }
    if (!current) {
        photoDataSourceShuffled_ = copy;
        return;
    }
    const pf::ObjectPtr entry = copy[*current].object();
    shuffleWithCurrentItem(copy, static_cast<long>(*current));
    std::size_t start = 0;
    // The entry is looked up again because the shuffle may have moved it. If the result is C, A,
    // D, B and A is current, start is 1.
    for (std::size_t i = 0; i < copy.size(); ++i)
        if (copy[i].object() == entry) start = i;
    // The range begins at the current entry and has the full length, so it runs past the end and
    // goes on from the front: C, A, D, B becomes A, D, B, C. The viewer thus passes every other
    // photo before the list ends.
    photoDataSourceShuffled_ = repeatingSubArrayWithRange(copy, pf::Range{start, copy.size()});
    photoShuffleEnabled_ = true;
}

// ---- Cache list and wishes

pf::Array VLCacheManager::cacheListWithLength(long length) const {
    // Builds the photos worth having, most urgent first: the current one, then neighbours on the
    // side or sides the trend points to. resolveWishList relies on this order.
    pf::Array result;
    if (currentItem_) result.push_back(currentItem_);
    const pf::Array& list = listInUse();
    const std::size_t n = list.size();
    // Negative lengths are raised to 0 before the cast, which would otherwise make them huge, and
    // the length is cut to the list's size.
    const std::size_t L = std::min(static_cast<std::size_t>(std::max(0L, length)), n);
    pf::Array forward, backward;
    // The index can be read without a check: the neighbour was just taken from this same list as
    // the same object.
    if (ItemPtr next = nextImageItem())
        forward = repeatingSubArrayWithRange(list, pf::Range{*indexOfItem(list, next), L});
    if (ItemPtr prev = prevImageItem())
        backward = reverseRepeatingArrayWithRange(list, pf::Range{*indexOfItem(list, prev), L});
    auto append = [&result](const pf::Array& window, std::size_t count) {
        for (std::size_t i = 0; i < std::min(count, window.size()); ++i) result.push_back(window[i]);
    };
    if (slideshowTrend_ == kVLSlideshowTrendLimit) {
        append(forward, L);
    } else if (slideshowTrend_ == -kVLSlideshowTrendLimit) {
        append(backward, L);
    } else {
        // Half the length goes forward and the rest backward: 5 gives 2 and 3. With no next photo
        // k is 0 and all 5 go backward; with no previous one the forward part still stays at 2.
        const std::size_t k = std::min(L / 2, forward.size());
        append(forward, k);
        append(backward, L - k);
    }
    // Windows can wrap and overlap. For A, B, C with looping, A current, length 3 and a middle
    // trend, the parts are A, then B, then C and B; one B goes.
    removeDuplicates(result);
    return result;
}

void VLCacheManager::startFetchForLocalItems() {
    resolveWishList();
}

void VLCacheManager::requestDownload(const ItemPtr& item) {
    const std::string url = item->itemUrl().value_or("");
    photoFeedServices()->downloadImageItem(item, downloadPathForImageAtUrl(url), false);
}

void VLCacheManager::resolveWishList() {
    // Each pass works out the whole list anew: copies at hand are announced, local files are
    // scaled, and what remains is matched against the download queue.
    const pf::Array cacheList = cacheListWithLength(kVLPhotoWishListLength);
    std::vector<ItemPtr> wishes;
    for (const pf::Value& value : cacheList)
        if (ItemPtr item = value.objectAs<VLBaseItem>()) wishes.push_back(item);

    // Walks the cache list, not the wishes, because entries are erased from the wishes inside the
    // loop.
    for (const pf::Value& value : cacheList) {
        ItemPtr item = value.objectAs<VLBaseItem>();
        if (!item) continue;
        const std::optional<std::string> url = item->itemUrl();
        if (!url) continue;
        if (auto cached = pathForCachedImageAtUrl(*url)) {
            wishes.erase(std::remove(wishes.begin(), wishes.end(), item), wishes.end());
            postImageReady(item, *url, *cached, true);
        } else if (fileExists(*url)) {
            auto self = shared_from_this();
            photoIndexerQueue_->async([self, item, url] { self->indexLocalItem(item, *url); });
            wishes.erase(std::remove(wishes.begin(), wishes.end(), item), wishes.end());
        }
    }
    if (wishes.empty()) return;

    auto services = photoFeedServices();
    const unsigned long long limit = maxImageDownloadingSize();
    // The most urgent photo still missing is brought forward before the queue is tidied, provided
    // it is small enough to download.
    if (isPhoto(wishes.front()) && wishes.front()->size() < limit)
        services->switchToDownloadingImageItem(wishes.front());
    for (const ItemPtr& queued : services->imageItemsInQueue()) {
        if (!queued) continue;
        // The class name is compared beside the id, so items of different kinds that share an id
        // are not taken for each other.
        const bool wished = std::any_of(wishes.begin(), wishes.end(), [&](const ItemPtr& wish) {
            return queued->className() == wish->className() && queued->isEqualToItem(*wish);
        });
        // Downloads for photos the viewer has moved away from are given up, leaving the queue to
        // the present wishes.
        if (!wished) services->cancelImageItem(queued, false);
    }
    for (std::size_t i = 0; i < wishes.size(); ++i) {
        // Of the oversized wishes only the one at position 1 raises the alert, so a pass shows it
        // at most once; the others are passed over without a message.
        if (wishes[i]->size() < limit)
            requestDownload(wishes[i]);
        else if (i == 1)
            showLargeImagePreviewAlert();
    }
}

// ---- Results

void VLCacheManager::imageDownloadFinished(const pf::Dictionary& result) {
    imageDownloadFinishedResultOK(result, result[kVLNetManImageInfoSuccessKey].boolValue());
}

void VLCacheManager::imageDownloadFinishedResultOK(const pf::Dictionary& result, bool resultOK) {
    // Item and path may both be missing from a result; such a result takes the failure branch
    // below.
    ItemPtr item = result[kVLNetManImageInfoImageItemKey].objectAs<VLBaseItem>();
    const std::string* downloadPath = result[kVLNetManImageInfoDownloadPathKey].string();
    // This runs on a secondary thread, and a stored item is its context's:
    // what is needed of it is read there, once.
    std::optional<std::string> url;
    VLLocalContentManager::CacheDBItemFacts record;
    std::optional<pf::Date> created;
    if (item) {
        auto read = [&] {
            url = item->itemUrl();
            record = VLLocalContentManager::cacheDBFactsOf(*item);
            created = item->fileCreationDate();
        };
        // The item is read inside its context's block, and the call waits, so the locals are
        // filled before they are used. An item without a context is read directly.
        if (const auto context = item->managedObjectContext())
            context->performBlockAndWait(read);
        else
            read();
    }

    if (resultOK && item && url && downloadPath) {
        // The file at the download path is not removed in this branch: when
        // initImageCacheWithDataSource reports a cached copy, that path is the cached copy itself.
        if (auto cached = pathForCachedImageAtUrl(*url)) {
            VLLocalContentManager::sharedInstance()->saveInCacheDBItem(record, *cached, VLContentPicture, created);
            postImageReady(item, *url, *cached, true);
        } else {
            // The scaled copy gets a name of its own, "photo" becoming "photo_", so the full
            // download can be removed without touching it. indexLocalItem forms its name the same
            // way.
            const std::string scaledPath = *downloadPath + "_";
            pf::ImagePtr scaled =
                vlScaledImageFromImageAtPathToMaxTotalSize(*downloadPath, maxSupportedTotalImageSize());
            const bool written =
                scaled && writeCopy(pf::ImageJPEGRepresentation(*scaled, kVLScaledPhotoJPEGQuality), scaledPath);
            // Comes after the scaling, which reads this file, and runs whether or not a copy was
            // written, so full-size downloads do not pile up.
            removeFile(*downloadPath);
            if (written) {
                indexDownloadedImage(scaledPath, *url);
                // The record holds the scaled path, because the file at the download path has just
                // been removed.
                VLLocalContentManager::sharedInstance()->saveInCacheDBItem(record, scaledPath, VLContentPicture,
                                                                           created);
                postImageReady(item, *url, scaledPath, false);
            } else {
                // No copy to show: announced as failed, recorded nowhere.
                postImageFailed(item);
            }
        }
    } else {
        // Whatever a failed download left behind is removed, so that it cannot be taken for a
        // finished file.
        if (downloadPath) removeFile(*downloadPath);
        postImageFailed(item);
    }

    // The flag is read and cleared in one step, so only the first result after a start runs the
    // wish list from here; later passes come from moves and startFetchForLocalItems.
    if (firstImageLoading_.exchange(false)) {
        // The wish list reads the feed's items: on the main queue, where they live.
        pf::DispatchQueue::main().sync([this] { resolveWishList(); });
    }
    // Asked after the wish list has run, so downloads it has just queued still hold the automatic
    // uploads back.
    auto services = photoFeedServices();
    if (services->picturesQueueOperationCount() == 0) services->resumeAllAutoUploadTasks();
}

void VLCacheManager::indexLocalItem(const ItemPtr& item, const std::string& url) {
    // The URL is at once the file to read and the key the copy is named by. The file itself is the
    // user's content and stays, unlike a download.
    const std::string scaledPath = downloadPathForImageAtUrl(url) + "_";
    // Bounded by the sides of the image, whereas downloads are bounded by their total size.
    pf::ImagePtr scaled = vlScaledImageFromImageAtPath(url, maxSupportedImageSize());
    if (!scaled || !writeCopy(pf::ImagePNGRepresentation(*scaled), scaledPath)) {
        postImageFailed(item);
        return;
    }
    postImageReady(item, url, scaledPath, false);
    indexDownloadedImage(scaledPath, url);
}

void VLCacheManager::postImageReady(const ItemPtr& item, const std::string& url, const std::string& path,
                                    bool fromCache) {
    // The dictionary is filled on the calling thread and captured by value, so the block uses
    // nothing local to this call.
    pf::Dictionary userInfo{{kVLCacheManagerImageItemKey, item},
                            {kVLCacheManagerImageItemURLKey, url},
                            {kVLCacheManagerImageScaledImagePathKey, path}};
    // The key is present only for cached copies; its absence, not a false value, tells a new copy.
    if (fromCache) userInfo.set(kVLCacheManagerImageIsFromCacheKey, true);
    // Holding a shared pointer keeps the manager alive until the queued notification has been
    // posted.
    auto self = shared_from_this();
    photoDeliveryQueue_->async([self, userInfo] {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheManagerImageReadyNotification, self,
                                                                      userInfo);
    });
}

void VLCacheManager::postImageFailed(const ItemPtr& item) {
    pf::Dictionary userInfo;
    // A failure without an item is still announced, so observers have to expect the key to be
    // missing.
    if (item) userInfo.set(kVLCacheManagerImageItemKey, item);
    auto self = shared_from_this();
    photoDeliveryQueue_->async([self, userInfo] {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheManagerImageFailedNotification, self,
                                                                      userInfo);
    });
}

void VLCacheManager::waitForPhotoQueues() {
    // The indexer queue is waited for first because its blocks add announcements to the delivery
    // queue. In the other order those late announcements could still be pending on return.
    photoIndexerQueue_->sync([] {});
    photoDeliveryQueue_->sync([] {});
}
