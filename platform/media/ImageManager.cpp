/*
 * Serves photo-library images, photo bytes and video assets, with switches that let a test choose
 * when and how often an asynchronous image request is answered. A base request takes a number,
 * packs its work into a closure, and then runs it, holds it or sends it to a dispatch queue. The
 * caching manager sits on top: starting to cache an asset only adds an empty entry, which a final
 * image made later for that asset, size and mode fills. Switches and counters are process-wide,
 * while entries and log belong to one manager under its own mutex.
 */
#include "platform/media/ImageManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/URLAsset.h"

namespace pf {

namespace {

std::atomic<bool> answersLater{false};
std::atomic<bool> answersTwice{false};
std::atomic<bool> holdsAnswers{false};
// Kept apart from lastRequest because reset() sets this one back to zero while lastRequest runs
// on, so request numbers stay distinct across resets.
std::atomic<long> requests{0};
std::atomic<long> lastRequest{0};
std::atomic<long> cacheResetCount{0};
std::mutex heldMutex;
std::deque<std::function<void()>> held;

Data bytesOf(const Asset& asset) {
    auto representation = asset.defaultRepresentation();
    if (!representation || representation->size() <= 0) return {};
    Data bytes(static_cast<std::size_t>(representation->size()));
    ErrorPtr error;
    // getBytes() gives the number of bytes read; cutting the buffer to it keeps zero filling out
    // of the image data after a short read.
    bytes.resize(representation->getBytes(bytes.data(), 0, bytes.size(), &error));
    return bytes;
}

ImagePtr imageOf(const Asset& asset, Size target, ImageContentMode mode, ImageRequestResizeMode resize) {
    auto source = ImageSource::createWithData(bytesOf(asset));
    auto properties = source && source->count() > 0 ? source->propertiesAtIndex(0) : std::nullopt;
    // Bytes that do not decode fall back to the thumbnail, and so does a size of zero, which would
    // otherwise reach the divisions below.
    if (!properties || properties->pixelWidth <= 0 || properties->pixelHeight <= 0) return asset.aspectRatioThumbnail();
    const double width = static_cast<double>(properties->pixelWidth);
    const double height = static_cast<double>(properties->pixelHeight);
    double factor = 1;
    if (resize != ImageRequestResizeMode::None && target.width > 0 && target.height > 0) {
        const double across = target.width / width, down = target.height / height;
        // One factor serves both sides, so proportions hold. A 4000 by 3000 picture with target
        // 200 by 200 gives 0.05 across and 0.0667 down: fit takes the smaller, for a long side of
        // 200, and fill the larger, for 267. The cap of 1 prevents enlarging.
        factor = std::min(1.0, mode == ImageContentMode::AspectFill ? std::max(across, down) : std::min(across, down));
    }
    return source->createThumbnailAtIndex(0, std::max(1.0, std::round(std::max(width, height) * factor)));
}

}  // namespace

std::shared_ptr<ImageManager> ImageManager::defaultManager() {
    static const auto shared = std::make_shared<ImageManager>();
    return shared;
}

long ImageManager::requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                                        const ImageRequestOptions& options, ResultHandler handler) {
    ++requests;
    const long number = ++lastRequest;
    const bool twice = answersTwice && !options.synchronous;
    auto answer = [asset, targetSize, contentMode, twice, resize = options.resizeMode, handler = std::move(handler)] {
        // The quick size is kept to at least one pixel a side, because imageOf() does no scaling
        // for a side of zero: 200 by 100 gives 50 by 25, and 0 by 0 gives 1 by 1.
        if (twice && handler) {
            // A quick look first, as the platform gives while it makes the real one.
            const Size quarter{std::max(1.0, targetSize.width / 4), std::max(1.0, targetSize.height / 4)};
            Dictionary degraded;
            degraded.set(kImageResultIsDegradedKey, true);
            handler(asset ? imageOf(*asset, quarter, contentMode, resize) : nullptr, degraded);
        }
        ImagePtr image = asset ? imageOf(*asset, targetSize, contentMode, resize) : nullptr;
        if (handler) handler(image, Dictionary());
    };
    // Holding wins over answering later, and a synchronous request ignores both. A direct answer
    // runs the handler on the calling thread before the number is returned.
    if (!options.synchronous && holdsAnswers) {
        std::lock_guard lock(heldMutex);
        held.push_back(std::move(answer));
    } else if (options.synchronous || !answersLater) {
        answer();
    } else {
        DispatchQueue::main().async(std::move(answer));
    }
    return number;
}

