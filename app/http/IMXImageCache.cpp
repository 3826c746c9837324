/*
 * Stores and finds images by string key, first in a memory cache, then in files under the
 * namespace's folder, then in added folders that are only read. A disk hit through either lookup,
 * direct or queued, is put back into memory. Writes, removals and cleaning go through ioQueue_, so
 * they take effect in the order requested, while the direct lookups read files on the caller's
 * thread. mutex_ guards the limits and the added folders. Instances come from the create
 * functions, because subscribing to application notifications needs an owning shared_ptr.
 */
#include "app/http/IMXImageCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/http/UIImage+ForceDecode.h"
#include "app/http/UIImage+GIF.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UIConstants.h"

namespace fs = std::filesystem;

namespace {

const pf::Data& pngSignature() {
    static const pf::Data signature{137, 80, 78, 71, 13, 10, 26, 10};
    return signature;
}

bool isPNG(const pf::Data& data) {
    // The length is tested first because std::equal would otherwise read past the end of shorter
    // data.
    return data.size() >= 8 && std::equal(pngSignature().begin(), pngSignature().end(), data.begin());
}

// No value means the file couldn't be opened; an empty file gives empty data instead.
std::optional<pf::Data> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return pf::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the block directly when already on the main thread, where a synchronous dispatch to the
// main queue would wait for itself. Both paths return only after the block has run, so callers may
// capture locals by reference.
void onMain(const std::function<void()>& block) {
    if (pf::RunLoop::isMainThread())
        block();
    else
        pf::DispatchQueue::main().sync(block);
}

struct FileEntry {
    std::string path;
    double modified;  // seconds since 1970
    std::uint64_t size;
};

// The folder's files, hidden ones skipped, sub-folders walked.
std::vector<FileEntry> listFiles(const std::string& folder, bool countFolders, std::size_t* entries) {
    std::vector<FileEntry> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (path.filename().string().rfind('.', 0) == 0) {
            // Skipping the entry alone would still walk into a hidden folder and list its
            // contents.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Counted before the folder test, so the count includes sub-folders even when they are not
        // listed.
        if (entries) ++*entries;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) && !countFolders) continue;
        files.push_back({path.string(), static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9,
                         S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size)});
    }
    return files;
}

}  // namespace

IMXImageCache::IMXImageCache(const std::string& ns)
    : memCache_(std::make_shared<pf::Cache>()), ioQueue_(pf::DispatchQueue::create("ImageLoaderCacheIO")) {
    std::string full = "ImageLoaderCache." + ns;
    memCache_->setName(full);
    memCache_->setTotalCostLimit(kIMXImageCacheMemoryBound);
    diskCachePath_ = (fs::path(pf::Home::caches()) / full).string();
}

std::shared_ptr<IMXImageCache> IMXImageCache::createWithNamespace(const std::string& ns) {
    auto cache = std::shared_ptr<IMXImageCache>(new IMXImageCache(ns));
    // Can't move into the constructor: shared_from_this works only once a shared_ptr owns the
    // object.
    cache->subscribe();
    return cache;
}

std::shared_ptr<IMXImageCache> IMXImageCache::create() {
    return createWithNamespace("default");
}

std::shared_ptr<IMXImageCache> IMXImageCache::sharedImageCache() {
    // Never destroyed: background work may still reach it while the process exits.
    static auto* shared = new std::shared_ptr<IMXImageCache>(create());
    return *shared;
}

IMXImageCache::~IMXImageCache() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void IMXImageCache::subscribe() {
    auto center = pf::NotificationCenter::defaultCenter();
    // The handlers capture the cache weakly, so they don't keep it alive themselves, and one that
    // runs after it is gone does nothing.
    std::weak_ptr<IMXImageCache> weak = weak_from_this();
    auto self = shared_from_this();
    center->addObserver(
        self,
        [weak](const pf::Notification&) {
            if (auto c = weak.lock()) c->clearMemory();
        },
        pf::kApplicationDidReceiveMemoryWarningNotification);
    center->addObserver(
        self,
        [weak](const pf::Notification&) {
            if (auto c = weak.lock()) c->cleanDisk();
        },
        pf::kApplicationWillTerminateNotification);
    center->addObserver(
        self,
        [weak](const pf::Notification&) {
            if (auto c = weak.lock()) c->backgroundCleanDisk();
        },
        pf::kApplicationDidEnterBackgroundNotification);
}

