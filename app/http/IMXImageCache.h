#pragma once

// Two levels of images: decoded ones in memory, limited by a cost, and the
// encoded files in a caches folder named after the namespace, one file per
// key named by the key's MD5, cleaned by age and optionally by total size.
// Disk work runs on one serial queue, in the order asked. With no cost limit
// set, the memory level still holds no more than `kIMXImageCacheMemoryBound`:
// nothing else would ever let its images go.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Cache.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

enum class IMXImageCacheType : long { None = 0, Disk = 1, Memory = 2 };
using IMXCacheSource = IMXImageCacheType;
inline constexpr IMXCacheSource IMXCacheSourceNone = IMXImageCacheType::None;
inline constexpr IMXCacheSource IMXCacheSourceDisk = IMXImageCacheType::Disk;
inline constexpr IMXCacheSource IMXCacheSourceMemory = IMXImageCacheType::Memory;

/// The memory level's cost limit while none is set (a cost is height x width
/// x scale: some 256 MiB of 32-bit pixels at scale 1, five 12-megapixel
/// photos), least recently used images leaving first.
inline constexpr std::size_t kIMXImageCacheMemoryBound = std::size_t{64} << 20;

class IMXImageCache : public pf::Object, public std::enable_shared_from_this<IMXImageCache> {
public:
    using QueryCompletion = std::function<void(const pf::ImagePtr&, IMXCacheSource)>;

    static std::shared_ptr<IMXImageCache> sharedImageCache();
    static std::shared_ptr<IMXImageCache> create();
    static std::shared_ptr<IMXImageCache> createWithNamespace(const std::string& ns);
    ~IMXImageCache() override;

    void addReadOnlyCachePath(const std::string& path);
    static std::string cachedFileNameForKey(const std::string& key);
    std::string cachePathForKey(const std::string& key, const std::string& path) const;
    std::string defaultCachePathForKey(const std::string& key) const;
    const std::string& diskCachePath() const { return diskCachePath_; }

    void storeImage(const pf::ImagePtr& image, bool recalculateFromImage, const std::optional<pf::Data>& imageData,
                    const std::string& key, bool toDisk);
    void storeImage(const pf::ImagePtr& image, const std::string& key) {
        storeImage(image, true, std::nullopt, key, true);
    }
    void storeImage(const pf::ImagePtr& image, const std::string& key, bool toDisk) {
        storeImage(image, true, std::nullopt, key, toDisk);
    }

    pf::ImagePtr imageFromMemoryCacheForKey(const std::string& key);
    pf::ImagePtr imageFromDiskCacheForKey(const std::string& key);
    std::optional<pf::Data> diskImageDataBySearchingAllPathsForKey(const std::string& key) const;
    pf::ImagePtr diskImageForKey(const std::string& key) const;
    pf::ImagePtr scaledImageForKey(const std::string& key, const pf::ImagePtr& image) const;
    /// A memory hit calls back at once with Memory and returns none; else the
    /// disk lookup runs on the I/O queue and calls back on the main thread
    /// (with Disk, image or not) unless the returned token was cancelled.
    std::shared_ptr<pf::Operation> queryDiskCacheForKey(const std::string& key, QueryCompletion done);
    bool diskImageExistsWithKey(const std::string& key);

    void removeImageForKey(const std::string& key) { removeImageForKey(key, true); }
    void removeImageForKey(const std::string& key, bool fromDisk);
    void clearMemory();
    void clearDisk();
    void cleanDisk();
    void backgroundCleanDisk();
    std::uint64_t getSize() const;
    std::size_t getDiskCount() const;
    void calculateSizeWithCompletionBlock(std::function<void(std::size_t fileCount, std::uint64_t totalSize)> block);

    /// The cost limit set, 0 (the bound above) unless set.
    std::size_t maxMemoryCost() const;
    void setMaxMemoryCost(std::size_t cost);
    long maxCacheAge() const;
    void setMaxCacheAge(long seconds);
    std::size_t maxCacheSize() const;
    void setMaxCacheSize(std::size_t bytes);

    /// Waits until the disk work asked so far is done.
    void waitForDiskWork();

private:
    explicit IMXImageCache(const std::string& ns);
    void subscribe();
    void cleanDiskNow();
    static std::size_t costFor(const pf::Image& image);

    mutable std::mutex mutex_;
    std::shared_ptr<pf::Cache> memCache_;
    std::string diskCachePath_;
    std::vector<std::string> customPaths_;
    std::shared_ptr<pf::DispatchQueue> ioQueue_;
    std::size_t maxMemoryCost_ = 0;
    long maxCacheAge_ = 604800;
    std::size_t maxCacheSize_ = 0;
};