// Turning this off does not release requests already held; they wait for answerHeldRequests() or
// are dropped by reset().
void ImageManager::setHoldsAnswers(bool hold) {
    holdsAnswers = hold;
}

std::size_t ImageManager::heldRequests() {
    std::lock_guard lock(heldMutex);
    return held.size();
}

void ImageManager::answerHeldRequests(bool newestFirst) {
    std::deque<std::function<void()>> answers;
    {
        std::lock_guard lock(heldMutex);
        answers.swap(held);
    }
    if (newestFirst) {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it) (*it)();
    } else {
        for (auto& answer : answers) answer();
    }
}

long ImageManager::requestImageDataForAsset(const AssetPtr& asset, const ImageRequestOptions& options,
                                            DataHandler handler) {
    ++requests;
    const long number = ++lastRequest;
    const bool network = options.networkAccessAllowed;
    auto answer = [asset, network, handler = std::move(handler)] {
        if (!handler) return;
        if (!asset || asset->type() == kAssetTypeVideo) {
            handler(std::nullopt, std::string(), 0, Dictionary());
            return;
        }
        // The key in the info lets the caller tell this refusal from a missing asset and ask again
        // with network access allowed.
        if (asset->isCloudOnly() && !network) {
            handler(std::nullopt, std::string(), 0, Dictionary{{kImageResultIsInCloudKey, true}});
            return;
        }
        auto representation = asset->defaultRepresentation();
        const std::string identifier = asset->localIdentifier();
        // Without a file name, the identifier up to its first slash serves: "AB12/L0/001" gives
        // "IMG_AB12.JPG", and one with no slash is used whole.
        std::string name = representation && representation->filename()
                               ? *representation->filename()
                               : "IMG_" + identifier.substr(0, identifier.find('/')) + ".JPG";
        // A photo made in memory has no file of its own: the library's folder names one.
        const std::string path = asset->filePath().value_or("/var/mobile/Media/DCIM/100APPLE/" + name);
        handler(bytesOf(*asset), std::string("public.jpeg"), 0,
                Dictionary{{kImageFileURLKey, URL::fileURLWithPath(path)}});
    };
    if (options.synchronous) {
        answer();
    } else {
        DispatchQueue::main().async(std::move(answer));
    }
    return number;
}

long ImageManager::requestAVAssetForVideo(const AssetPtr& asset, const VideoRequestOptions& options,
                                          VideoHandler handler) {
    ++requests;
    const long number = ++lastRequest;
    const bool network = options.networkAccessAllowed;
    // The handler runs on the background queue, so a caller that needs the main queue must move
    // there itself. The file is looked for when the block runs, not when the request is made.
    DispatchQueue::global(DispatchQueue::Priority::Default).async([asset, network, handler = std::move(handler)] {
        if (!handler) return;
        const std::optional<std::string> path = asset ? asset->filePath() : std::nullopt;
        if (!asset || asset->type() != kAssetTypeVideo || (asset->isCloudOnly() && !network) || !path ||
            !FileManager::defaultManager()->fileExistsAtPath(*path)) {
            handler(nullptr, Dictionary());
            return;
        }
        handler(URLAsset::create(URL::fileURLWithPath(*path)), Dictionary());
    });
    return number;
}

void ImageManager::setAnswersLater(bool later) {
    answersLater = later;
}

long ImageManager::imageRequests() {
    return requests;
}

void ImageManager::setAnswersTwice(bool twice) {
    answersTwice = twice;
}

void ImageManager::reset() {
    answersLater = false;
    answersTwice = false;
    holdsAnswers = false;
    {
        std::lock_guard lock(heldMutex);
        held.clear();
    }
    requests = 0;
}

// ---- Caching

