/*
 * Keeps downloaded images, documents and music in folders under one cache root and answers whether
 * a URL still has a local copy. Images and documents are found through memory indexes guarded by
 * mutex_, music through mappings in VLLocalContentManager, whose recorded sizes also decide when
 * old entries are evicted. A caller takes a target path from a downloadPath method and, once the
 * file is there, reports it to the matching index method; lookups return a path only while its
 * file exists and drop stale entries. Instances should come from create(), which prepares the
 * folders and loads the duration index.
 */
#include "app/core/VLCacheManager.h"

#include <algorithm>
#include <cmath>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheRecords.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/foundation/NSFileManager_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLUtils.h"
#include "app/http/UIImage+ForceDecode.h"
#include "platform/foundation/Cache.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"

namespace {

constexpr char kCacheManagerClassName[] = "VLCacheManager";

std::mutex gSharedMutex;
std::shared_ptr<VLCacheManager> gShared;

/// FNV-1a: the same number for the same URL in every run.
unsigned long urlHash(const std::string& url) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : url) {
        // The byte is mixed in before the multiplication, as FNV-1a requires. Reading it as
        // unsigned char keeps bytes above 127 from being sign-extended over the upper bits.
        hash ^= c;
        // Overflow is intended: unsigned arithmetic wraps modulo 2^64.
        hash *= 1099511628211ull;
    }
    // Where unsigned long has 32 bits, only the lower half of the hash is kept.
    return static_cast<unsigned long>(hash);
}

double recordDate(const pf::Dictionary& record) {
    return record[kVLCacheManagerDateKey].doubleValue();
}

const std::string* recordString(const pf::Dictionary& record, const char* key) {
    return record[key].string();
}

/// What `genericImageResources` holds for a name asked for once.
class AskedOnceMarker : public pf::Object {
public:
    // Only the type matters: the failed cast to pf::Image in imageWithFilename tells the marker
    // from a decoded image.
    std::string className() const override { return "VLCacheManagerAskedOnce"; }
};

}  // namespace

// ---- Instance

std::shared_ptr<VLCacheManager> VLCacheManager::sharedInstance() {
    // Held while create() runs, so two first callers cannot build two managers. Nothing that
    // create() calls may come back to sharedInstance on the same thread, as this std::mutex cannot
    // be locked twice.
    std::lock_guard lock(gSharedMutex);
    if (!gShared) gShared = create();
    return gShared;
}

// Passing null makes the next sharedInstance call build a new manager.
void VLCacheManager::setSharedInstance(std::shared_ptr<VLCacheManager> manager) {
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(manager);
}

// Setup is done here and not in the constructor because the delegate registration needs a
// shared_ptr that already owns the manager. The folders come first: the document folder and the
// duration index file both lie inside the root.
std::shared_ptr<VLCacheManager> VLCacheManager::create() {
    auto manager = std::make_shared<VLCacheManager>();
    manager->checkAllPathsAndCreateIfNeeded();
    // Documents of the last run are gone.
    manager->clearDocumentCache();
    // A weak reference, so that being the delegate does not by itself keep the manager alive.
    photoFeedServices()->setImageDwnloadDelegate(std::weak_ptr<VLNetManagerImageDownloadDelegate>(manager));
    manager->loadDurationIndex();
    return manager;
}

VLCacheManager::VLCacheManager()
    : freeDiskSpace_([] { return VLUtils::getFreeDiskSpace(); }),
      genericImageResources_(std::make_shared<pf::Cache>()),
      namedImageDecodes_(pf::DispatchGroup::create()),
      photoIndexerQueue_(pf::DispatchQueue::create("Image indexer")),
      photoDeliveryQueue_(pf::DispatchQueue::create("Image delivery")) {}