void IMXImageCache::addReadOnlyCachePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A path added twice is kept once, at its first place; folders are searched in the order they
    // were added.
    if (std::find(customPaths_.begin(), customPaths_.end(), path) == customPaths_.end()) customPaths_.push_back(path);
}

// Hashing turns a key of whatever length or characters, such as an address with slashes, into a
// fixed name of 32 hex digits that is valid as a file name.
std::string IMXImageCache::cachedFileNameForKey(const std::string& key) {
    pf::Data digest = pf::Digest::md5(key);
    std::string name;
    char hex[3];
    for (auto byte : digest) {
        // The padding keeps two digits per byte: 10 gives "0a". Without it names would vary in
        // length, and different digests could give the same text.
        std::snprintf(hex, sizeof hex, "%02x", byte);
        name += hex;
    }
    return name;
}

std::string IMXImageCache::cachePathForKey(const std::string& key, const std::string& path) const {
    return (fs::path(path) / cachedFileNameForKey(key)).string();
}

std::string IMXImageCache::defaultCachePathForKey(const std::string& key) const {
    return cachePathForKey(key, diskCachePath_);
}

// An image of 100 by 50 at scale 2 costs 10000. A size that isn't positive costs 0, which also
// keeps a negative value out of the unsigned cast.
std::size_t IMXImageCache::costFor(const pf::Image& image) {
    double cost = image.size().height * image.size().width * image.scale();
    return cost > 0 ? static_cast<std::size_t>(cost) : 0;
}

// Memory is updated before returning, the file later on the queue. Given data is written unchanged
// unless recalculateFromImage is set; without data the image is always encoded.
void IMXImageCache::storeImage(const pf::ImagePtr& image, bool recalculateFromImage,
                               const std::optional<pf::Data>& imageData, const std::string& key, bool toDisk) {
    if (!image || key.empty()) return;
    memCache_->setObject(key, image, costFor(*image));
    if (!toDisk) return;
    std::string path = defaultCachePathForKey(key);
    std::string folder = diskCachePath_;
    // Captures copies and not the cache itself, so a queued write still completes if the cache is
    // destroyed first.
    ioQueue_->async([image, recalculateFromImage, imageData, path, folder] {
        std::optional<pf::Data> data = imageData;
        if (recalculateFromImage || !data) {
            // Chooses the format when encoding: PNG if there is no data to go by, if the data is
            // PNG, or if it is too short to tell; JPEG at full quality for the rest.
            if (!data || isPNG(*data) || data->size() < 8)
                data = pf::ImagePNGRepresentation(*image);
            else
                data = pf::ImageJPEGRepresentation(*image, 1.0);
        }
        // A failed encoding leaves a file already stored under this key as it was.
        if (!data) return;
        std::error_code ec;
        // The constructor only computes the path, so the first write has to make the folder.
        fs::create_directories(folder, ec);
        // Written beside and moved into place, so a reader never sees half a file.
        std::string temporary = path + ".part";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) return;
            out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
            if (!out) {
                out.close();
                fs::remove(temporary, ec);
                return;
            }
        }
        // Replaces an earlier file for the key in one step. A ".part" file left by an interrupted
        // write is not hidden, so cleaning ages it out like the others.
        fs::rename(temporary, path, ec);
        if (ec) fs::remove(temporary, ec);
    });
}

pf::ImagePtr IMXImageCache::imageFromMemoryCacheForKey(const std::string& key) {
    if (key.empty()) return nullptr;
    // The cast gives null both for a missing entry and for an object that isn't an image.
    return std::dynamic_pointer_cast<pf::Image>(memCache_->objectForKey(key));
}

// Blocks the caller while it reads and decodes; queryDiskCacheForKey does the same work on the
// queue.
pf::ImagePtr IMXImageCache::imageFromDiskCacheForKey(const std::string& key) {
    if (auto image = imageFromMemoryCacheForKey(key)) return image;
    auto image = diskImageForKey(key);
    if (image) memCache_->setObject(key, image, costFor(*image));
    return image;
}