CachingImageManager::Entry* CachingImageManager::findLocked(const Asset* asset, Size targetSize,
                                                            ImageContentMode contentMode) {
    // The caller must hold mutex_, and the pointer is good only until the lock is released or
    // entries_ changes. Assets match by object identity, so two objects for the same photo are
    // cached apart.
    for (Entry& e : entries_)
        if (e.asset.get() == asset && e.targetSize == targetSize && e.contentMode == contentMode) return &e;
    return nullptr;
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<AssetPtr>& assets, Size targetSize,
                                                      ImageContentMode contentMode, const ImageRequestOptions*) {
    std::lock_guard lock(mutex_);
    log_.push_back({ImageCachingCall::Kind::Start, assets, targetSize, contentMode});
    // An asset already cached at this size and mode keeps its entry and image. Starts are not
    // counted, so one stop ends two starts.
    for (const AssetPtr& asset : assets)
        if (asset && !findLocked(asset.get(), targetSize, contentMode))
            entries_.push_back({asset, targetSize, contentMode, nullptr});
}

void CachingImageManager::stopCachingImagesForAssets(const std::vector<AssetPtr>& assets, Size targetSize,
                                                     ImageContentMode contentMode, const ImageRequestOptions*) {
    std::lock_guard lock(mutex_);
    log_.push_back({ImageCachingCall::Kind::Stop, assets, targetSize, contentMode});
    std::erase_if(entries_, [&](const Entry& e) {
        return e.targetSize == targetSize && e.contentMode == contentMode &&
               std::find(assets.begin(), assets.end(), e.asset) != assets.end();
    });
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    ++cacheResetCount;
    std::lock_guard lock(mutex_);
    log_.push_back({ImageCachingCall::Kind::StopAll, {}, {}, ImageContentMode::AspectFill});
    // A request still under way delivers its image to its handler, but finds no entry to store it
    // in unless caching has started again.
    entries_.clear();
}

long CachingImageManager::requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                                               const ImageRequestOptions& options, ResultHandler handler) {
    ImagePtr cached;
    bool caching = false;
    {
        std::lock_guard lock(mutex_);
        if (Entry* e = asset ? findLocked(asset.get(), targetSize, contentMode) : nullptr) {
            caching = true;
            cached = e->image;
        }
    }
    if (!caching) return ImageManager::requestImageForAsset(asset, targetSize, contentMode, options, handler);
    // Holds the manager alive until the answer comes. The manager must be owned by a shared_ptr,
    // as create() makes it; otherwise shared_from_this() throws.
    auto self = shared_from_this();
    // Kept only while the asset is still being cached when the image is made.
    auto keep = [self, asset, targetSize, contentMode, handler = std::move(handler)](const ImagePtr& image,
                                                                                     const Dictionary& info) {
        // A degraded image is passed on but not stored, or later requests would get the small one
        // as final. The handler runs after the lock ends, so it may call this manager again.
        if (image && !info.contains(kImageResultIsDegradedKey)) {
            std::lock_guard lock(self->mutex_);
            if (Entry* e = self->findLocked(asset.get(), targetSize, contentMode)) e->image = image;
        }
        if (handler) handler(image, info);
    };
    if (cached) {
        // A cached answer does not reach the base method, which does the counting, so it is
        // counted and numbered here.
        ++requests;
        const long number = ++lastRequest;
        if (options.synchronous || !answersLater) {
            keep(cached, Dictionary());
        } else {
            DispatchQueue::main().async([keep = std::move(keep), cached] { keep(cached, Dictionary()); });
        }
        return number;
    }
    return ImageManager::requestImageForAsset(asset, targetSize, contentMode, options, std::move(keep));
}

long CachingImageManager::cacheResets() {
    return cacheResetCount;
}

void CachingImageManager::reset() {
    ImageManager::reset();
    // Each manager's entries, images and log stay as they are; only process-wide state is cleared.
    cacheResetCount = 0;
}

std::vector<ImageCachingCall> CachingImageManager::cachingLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void CachingImageManager::clearCachingLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::size_t CachingImageManager::cachingCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t CachingImageManager::cachedImageCount() const {
    std::lock_guard lock(mutex_);
    // Entries still waiting for their first final image are left out, so this can be smaller than
    // cachingCount().
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.image != nullptr; }));
}

}  // namespace pf