void VLCacheManager::checkAllPathsAndCreateIfNeeded() {
    auto manager = pf::FileManager::defaultManager();
    // The root comes first because the others lie inside it. The document folder is not listed,
    // since create() has clearDocumentCache make it anew. A failure is logged and the remaining
    // folders are still tried.
    for (const std::string& path : {cacheRootPath(), imageCachePath(), musicCachePath()}) {
        pf::ErrorPtr error;
        if (!pathExistsAndCreateIfNeeded(*manager, path, &error))
            VLFileLogFrom(kCacheManagerClassName, "checkAllPathsAndCreateIfNeeded", VLLogLevelError, VLLogContextSys,
                          "Error creating cache: %@", error);
    }
    pf::ErrorPtr error;
    if (!pathExistsAndCreateIfNeeded(*manager, pathForAutoUploadTemporaryDirectory(), &error))
        VLFileLogFrom(kCacheManagerClassName, "checkAllPathsAndCreateIfNeeded", VLLogLevelError, VLLogContextSys,
                      "Error creating auto-upload temporary directory: %@", error);
}

// ---- Paths

std::string VLCacheManager::cacheRootPath() {
    return pf::stringByAppendingPathComponent(pf::Home::caches(), kVLCacheRootFolderName);
}
std::string VLCacheManager::imageCachePath() {
    return pf::stringByAppendingPathComponent(cacheRootPath(), kVLImageCacheFolderName);
}
std::string VLCacheManager::documentCachePath() {
    return pf::stringByAppendingPathComponent(cacheRootPath(), kVLDocumentCacheFolderName);
}
std::string VLCacheManager::musicCachePath() {
    return pf::stringByAppendingPathComponent(cacheRootPath(), kVLMusicCacheFolderName);
}
// Lies in the temporary directory, outside the cache root, so flushing the caches does not touch
// it.
std::string VLCacheManager::pathForAutoUploadTemporaryDirectory() const {
    return pf::stringByAppendingPathComponent(pf::Home::temporaryDirectory(), kVLAutoUploadFolderName);
}

// The time in the name gives a later download of the same URL a file of its own. The path
// therefore cannot be worked out again from the URL, and the index has to remember it. A clock
// reading of 1234.5678 s contributes 1234567.
std::string VLCacheManager::downloadPathForImageAtUrl(const std::string& url) const {
    auto milliseconds =
        static_cast<unsigned long>(std::floor(pf::Date::now().timeIntervalSinceReferenceDate() * 1000.0));
    return imageCachePath() + pf::format("/%lu%lu-%@", urlHash(url), milliseconds, VLLocalFileNameForURLText(url));
}

std::string VLCacheManager::downloadPathForDocumentAtUrl(const std::string& url) const {
    // The URL's hash keeps two files of one name apart.
    return documentCachePath() + pf::format("/%lu-%@", urlHash(url), VLLocalFileNameForURLText(url));
}

std::string VLCacheManager::downloadPathForMusicAtUrl(const std::string& url) const {
    return musicCachePath() + pf::format("/%lu-%@", urlHash(url), VLLocalFileNameForURLText(url));
}

// ---- Size

void VLCacheManager::setFreeDiskSpaceSource(std::function<std::uint64_t()> source) {
    std::lock_guard lock(mutex_);
    // An empty function restores the real disk reading, so getCacheSizeLimit can call the source
    // without testing it.
    freeDiskSpace_ = source ? std::move(source) : [] { return VLUtils::getFreeDiskSpace(); };
}

// The limit is a quarter of the free space, rounded down, until the cutoff, and the fixed cap from
// there on. Below the cutoff, 1003 free bytes give 25075 / 100 = 250. The source is copied under
// the lock but called outside it, so a slow one does not hold up other users of mutex_.
std::uint64_t VLCacheManager::getCacheSizeLimit() const {
    std::function<std::uint64_t()> source;
    {
        std::lock_guard lock(mutex_);
        source = freeDiskSpace_;
    }
    const std::uint64_t free = source();
    // free x 25 cannot overflow below 2^64 / 25 bytes of free space.
    if (free < kVLCacheSizeLimitFreeProduct / 25) return free * 25 / 100;
    return kVLCacheSizeLimitCap;
}

// This is the total of the records, not a measurement of the folders, so a file deleted without
// its record still counts as used space.
std::uint64_t VLCacheManager::savedCacheURLSizeOnDisc() const {
    return VLLocalContentManager::sharedInstance()->getCacheSizeFromCacheDB();
}

// Exactly at the limit counts as reached. The used size is handed out whatever the answer, and
// usedSize may be null.
bool VLCacheManager::isCacheSizeLimitReached(std::uint64_t* usedSize) const {
    std::uint64_t used = savedCacheURLSizeOnDisc();
    if (usedSize) *usedSize = used;
    return used >= getCacheSizeLimit();
}

