#pragma once

// Images for the extensions' list cells: a default image by the item's kind
// at once, and for photos and videos that are files on the phone a real
// thumbnail, made one at a time on a serial queue and kept in memory and on
// disk. The key is the item's url alone: a second size gets the first one's
// thumbnail.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEBaseItem.h"
#include "platform/foundation/Cache.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/ui/Image.h"

class VLEThumbnailManager : public std::enable_shared_from_this<VLEThumbnailManager> {
public:
    using Completion = std::function<void(const pf::ImagePtr& image)>;

    /// The process's manager, made once; its disk cache is the user's caches
    /// folder followed by the memory cache's name.
    static std::shared_ptr<VLEThumbnailManager> sharedManager();
    /// A manager whose disk cache is the folder given.
    static std::shared_ptr<VLEThumbnailManager> create(std::string diskCachePath);
    ~VLEThumbnailManager();
    VLEThumbnailManager(const VLEThumbnailManager&) = delete;
    VLEThumbnailManager& operator=(const VLEThumbnailManager&) = delete;

    /// The image a cell shows before (or instead of) a thumbnail; none for a
    /// parent entry, another item or an unknown file type.
    static pf::ImagePtr defaultThumbnailForItem(const VLEBaseItem* item);

    /// Waits: the cached thumbnail (memory, then disk), else for a photo or
    /// video file a new one (none when it cannot be made), else the default image.
    pf::ImagePtr thumbnailForItem(const std::shared_ptr<VLEBaseItem>& item, double size);
    /// At once: the thumbnail in memory (the block is not called), else the
    /// default image; the block then gets the waiting form's image on the
    /// processing queue, when there is one.
    pf::ImagePtr thumbnailForItem(const std::shared_ptr<VLEBaseItem>& item, double size, Completion block);

    /// Into memory now, onto disk on the I/O queue (PNG with alpha, JPEG without).
    void storeImage(const pf::ImagePtr& image, const std::optional<std::string>& key);
    /// Memory, else the disk file (then kept in memory); a file that does not decode is a miss.
    pf::ImagePtr cachedImageForForKey(const std::optional<std::string>& key);
    /// Also on the platform's memory warning.
    void cleanupMemoryCache();
    /// Removes every visible file under the disk cache, on the calling thread; errors are ignored.
    void cleanupDiskCache();

    /// Pixels: width × height × scale².
    static std::size_t costsForImage(const pf::Image& image);
    /// The MD5 of the key's UTF-8 bytes in lower-case hex (of "" without a key).
    static std::string cacheNameForKey(const std::optional<std::string>& key);

    const std::string& diskCachePath() const { return diskCachePath_; }
    const std::shared_ptr<pf::DispatchQueue>& imageProcessingQueue() const { return imageProcessingQueue_; }
    const std::shared_ptr<pf::DispatchQueue>& ioProcessingQueue() const { return ioProcessingQueue_; }
    pf::Cache& imageCache() { return imageCache_; }

private:
    VLEThumbnailManager(const std::string& bundleIdentifier, std::string diskCachePath);
    static std::string bundleIdentifier();
    pf::ImagePtr makeThumbnail(const VLEBaseItem& item, double size);
    void watchMemoryWarnings();

    pf::Cache imageCache_;
    std::shared_ptr<pf::DispatchQueue> imageProcessingQueue_;
    std::shared_ptr<pf::DispatchQueue> ioProcessingQueue_;
    std::string diskCachePath_;
    std::shared_ptr<pf::FileManager> fileManager_;
    std::shared_ptr<pf::NotificationToken> memoryWarning_;
};
