#pragma once

// The local content store: the files downloaded from a storage device to the
// phone, the files other apps hand over, the log file and downloaded
// firmware images, under "Local Content" in the caches directory (one folder
// per kind, each with a folder of unfinished downloads). Per kind it keeps an
// index from device URL to local path (a property list under
// Library/index, written atomically after every change), hands out unique
// names for new downloads, and remembers the thumbnail URL of each local file.
// The same class lists local folders as items, takes in files from other
// apps and carries the cache database's records.
//
// One process-wide instance; every operation runs on the caller's thread
// under the instance's lock (which the same thread may take again).

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/core/internal/VLLocalContentIndex.h"
#include "platform/foundation/Cache.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class VLBaseItem;
class VLFolderItem;
class VLCacheItem;
class VLCacheMapping;
namespace pf {
class URL;
}

class VLLocalContentManager : public pf::Object, public std::enable_shared_from_this<VLLocalContentManager> {
public:
    /// The process's store, made on first use.
    static std::shared_ptr<VLLocalContentManager> sharedInstance();
    /// A store over the current home, not shared: what `sharedInstance`
    /// makes (folders, indexes and thumbnail map loaded).
    static std::shared_ptr<VLLocalContentManager> create();
    /// Replaces (or, with null, forgets) the shared store; tests give each test its own.
    static void setSharedInstance(std::shared_ptr<VLLocalContentManager> manager);

    VLLocalContentManager();

    // ---- Paths (computed on every call)
    static std::string basePath();
    static std::string moviePath();
    static std::string musicPath();
    static std::string picturePath();
    static std::string documentPath();
    static std::string otherPath();
    static std::string tempMoviePath();
    static std::string tempMusicPath();
    static std::string tempPicturePath();
    static std::string tempDocumentPath();
    static std::string tempOtherPath();
    static std::string indexPath();
    static std::string movieIndexPath();
    static std::string musicIndexPath();
    static std::string pictureIndexPath();
    static std::string documentIndexPath();
    static std::string otherIndexPath();
    static std::string localThumbnailsIndexPath();
    /// Makes the folders, parents first; a failure is logged and the next tried.
    void checkAllPathsAndCreateIfNeeded();

    // ---- Downloads
    /// The destination of a new download, reserved until indexed; none when
    /// the URL is already indexed with its file present (no second download),
    /// for none, or for a code other than 0-4 and 23.
    std::optional<std::string> downloadPathForUrl(const std::optional<std::string>& url, unsigned long contentType);
    /// Where the unfinished file of a destination is kept.
    std::optional<std::string> tempDownloadPathForUrl(const std::optional<std::string>& url, unsigned long contentType);
    /// Records a finished download when its file is there, and in every case
    /// releases the reservation.
    void indexDownloadedUrl(const std::optional<std::string>& url, unsigned long contentType,
                            const std::optional<std::string>& localPath);
    bool isUniqueMoviePath(const std::string& path);
    bool isUniqueMusicPath(const std::string& path);
    bool isUniquePicturePath(const std::string& path);
    bool isUniqueDocumentPath(const std::string& path);
    bool isUniqueOtherPath(const std::string& path);
    /// Some component of the path is one of the folders of unfinished downloads.
    static bool isURLATemporaryFile(const std::string& path);

    // ---- Lookups
    /// The local copy of the item a dictionary describes (by name and size), or none.
    std::optional<std::string> pathOfItemWithDictionaryRepresentation(const pf::Dictionary& dictionary,
                                                                      unsigned long contentType);
    std::optional<std::string> pathOfItem(VLBaseItem& item, unsigned long contentType);
    /// The indexed local path of a URL (none when not indexed).
    std::optional<std::string> indexedPathForUrl(const std::string& url, unsigned long contentType);

    // ---- Thumbnails
    void mapThumbnailUrl(const std::optional<std::string>& thumbnailUrl, const std::optional<std::string>& path);
    std::optional<std::string> thumbnailUrlForLocalItemAtPath(const std::optional<std::string>& path);

    // ---- Removal
    void deleteLocalItemWithPath(const std::optional<std::string>& path);
    void deleteLocalitem(const VLBaseItem& item);
    /// Removes every index entry whose path is this one, then writes all five indexes.
    void unregisterPath(const std::optional<std::string>& path);
    /// Removes downloaded firmware images; false when `Other` cannot be listed.
    bool removeAllFirmwareFiles();

    // ---- Persistence (atomic writes; a failure is ignored)
    void syncMovieIndex();
    void syncMusicIndex();
    void syncPictureIndex();
    void syncDocumentIndex();
    void syncOtherIndex();
    void syncLocalThumbnailUrls();
    /// The thumbnail map and all five indexes.
    void persistInformation();