// A file whose attributes cannot be read counts as 0 bytes.
std::uint64_t VLCacheManager::sizeForItemAtPath(const std::string& path) {
    auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path);
    return attributes ? (*attributes)[pf::kFileSize].unsignedLongLongValue() : 0;
}

// Removes records in the order the store returns them until the incoming file fits. With limit
// 100, 100 used, 30 incoming and records of 20 each, the first removal leaves 80 + 30 = 110, the
// second 60 + 30 = 90, and the loop stops.
void VLCacheManager::freeUpCacheToFit(const std::string& path) {
    std::uint64_t used = 0;
    // Nothing is evicted while the recorded total is below the limit, even if the incoming file
    // will carry it over; the next call then finds the limit reached.
    if (!isCacheSizeLimitReached(&used)) return;
    auto store = VLLocalContentManager::sharedInstance();
    std::vector<pf::ManagedObjectPtr> records = store->getAllCacheDataFromCacheDBIgnoreDevice(true, true);
    const std::uint64_t incoming = sizeForItemAtPath(path);
    const std::uint64_t limit = getCacheSizeLimit();
    // A file larger than the whole limit would not fit even in an empty cache, so nothing is
    // sacrificed for it.
    if (incoming > limit) return;
    // The limit was read again just above and may have grown with the free space. If it has not
    // changed, this holds only for a file of 0 bytes with the total exactly at the limit.
    if (used + incoming <= limit) return;

    for (const pf::ManagedObjectPtr& record : records) {
        std::optional<std::string> url;
        std::uint64_t size = 0;
        bool isImage = false;
        // The record's fields are read inside the store's context and copied to locals, which the
        // steps below use outside it. A record of neither type keeps size 0: it is removed without
        // lowering the total.
        VLLocalContentManager::performWithCurrentContext([&](const pf::ManagedObjectContextPtr&) {
            if (auto item = std::dynamic_pointer_cast<VLCacheItem>(record)) {
                url = item->itemURL();
                size = item->itemSize();
                isImage = true;
            } else if (auto mapping = std::dynamic_pointer_cast<VLCacheMapping>(record)) {
                url = mapping->itemURL();
                size = mapping->itemSize();
            }
        });
        // An image's file path is known only to the memory index, so the file is found through the
        // record with the same URL. An image with no index entry loses just its store record.
        if (isImage && url) {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(imageIndex_.begin(), imageIndex_.end(), [&](const pf::Dictionary& r) {
                const std::string* u = recordString(r, kVLCacheManagerURLKey);
                return u && *u == *url;
            });
            if (it != imageIndex_.end()) {
                if (const std::string* file = recordString(*it, kVLCacheManagerPathKey))
                    (void)pf::FileManager::defaultManager()->removeItemAtPath(*file);
                imageIndex_.erase(it);
            }
        }
        VLFileLogFrom(kCacheManagerClassName, "freeUpCacheToFit", VLLogLevelDebug, VLLogContextShowC,
                      "Cache size limit reached. Removing item with URL: %@", url.value_or(""));
        store->removeFromCacheDBItem(record);
        // Clamped at 0 because the subtraction is unsigned: a total of 10 less a record of 15
        // would wrap to a huge number and keep the eviction going.
        used = used > size ? used - size : 0;
        if (used + incoming <= limit) break;
    }
}

// ---- Image index

std::optional<std::string> VLCacheManager::pathForCachedImageAtUrl(const std::string& url) {
    // Works on a copy, so the file checks below run without holding mutex_.
    std::vector<pf::Dictionary> snapshot = imageIndex();
    auto manager = pf::FileManager::defaultManager();
    for (const pf::Dictionary& record : snapshot) {
        const std::string* recordURL = recordString(record, kVLCacheManagerURLKey);
        if (!recordURL || *recordURL != url) continue;
        const std::string* path = recordString(record, kVLCacheManagerPathKey);
        if (path && manager->fileExistsAtPath(*path)) return *path;
        std::lock_guard lock(mutex_);
        // The index may have changed since the copy was taken, so the stale record is searched for
        // again by value. The loop then goes on, as another record for the URL may still have its
        // file.
        auto it = std::find(imageIndex_.begin(), imageIndex_.end(), record);
        if (it != imageIndex_.end()) imageIndex_.erase(it);
    }
    return std::nullopt;
}

