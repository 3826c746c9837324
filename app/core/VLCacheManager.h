#pragma once

#include <atomic>

// The application's file caches: scaled copies of device photos for the
// viewer, documents fetched for viewing and songs cached for playback, each
// with an index from device URL to cached file, under a size limit that
// evicts the oldest entries first. Also the auto-upload temporary folder,
// the flushes the launch and the settings run, and the playback stores:
// media durations (one run) and video positions (pruned after 30 days).
// Nothing cached here outlives a run except the video positions.
//
// It also serves the photo viewer and slideshow (VLCacheManager+PhotoFeed.cpp):
// the list and current photo, scaled copies of it and its neighbours in the
// direction of travel, announced by notifications on the "Image delivery"
// queue; and a cache of named interface images, decoded from their second
// request on.
//
// One process-wide instance; callable from any thread, except the feed,
// which is used on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/netmanager/VLNetManagerImageDownloadDelegate.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

class VLBaseItem;
namespace pf {
class Cache;
class DispatchGroup;
class DispatchQueue;
}  // namespace pf

// The photo feed's notifications (object: the cache manager) and their keys.
inline constexpr char kVLCacheManagerImageReadyNotification[] =
    "com.halvorn.cacheman.kVLCacheManagerImageReadyNotification";
inline constexpr char kVLCacheManagerImageFailedNotification[] =
    "com.halvorn.cacheman.kVLCacheManagerImageFailedNotification";
inline constexpr char kVLCacheManagerImageItemKey[] = "com.halvorn.cacheman.kVLCacheManagerImageItemKey";
inline constexpr char kVLCacheManagerImageScaledImagePathKey[] =
    "com.halvorn.cacheman.kVLCacheManagerImageScaledImagePathKey";
inline constexpr char kVLCacheManagerImageIsFromCacheKey[] = "com.halvorn.cacheman.kVLCacheManagerImageIsFromCacheKey";
/// The item's address, read where the item lives: the notification comes on another queue.
inline constexpr char kVLCacheManagerImageItemURLKey[] = "com.halvorn.cacheman.kVLCacheManagerImageItemURLKey";

/// The feed downloads photos below this size in bytes (45 MiB) ...
inline constexpr unsigned long long kVLMaxImageDownloadingSize = 47185920;
/// ... and 40 MiB on the first-generation tablet (device type 18).
inline constexpr unsigned long long kVLMaxImageDownloadingSizeFirstTablet = 41943040;
inline constexpr long kVLFirstGenerationTabletDeviceType = 18;
/// Local photo files are scaled into this square.
inline constexpr double kVLMaxSupportedImageSide = 1200;
/// Downloaded photos are kept as JPEG of this quality.
inline constexpr double kVLScaledPhotoJPEGQuality = 0.8;
/// The current photo and this many neighbours are wished for.
inline constexpr long kVLPhotoWishListLength = 2;
/// The trend of moves stays within -2 ... +2.
inline constexpr long kVLSlideshowTrendLimit = 2;

// Keys of an image record.
inline constexpr char kVLCacheManagerURLKey[] = "com.halvorn.cacheman.kVLCacheManagerURLKey";
inline constexpr char kVLCacheManagerPathKey[] = "com.halvorn.cacheman.kVLCacheManagerPathKey";
inline constexpr char kVLCacheManagerDateKey[] = "com.halvorn.cacheman.kVLCacheManagerDateKey";

// Folders and files of the cache root.
inline constexpr char kVLCacheRootFolderName[] = "Pelloran";
inline constexpr char kVLImageCacheFolderName[] = "Images";
inline constexpr char kVLDocumentCacheFolderName[] = "Documents";
inline constexpr char kVLMusicCacheFolderName[] = "Music";
inline constexpr char kVLAutoUploadFolderName[] = "Autoupload";
inline constexpr char kVLDurationIndexFileName[] = "duration-index.plist";
inline constexpr char kVLVideoProgressFileName[] = "videoProgressCache.plist";

/// The image index keeps at most this many records.
inline constexpr std::size_t kVLImageIndexMaxRecords = 50;
/// The cache never grows past this many bytes (500 MiB) ...
inline constexpr std::uint64_t kVLCacheSizeLimitCap = 524288000;
/// ... nor past a quarter of the free space (free x 25 / 100 below this product).
inline constexpr std::uint64_t kVLCacheSizeLimitFreeProduct = 52428800000;
/// Video positions older than this (30 days, seconds) are pruned.
inline constexpr double kVLVideoProgressMaxAge = 2592000;

