#pragma once

// The application's file caches: scaled copies of device photos for the
// viewer, documents fetched for viewing and songs cached for playback, each
// with an index from device URL to cached file, under a size limit that
// evicts the oldest entries first. Also the auto-upload temporary folder,
// the flushes the launch and the settings run, and the playback stores:
// media durations (one run) and video positions (pruned after 30 days).
// Nothing cached here outlives a run except the video positions.
//
// One process-wide instance; callable from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLBaseItem;
namespace pf {
class DispatchQueue;
}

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

class VLCacheManager : public pf::Object, public std::enable_shared_from_this<VLCacheManager> {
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

    std::string className() const override { return "VLCacheManager"; }

private:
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
};