void VLCacheManager::indexDownloadedImage(const std::string& path, const std::string& url) {
    // If the URL already has a copy on disk, its record stays and the new path is not indexed. The
    // lookup also clears out stale records for this URL before a new one is added.
    if (!pathForCachedImageAtUrl(url)) {
        // Done before the new record is added, so eviction cannot find the new file through the
        // index. The file must already be at this path, because its size is read from there.
        freeUpCacheToFit(path);
        std::lock_guard lock(mutex_);
        imageIndex_.push_back(
            pf::Dictionary{{kVLCacheManagerURLKey, url},
                           {kVLCacheManagerPathKey, path},
                           {kVLCacheManagerDateKey, pf::Date::now().timeIntervalSinceReferenceDate()}});
    }
    // The URLs are gathered under the lock and their store records removed after it is released,
    // so the store is not called with mutex_ held.
    std::vector<std::string> trimmed;
    {
        std::lock_guard lock(mutex_);
        if (imageIndex_.size() <= kVLImageIndexMaxRecords) return;
        // Puts the oldest records first; those with equal dates keep their order, so the one added
        // earlier is trimmed first.
        std::stable_sort(imageIndex_.begin(), imageIndex_.end(), [](const pf::Dictionary& a, const pf::Dictionary& b) {
            return recordDate(a) < recordDate(b);
        });
        // Cannot wrap, because the return above leaves only sizes over the maximum. If the maximum
        // were 100, 103 records would give an excess of 3 and the three oldest would go with their
        // files.
        const std::size_t excess = imageIndex_.size() - kVLImageIndexMaxRecords;
        for (std::size_t i = 0; i < excess; ++i) {
            if (const std::string* file = recordString(imageIndex_[i], kVLCacheManagerPathKey))
                (void)pf::FileManager::defaultManager()->removeItemAtPath(*file);
            if (const std::string* u = recordString(imageIndex_[i], kVLCacheManagerURLKey)) trimmed.push_back(*u);
        }
        imageIndex_.erase(imageIndex_.begin(), imageIndex_.begin() + static_cast<std::ptrdiff_t>(excess));
    }
    // The trimmed files are gone: so are their records, or the recorded
    // total would overstate the cache and evict other entries early.
    auto store = VLLocalContentManager::sharedInstance();
    for (const std::string& u : trimmed) store->removeFromCacheDBItemWithURL(u);
}

std::vector<pf::Dictionary> VLCacheManager::imageIndex() const {
    std::lock_guard lock(mutex_);
    return imageIndex_;
}

// ---- Document index

std::optional<std::string> VLCacheManager::pathForCachedDocumentAtUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    const std::string* path = documentIndex_[url].string();
    if (!path) return std::nullopt;
    if (pf::FileManager::defaultManager()->fileExistsAtPath(*path)) return *path;
    // The file has gone, so the entry is dropped and the next lookup fails without asking the
    // disk.
    documentIndex_.remove(url);
    return std::nullopt;
}

void VLCacheManager::indexDownloadedDocument(const std::optional<std::string>& path,
                                             const std::optional<std::string>& url) {
    // Without a URL there is nothing to file the entry under. A URL without a path makes the index
    // forget that URL.
    if (!url) return;
    std::lock_guard lock(mutex_);
    if (path)
        documentIndex_.set(*url, *path);
    else
        documentIndex_.remove(*url);
}

// ---- Music

std::optional<std::string> VLCacheManager::pathForCachedMusicAtUrl(const std::optional<std::string>& url) {
    if (!url) return std::nullopt;
    auto store = VLLocalContentManager::sharedInstance();
    auto path = store->cacheMappingURLForPath(*url, VLContentMusic);
    if (path && pf::FileManager::defaultManager()->fileExistsAtPath(*path)) return path;
    // Reached both when no mapping was found and when the mapped file is gone; in the second case
    // the dead mapping would otherwise keep counting towards the cache size.
    store->removeFromDBCacheMappingForInitialURL(*url, VLContentMusic);
    return std::nullopt;
}