std::optional<pf::Data> IMXImageCache::diskImageDataBySearchingAllPathsForKey(const std::string& key) const {
    if (auto data = readWholeFile(defaultCachePathForKey(key))) return data;
    std::vector<std::string> paths;
    {
        // The list is copied so that the lock isn't held while files are read.
        std::lock_guard lock(mutex_);
        paths = customPaths_;
    }
    for (const auto& folder : paths)
        if (auto data = readWholeFile(cachePathForKey(key, folder))) return data;
    return std::nullopt;
}

// The first file found settles the result: if its data can't be made into an image, the answer is
// null and no further folder is tried.
pf::ImagePtr IMXImageCache::diskImageForKey(const std::string& key) const {
    auto data = diskImageDataBySearchingAllPathsForKey(key);
    if (!data) return nullptr;
    auto image = imx_imageWithData(*data);
    if (!image) return nullptr;
    return decodedImageWithImage(scaledImageForKey(key, image));
}

pf::ImagePtr IMXImageCache::scaledImageForKey(const std::string& key, const pf::ImagePtr& image) const {
    return IMXScaledImageForKey(key, image);
}

// A null return means there is nothing to cancel: done was empty or has already been called.
std::shared_ptr<pf::Operation> IMXImageCache::queryDiskCacheForKey(const std::string& key, QueryCompletion done) {
    if (!done) return nullptr;
    if (key.empty()) {
        done(nullptr, IMXCacheSourceNone);
        return nullptr;
    }
    if (auto image = imageFromMemoryCacheForKey(key)) {
        done(image, IMXCacheSourceMemory);
        return nullptr;
    }
    auto token = std::make_shared<pf::Operation>();
    auto self = shared_from_this();
    // Holding self keeps the cache alive until the lookup ends.
    ioQueue_->async([self, token, key, done] {
        if (token->isCancelled()) return;
        auto image = self->diskImageForKey(key);
        // Done even if the token was cancelled during the read, so the finished decoding serves
        // the next lookup.
        if (image) self->memCache_->setObject(key, image, costFor(*image));
        onMain([&] {
            // Tested again on the main thread, so a cancel made there before this point reliably
            // prevents the callback.
            if (!token->isCancelled()) done(image, IMXCacheSourceDisk);
        });
    });
    return token;
}

// Waits its turn on the queue, so a store requested just before is already written when the file
// is tested. Only the cache's own folder is looked at, not the added ones.
bool IMXImageCache::diskImageExistsWithKey(const std::string& key) {
    bool exists = false;
    std::string path = defaultCachePathForKey(key);
    ioQueue_->sync([&] {
        std::error_code ec;
        exists = fs::exists(path, ec);
    });
    return exists;
}

// The file removal queues behind earlier stores, so a pending write for the key can't bring it
// back. Copies in the added folders stay and can still be found.
void IMXImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
    if (key.empty()) return;
    memCache_->removeObjectForKey(key);
    if (!fromDisk) return;
    std::string path = defaultCachePathForKey(key);
    ioQueue_->async([path] {
        std::error_code ec;
        fs::remove(path, ec);
    });
}

void IMXImageCache::clearMemory() {
    memCache_->removeAllObjects();
}

// Leaves the memory level alone, so images held there are still served.
void IMXImageCache::clearDisk() {
    std::string folder = diskCachePath_;
    ioQueue_->async([folder] {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder, ec);
    });
}

void IMXImageCache::cleanDisk() {
    auto self = shared_from_this();
    ioQueue_->async([self] { self->cleanDiskNow(); });
}