    // ---- Files received from other apps (VLLocalContentManager+ReceivedFiles.cpp)
    /// Moves the file into its kind's folder later, on a background queue,
    /// under a free name; with `show` the application then shows that folder.
    void moveToLocalContentFileFromURL(const std::shared_ptr<pf::URL>& url, bool show);
    /// Moves every file waiting in Documents/Inbox, and returns when done.
    void moveItemsFromDocumentsInboxToLocalContent();
    /// The local content folder for a file's kind (by its extension).
    static std::optional<std::string> getLocalPathForSpecificItemPath(const std::optional<std::string>& path);
    /// Moves one received file now; the path it got, or none (logged).
    std::optional<std::string> moveReceivedFileFromURL(const pf::URL& url);

    // ---- Listings (VLLocalContentManager+Listings.cpp); main thread only
    std::vector<std::shared_ptr<VLBaseItem>> fetchLocalContentInFolder(const std::optional<std::string>& folder,
                                                                       long orderMode, long criteria);
    std::vector<std::shared_ptr<VLBaseItem>> getLocalTemporaryContentInFolder(const std::string& folder);
    std::shared_ptr<VLBaseItem> getLocalFileWithElement(const std::string& element, const std::string& path,
                                                        unsigned long contentType);
    std::vector<std::shared_ptr<VLBaseItem>> fetchContentOfSandBoxedFolder(const std::optional<std::string>& folder);
    static std::vector<std::shared_ptr<VLBaseItem>> orderFiles(std::vector<std::shared_ptr<VLBaseItem>> files,
                                                               long orderMode, long criteria);
    static std::vector<std::shared_ptr<VLBaseItem>> orderFolders(std::vector<std::shared_ptr<VLBaseItem>> folders,
                                                                 long orderMode, long criteria);

    // ---- Cache database (VLLocalContentManager+CacheDB.cpp)
    void saveInCacheDBItem(VLBaseItem& item, const std::string& cacheURL, unsigned long itemType,
                           const std::optional<pf::Date>& itemCreationDate);
    /// What a cache record keeps of its item, read on the item's own queue.
    struct CacheDBItemFacts {
        std::optional<std::string> url, title;
        unsigned long long size = 0;
    };
    static CacheDBItemFacts cacheDBFactsOf(const VLBaseItem& item);
    void saveInCacheDBItem(const CacheDBItemFacts& item, const std::string& cacheURL, unsigned long itemType,
                           const std::optional<pf::Date>& itemCreationDate);
    void removeFromCacheDBItemWithURL(const std::string& url);
    void removeAllItemsFromCacheDB();
    std::optional<std::vector<pf::ManagedObjectPtr>> getAllCacheURLsFromCacheDBForType(unsigned long itemType,
                                                                                       bool ordered);
    std::optional<std::vector<pf::ManagedObjectPtr>> getAllCacheURLsFromCacheDBIgnoreDevice(bool ignoreDevice,
                                                                                            bool ordered);
    /// Image records and mappings in eviction order: undated first, then oldest first.
    std::vector<pf::ManagedObjectPtr> getAllCacheDataFromCacheDBIgnoreDevice(bool ignoreDevice, bool ordered);
    unsigned long long getCacheSizeFromCacheDB();
    std::optional<std::string> cacheMappingURLForPath(const std::string& url, unsigned long itemType);
    void saveInDBCacheMappingWithInitialURL(const std::string& url, const std::string& cacheURL,
                                            unsigned long long itemSize, unsigned long itemType);
    void removeFromDBCacheMappingForInitialURL(const std::string& url, unsigned long itemType);
    void removeAllDBCacheMappings();
    std::optional<std::vector<pf::ManagedObjectPtr>> allDBCacheMappings();
    unsigned long long allDBCacheMappingsSizeSum();
    /// Deletes the records of the object's kind that describe the same cached file.
    void removeFromCacheDBItem(const pf::ManagedObjectPtr& record);
    /// The main context on the main thread, the threaded context elsewhere.
    static pf::ManagedObjectContextPtr currentManagedObjectContext();
    /// Runs `work` with the calling thread's context, inside that context's
    /// queue off the main thread; nothing without a context.
    static void performWithCurrentContext(const std::function<void(const pf::ManagedObjectContextPtr&)>& work);

    std::string className() const override { return "VLLocalContentManager"; }

private:
    struct Kind;
    /// The five kinds with folders of their own, in the order indexes load and unregister.
    static const std::array<Kind, 5>& kinds();
    static const Kind* kindForCode(unsigned long contentType);
    VLLocalContentIndex& indexOf(const Kind& kind);
    void syncIndex(const Kind& kind);
    bool isUniquePath(const Kind& kind, const std::string& path);
    bool isFreeCandidate(const Kind& kind, const std::string& path);
    void load();

    std::recursive_mutex mutex_;
    VLLocalContentIndex movieIndex_;
    VLLocalContentIndex musicIndex_;
    VLLocalContentIndex pictureIndex_;
    VLLocalContentIndex documentIndex_;
    VLLocalContentIndex otherIndex_;
    std::unordered_set<std::string> reservedPaths_;
    std::shared_ptr<pf::Cache> localItemsThumbnailUrl_;
    pf::Dictionary localItemsThumbUrlStorageData_;
};