void VLCacheManager::indexDownloadedMusic(const std::optional<std::string>& url,
                                          const std::optional<std::string>& cacheURL,
                                          const std::function<void()>& completion) {
    if (cacheURL) {
        auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(*cacheURL);
        // A file whose attributes cannot be read is not recorded, so no mapping is saved for a
        // download that left nothing on disk.
        if (attributes) {
            // Room is made before the mapping is saved, so the new mapping is not yet among the
            // records that may be evicted.
            freeUpCacheToFit(*cacheURL);
            VLLocalContentManager::sharedInstance()->saveInDBCacheMappingWithInitialURL(
                url.value_or(""), *cacheURL, (*attributes)[pf::kFileSize].unsignedLongLongValue(), VLContentMusic);
        }
    }
    // Called in every case, also when nothing was recorded, and before this method returns. It
    // therefore does not tell success from failure.
    if (completion) completion();
}

// ---- Flushing

void VLCacheManager::recreateFolder(const std::string& path, const char* deleteMessage, const char* createMessage) {
    auto manager = pf::FileManager::defaultManager();
    pf::ErrorPtr error;
    // A cache never made has nothing to delete.
    if (manager->fileExistsAtPath(path) && !manager->removeItemAtPath(path, &error))
        VLFileLogFrom(kCacheManagerClassName, "clearCache", VLLogLevelDebug, VLLogContextSys, deleteMessage, error);
    // Keeps an error left by the delete from showing up in the message about creation.
    error.reset();
    if (!manager->createDirectoryAtPath(path, false, {}, &error))
        VLFileLogFrom(kCacheManagerClassName, "clearCache", VLLogLevelDebug, VLLogContextSys, createMessage, error);
}

// The store records go with the files, so the recorded total does not count deleted images.
// Entries in imageIndex_ remain, but lookups drop them once they find the files missing.
void VLCacheManager::clearImageCache() {
    recreateFolder(imageCachePath(), "image cache delete failed: %@", "image cache create failed: %@");
    VLLocalContentManager::sharedInstance()->removeAllItemsFromCacheDB();
}

void VLCacheManager::clearDocumentCache() {
    recreateFolder(documentCachePath(), "document cache delete failed: %@", "document cache create failed: %@");
}

// The mappings have to go with the files, since music lookups and the recorded cache size both
// rest on them.
void VLCacheManager::clearMusicCache() {
    recreateFolder(musicCachePath(), "music cache delete failed: %@", "music cache create failed: %@");
    VLLocalContentManager::sharedInstance()->removeAllDBCacheMappings();
}

// Covers the image loader's own memory and disk caches as well, but leaves the memory indexes to
// clearAllIndexes.
void VLCacheManager::clearAllCaches() {
    clearImageCache();
    clearDocumentCache();
    clearMusicCache();
    auto services = localStoreServices();
    services->clearImageLoaderMemoryCache();
    services->clearImageLoaderDiskCache();
}

// Forgets the entries without deleting files; later lookups miss and the images count as not
// cached.
void VLCacheManager::clearImageIndex() {
    std::lock_guard lock(mutex_);
    imageIndex_.clear();
}

void VLCacheManager::clearDocumentIndex() {
    std::lock_guard lock(mutex_);
    documentIndex_ = pf::Dictionary{};
}

void VLCacheManager::clearMusicIndex() {
    VLLocalContentManager::sharedInstance()->removeAllDBCacheMappings();
}

void VLCacheManager::clearAllIndexes() {
    // Posted before anything is cleared and without holding mutex_, so an observer that runs
    // during the post still finds the entries and can query the manager.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCacheClearNotification);
    clearImageIndex();
    clearDocumentIndex();
    clearDurationIndex();
    clearMusicIndex();
}

// Gives up memory only; files and indexes stay. Emptying genericImageResources_ also drops the
// asked-once markers, so a name has to be asked for twice again before its decoded image is kept.
void VLCacheManager::handleMemoryWarning() {
    auto services = localStoreServices();
    services->cancelAllImageItemsAndSuspend(false);
    services->clearImageLoaderMemoryCache();
    genericImageResources_->removeAllObjects();
}