// Works in two passes: expired files go first, then, if the rest exceed the size limit, the oldest
// by modification time. Reading doesn't update that time here, so age counts from the last write
// and not from the last use. Runs on ioQueue_ through cleanDisk, so it doesn't overlap with
// writes.
void IMXImageCache::cleanDiskNow() {
    long maxAge;
    std::size_t maxSize;
    {
        // Both limits are copied together, so a setter called during the clean affects only the
        // next one.
        std::lock_guard lock(mutex_);
        maxAge = maxCacheAge_;
        maxSize = maxCacheSize_;
    }
    double expiry = pf::Clock::current().date().timeIntervalSince1970() - static_cast<double>(maxAge);
    std::vector<FileEntry> kept;
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto& file : listFiles(diskCachePath_, false, nullptr)) {
        // With an age of 604800 at time 1000000, expiry is 395200, and a file modified exactly
        // then is removed.
        if (file.modified <= expiry) {
            fs::remove(file.path, ec);
            continue;
        }
        total += file.size;
        kept.push_back(std::move(file));
    }
    // A limit of 0 means no size limit, so only age applies.
    if (maxSize == 0 || total <= maxSize) return;
    // Going down to half leaves room, so that the next few stores don't trigger another trim. With
    // a limit of 100 and 120 stored, the oldest files go until less than 50 remains.
    std::uint64_t target = maxSize / 2;
    std::sort(kept.begin(), kept.end(), [](const FileEntry& a, const FileEntry& b) { return a.modified < b.modified; });
    for (const auto& file : kept) {
        // A file that couldn't be removed still takes up space, so it isn't subtracted.
        if (fs::remove(file.path, ec)) {
            total -= file.size;
            if (total < target) break;
        }
    }
}

void IMXImageCache::backgroundCleanDisk() {
    auto application = pf::Application::sharedApplication();
    // Shared because the expiration handler is created before the identifier it needs is returned.
    auto task = std::make_shared<pf::BackgroundTaskIdentifier>(pf::kBackgroundTaskInvalid);
    std::weak_ptr<pf::Application> weakApp = application;
    *task = application->beginBackgroundTaskWithExpirationHandler([weakApp, task] {
        if (auto app = weakApp.lock()) app->endBackgroundTask(*task);
    });
    auto self = shared_from_this();
    pf::DispatchQueue::global().async([self, weakApp, task] {
        self->cleanDisk();
        if (auto app = weakApp.lock()) app->endBackgroundTask(*task);
    });
}

// Walks the folder on the caller's thread and includes hidden files, which
// calculateSizeWithCompletionBlock skips. A missing folder gives 0.
std::uint64_t IMXImageCache::getSize() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(diskCachePath_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

// Counts each entry, sub-folders and hidden ones included.
std::size_t IMXImageCache::getDiskCount() const {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(diskCachePath_, ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

void IMXImageCache::calculateSizeWithCompletionBlock(
    std::function<void(std::size_t fileCount, std::uint64_t totalSize)> block) {
    std::string folder = diskCachePath_;
    ioQueue_->async([folder, block] {
        std::size_t count = 0;
        std::uint64_t total = 0;
        for (const auto& file : listFiles(folder, true, &count)) total += file.size;
        // The count covers sub-folders while the total adds only file sizes. Both locals outlive
        // the block, since onMain waits for it.
        if (block) onMain([&] { block(count, total); });
    });
}

std::size_t IMXImageCache::maxMemoryCost() const {
    std::lock_guard lock(mutex_);
    return maxMemoryCost_;
}

void IMXImageCache::setMaxMemoryCost(std::size_t cost) {
    std::lock_guard lock(mutex_);
    maxMemoryCost_ = cost;
    // Setting 0 brings back the built-in bound, though maxMemoryCost still answers 0. The limit
    // changes under the lock, so the field and the cache agree when two setters race.
    memCache_->setTotalCostLimit(cost > 0 ? cost : kIMXImageCacheMemoryBound);
}

long IMXImageCache::maxCacheAge() const {
    std::lock_guard lock(mutex_);
    return maxCacheAge_;
}

void IMXImageCache::setMaxCacheAge(long seconds) {
    std::lock_guard lock(mutex_);
    maxCacheAge_ = seconds;
}

std::size_t IMXImageCache::maxCacheSize() const {
    std::lock_guard lock(mutex_);
    return maxCacheSize_;
}

void IMXImageCache::setMaxCacheSize(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    maxCacheSize_ = bytes;
}

void IMXImageCache::waitForDiskWork() {
    // The queue is serial, so this empty block runs only after everything queued before it.
    ioQueue_->sync([] {});
}