class VLCacheManager : public pf::Observable,
                       public VLNetManagerImageDownloadDelegate,
                       public std::enable_shared_from_this<VLCacheManager> {
public:
    static std::shared_ptr<VLCacheManager> sharedInstance();
    /// A manager over the current home, not shared: what `sharedInstance` makes.
    static std::shared_ptr<VLCacheManager> create();
    /// Replaces (or, with null, forgets) the shared manager; tests give each test its own.
    static void setSharedInstance(std::shared_ptr<VLCacheManager> manager);

    VLCacheManager();

    // ---- Paths
    static std::string cacheRootPath();
    static std::string imageCachePath();
    static std::string documentCachePath();
    static std::string musicCachePath();
    std::string pathForAutoUploadTemporaryDirectory() const;
    /// A fresh path in the image cache: URL hash, milliseconds and name.
    std::string downloadPathForImageAtUrl(const std::string& url) const;
    /// The document cache's path for a URL (its hash and name: two documents
    /// of one name in different folders get different paths).
    std::string downloadPathForDocumentAtUrl(const std::string& url) const;
    std::string downloadPathForMusicAtUrl(const std::string& url) const;

    // ---- Size
    /// min(free / 4, 500 MiB) of the documents volume, in bytes.
    std::uint64_t getCacheSizeLimit() const;
    /// What the cache database records as cached.
    std::uint64_t savedCacheURLSizeOnDisc() const;
    /// Whether the used size is at or above the limit; the used size through `usedSize`.
    bool isCacheSizeLimitReached(std::uint64_t* usedSize) const;
    static std::uint64_t sizeForItemAtPath(const std::string& path);
    /// Where the free space comes from (the documents volume by default).
    void setFreeDiskSpaceSource(std::function<std::uint64_t()> source);

    // ---- Image index
    std::optional<std::string> pathForCachedImageAtUrl(const std::string& url);
    void indexDownloadedImage(const std::string& path, const std::string& url);
    /// A snapshot of the image records.
    std::vector<pf::Dictionary> imageIndex() const;

    // ---- Document index
    std::optional<std::string> pathForCachedDocumentAtUrl(const std::string& url);
    void indexDownloadedDocument(const std::optional<std::string>& path, const std::optional<std::string>& url);

    // ---- Music
    std::optional<std::string> pathForCachedMusicAtUrl(const std::optional<std::string>& url);
    void indexDownloadedMusic(const std::optional<std::string>& url, const std::optional<std::string>& cacheURL,
                              const std::function<void()>& completion);

    // ---- Flushing
    void clearImageCache();
    void clearDocumentCache();
    void clearMusicCache();
    void clearAllCaches();
    void clearImageIndex();
    void clearDocumentIndex();
    void clearMusicIndex();
    /// Posts kVLCacheClearNotification first, then empties every index.
    void clearAllIndexes();
    void handleMemoryWarning();
    /// Empties the auto-upload folder later, on a background queue.
    void removeAllAutouploadFiles();
    /// The same, now, on the calling thread.
    void removeAllAutouploadFilesNow();

    // ---- Durations (VLCacheManager+PlaybackStores.cpp)
    void cacheDuration(double seconds, const std::string& url);
    double fetchDurationForUrl(const std::optional<std::string>& url) const;
    void syncDurationIndex();
    void persistCachedInformation();
    void clearDurationIndex();
    static std::string durationIndexPath();

    // ---- Video positions
    std::string getPathForProgressDataFile() const;
    void saveProgress(double seconds, const VLBaseItem* item);
    double checkForProgressForVideoItem(const VLBaseItem* item);
    void removeProgressForVideoItem(const VLBaseItem* item);
    void removeVideoProgressForOutdatedItems();

    // ---- Named interface images
    /// The image set's image of that name (none for none or an unknown name);
    /// from the second request on the name's decoded copy is kept and given.
    pf::ImagePtr imageWithFilename(const std::optional<std::string>& name);
    /// Bundle images loaded once for the process: "selmark" and the repeat modes.
    static pf::ImagePtr selectedIcon();
    static pf::ImagePtr repeatModeOffImage();
    static pf::ImagePtr repeatModeOneImage();
    static pf::ImagePtr repeatModeAllImage();
    /// By the application delegate's repeat mode: 0 off, 1 all, 2 one, else none.
    pf::ImagePtr repeatButtonImage() const;
    /// Blocks until the decodes started by `imageWithFilename` have stored their images.
    void waitForNamedImageDecodes();

    // ---- Photo feed (VLCacheManager+PhotoFeed.cpp); main thread
    void initImageCacheWithDataSource(const pf::Array& dataSource, const std::shared_ptr<VLBaseItem>& currentItem,
                                      bool shuffleItems, bool isSlideshow);
    void terminateImageCaching();
    /// The photo after or before the item in the list in use (wrapping only
    /// with the loop on); none when that neighbour is no photo.
    std::shared_ptr<VLBaseItem> nextImageItemFrom(const std::shared_ptr<VLBaseItem>& item) const;
    std::shared_ptr<VLBaseItem> prevImageItemFrom(const std::shared_ptr<VLBaseItem>& item) const;
    std::shared_ptr<VLBaseItem> nextImageItem() const;
    std::shared_ptr<VLBaseItem> prevImageItem() const;
    std::shared_ptr<VLBaseItem> moveToNextImageItem();
    std::shared_ptr<VLBaseItem> moveToPreviousImageItem();
    void startFetchForLocalItems();
    void setPhotoShuffleEnabled(bool enabled);
    bool photoShuffleEnabled() const { return photoShuffleEnabled_; }
    void setPhotoSlideshowLoop(bool loop) { photoSlideshowLoop_ = loop; }
    bool photoSlideshowLoop() const { return photoSlideshowLoop_; }
    std::shared_ptr<VLBaseItem> currentItem() const { return currentItem_; }
    const pf::Array& photosDataSource() const { return photosDataSource_; }
    const std::optional<pf::Array>& photoDataSourceShuffled() const { return photoDataSourceShuffled_; }
    long slideshowTrend() const { return slideshowTrend_; }
    /// The current item and its neighbours the feed wants, by the trend.
    pf::Array cacheListWithLength(long length) const;
    void imageDownloadFinished(const pf::Dictionary& result) override;
    unsigned long long maxImageDownloadingSize() const;
    static pf::Size maxSupportedImageSize();
    static long long maxSupportedTotalImageSize();
    /// Blocks until the "Image indexer" and "Image delivery" queues ran what they hold.
    void waitForPhotoQueues();

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLCacheManager"; }

private:
    const pf::Array& listInUse() const;
    void resolveWishList();
    void indexLocalItem(const std::shared_ptr<VLBaseItem>& item, const std::string& url);
    void imageDownloadFinishedResultOK(const pf::Dictionary& result, bool resultOK);
    void requestDownload(const std::shared_ptr<VLBaseItem>& item);
    void postImageReady(const std::shared_ptr<VLBaseItem>& item, const std::string& url, const std::string& path,
                        bool fromCache);
    void postImageFailed(const std::shared_ptr<VLBaseItem>& item);
    void showLargeImagePreviewAlert();

    void checkAllPathsAndCreateIfNeeded();
    void loadDurationIndex();
    /// Evicts the oldest records until a file of this size fits under the limit.
    void freeUpCacheToFit(const std::string& path);
    void recreateFolder(const std::string& path, const char* deleteMessage, const char* createMessage);

    mutable std::recursive_mutex mutex_;
    std::vector<pf::Dictionary> imageIndex_;
    pf::Dictionary documentIndex_;
    pf::Dictionary durationIndex_;
    std::function<std::uint64_t()> freeDiskSpace_;

    std::shared_ptr<pf::Cache> genericImageResources_;
    std::shared_ptr<pf::DispatchGroup> namedImageDecodes_;
    std::shared_ptr<pf::DispatchQueue> photoIndexerQueue_;
    std::shared_ptr<pf::DispatchQueue> photoDeliveryQueue_;

    // The feed's state (main thread).
    pf::Array photosDataSource_;
    std::optional<pf::Array> photoDataSourceShuffled_;
    std::shared_ptr<VLBaseItem> currentItem_;
    bool photoShuffleEnabled_ = false;
    bool photoSlideshowLoop_ = false;
    std::atomic<bool> firstImageLoading_{false};
    long slideshowTrend_ = 0;
};