// ---- Named interface images

pf::ImagePtr VLCacheManager::imageWithFilename(const std::optional<std::string>& name) {
    // The first request for a name leaves a marker and returns the plain image. The second finds
    // the marker, returns the plain image again and queues a decode. Later requests get the
    // decoded image once it is stored; until then each of them queues another decode.
    if (!name || name->empty()) return nullptr;
    pf::ObjectPtr held = genericImageResources_->objectForKey(*name);
    if (auto image = std::dynamic_pointer_cast<pf::Image>(held)) return image;
    pf::ImagePtr image = pf::Image::imageNamed(*name);
    if (!held) {
        genericImageResources_->setObject(*name, std::make_shared<AskedOnceMarker>());
    } else if (image) {
        // Asked for again: worth decoding once and keeping.
        std::weak_ptr<pf::Cache> cache = genericImageResources_;
        const std::string key = *name;
        // The job holds the cache weakly, so a decode that ends after the cache is gone stores
        // nothing. A failed decode leaves the marker in place, and the next request tries again.
        namedImageDecodes_->async(pf::DispatchQueue::global(pf::DispatchQueue::Priority::High), [cache, key, image] {
            pf::ImagePtr decoded = decodedImageWithImage(image);
            if (auto resources = cache.lock(); resources && decoded) resources->setObject(key, decoded);
        });
    }
    return image;
}

// Blocks the calling thread until the queued decodes have finished, after which their results are
// in the cache.
void VLCacheManager::waitForNamedImageDecodes() {
    namedImageDecodes_->wait();
}

namespace {

pf::ImagePtr bundleImage(const char* name) {
    return pf::Image::imageNamed(name);
}

}  // namespace

pf::ImagePtr VLCacheManager::selectedIcon() {
    // Loaded on first use and kept for the life of the process; initialising a local static is
    // thread-safe in C++. A null from a failed load would be kept as well. The repeat mode images
    // below work the same way.
    static const pf::ImagePtr image = bundleImage("selmark");
    return image;
}

pf::ImagePtr VLCacheManager::repeatModeOffImage() {
    static const pf::ImagePtr image = bundleImage("media-repeat");
    return image;
}

pf::ImagePtr VLCacheManager::repeatModeAllImage() {
    static const pf::ImagePtr image = bundleImage("media-repeat_h");
    return image;
}

pf::ImagePtr VLCacheManager::repeatModeOneImage() {
    static const pf::ImagePtr image = bundleImage("media-repeat_one_h");
    return image;
}

// The mode is read anew on each call, so the result follows the current setting. A mode other than
// 0, 1 or 2 gives null, which callers must expect.
pf::ImagePtr VLCacheManager::repeatButtonImage() const {
    switch (photoFeedServices()->repeatMode()) {
        case 0:
            return repeatModeOffImage();
        case 1:
            return repeatModeAllImage();
        case 2:
            return repeatModeOneImage();
        default:
            return nullptr;
    }
}

void VLCacheManager::removeAllAutouploadFiles() {
    // Keeps the manager alive until the background job ends. It works only on a manager owned by a
    // shared_ptr, as create() returns; otherwise shared_from_this throws.
    auto self = shared_from_this();
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Background).async([self] {
        self->removeAllAutouploadFilesNow();
    });
}

// Does the work on the calling thread. The folder itself stays, so new temporary files can be put
// there without creating it again.
void VLCacheManager::removeAllAutouploadFilesNow() {
    auto manager = pf::FileManager::defaultManager();
    const std::string folder = pathForAutoUploadTemporaryDirectory();
    pf::ErrorPtr error;
    auto entries = manager->contentsOfDirectoryAtPath(folder, &error);
    if (!entries) {
        VLFileLogFrom(kCacheManagerClassName, "removeAllAutouploadFiles", VLLogLevelDebug, VLLogContextSys,
                      "An error appeared when deleting auto-upload temporary files: %@", error);
        return;
    }
    // Entries are bare names and need the folder put in front. One that cannot be removed is
    // skipped and the rest are still tried.
    for (const std::string& entry : *entries)
        (void)manager->removeItemAtPath(pf::stringByAppendingPathComponent(folder, entry));
}
