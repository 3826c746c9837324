#pragma once

// Images of photo-library assets at a requested size. A synchronous request
// is answered before it returns; an asynchronous one too, unless a test
// makes the manager answer later (on the main queue), as the platform does
// when it must first make the image. Safe from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"

namespace pf {

/// In an answer's info: this image is the quick, smaller one; the final one follows.
inline constexpr char kImageResultIsDegradedKey[] = "PHImageResultIsDegradedKey";

enum class ImageRequestResizeMode : long { None = 0, Fast = 1, Exact = 2 };

enum class ImageRequestDeliveryMode : long { Opportunistic = 0, HighQualityFormat = 1, FastFormat = 2 };

struct ImageRequestOptions {
    bool synchronous = false;
    ImageRequestResizeMode resizeMode = ImageRequestResizeMode::Fast;
    ImageRequestDeliveryMode deliveryMode = ImageRequestDeliveryMode::Opportunistic;
    /// Off: an asset held only in the cloud gives nothing.
    bool networkAccessAllowed = false;
};

enum class VideoRequestOptionsVersion : long { Current = 0, Original = 1 };

struct VideoRequestOptions {
    VideoRequestOptionsVersion version = VideoRequestOptionsVersion::Current;
    bool networkAccessAllowed = false;
};

/// The info key of the file an image's data comes from (a file URL).
inline constexpr char kImageFileURLKey[] = "PHImageFileURLKey";
/// The info key telling that the asset is only in the cloud.
inline constexpr char kImageResultIsInCloudKey[] = "PHImageResultIsInCloudKey";

class URLAsset;

class ImageManager : public Object {
public:
    /// The image (none when the asset has none to give) and its facts.
    using ResultHandler = std::function<void(const ImagePtr& image, const Dictionary& info)>;

    virtual ~ImageManager() = default;
    static std::shared_ptr<ImageManager> defaultManager();

    /// The asset's image scaled, never enlarged, to fit inside (aspect fit)
    /// or cover (aspect fill) `targetSize` pixels; with resize mode None, at
    /// its own size. A photo's bytes are decoded; an asset whose bytes are
    /// no image gives its aspect-ratio thumbnail. Returns the request's number.
    virtual long requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                                      const ImageRequestOptions& options, ResultHandler handler);

    /// The photo's bytes, with its file's URL under kImageFileURLKey. Videos
    /// and assets only in the cloud give no data and no file. Answered before
    /// it returns when synchronous, else later on the main queue.
    using DataHandler = std::function<void(const std::optional<Data>& data, const std::string& dataUTI,
                                           long orientation, const Dictionary& info)>;
    long requestImageDataForAsset(const AssetPtr& asset, const ImageRequestOptions& options, DataHandler handler);
    /// A video's file as a URL asset; none for a photo, an asset only in the
    /// cloud or one whose file is gone. Answered on a background queue.
    using VideoHandler = std::function<void(const std::shared_ptr<URLAsset>& asset, const Dictionary& info)>;
    long requestAVAssetForVideo(const AssetPtr& asset, const VideoRequestOptions& options, VideoHandler handler);

    // ---- Test controls
    /// Asynchronous requests are answered later on the main queue (true) or before they return.
    static void setAnswersLater(bool later);
    /// Asynchronous requests are answered twice: first with a smaller image
    /// (info "PHImageResultIsDegradedKey" true), then with the final one.
    static void setAnswersTwice(bool twice);
    /// Asynchronous requests wait until a test answers them (each request's
    /// answers keep their own order), newest or oldest request first.
    static void setHoldsAnswers(bool hold);
    static std::size_t heldRequests();
    static void answerHeldRequests(bool newestFirst);
    static long imageRequests();
    /// Answers before returning, once; nothing held; no requests counted.
    static void reset();
};

using ImageManagerPtr = std::shared_ptr<ImageManager>;

/// One call of a caching image manager, as its log keeps it.
struct ImageCachingCall {
    enum class Kind { Start, Stop, StopAll };
    Kind kind;
    std::vector<AssetPtr> assets;
    Size targetSize;
    ImageContentMode contentMode = ImageContentMode::AspectFill;
};

/// An image manager that keeps the images of the assets it is told to cache
/// (per target size and content mode): a request for one of them makes the
/// image once and then answers from the cache.
class CachingImageManager : public ImageManager, public std::enable_shared_from_this<CachingImageManager> {
public:
    static std::shared_ptr<CachingImageManager> create() { return std::make_shared<CachingImageManager>(); }

    void startCachingImagesForAssets(const std::vector<AssetPtr>& assets, Size targetSize, ImageContentMode contentMode,
                                     const ImageRequestOptions* options);
    void stopCachingImagesForAssets(const std::vector<AssetPtr>& assets, Size targetSize, ImageContentMode contentMode,
                                    const ImageRequestOptions* options);
    void stopCachingImagesForAllAssets();

    long requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                              const ImageRequestOptions& options, ResultHandler handler) override;

    // ---- Test controls
    /// Every start and stop so far, in order.
    std::vector<ImageCachingCall> cachingLog() const;
    void clearCachingLog();
    /// How many times any caching manager's cache was emptied.
    static long cacheResets();
    /// The image manager's test controls and the count of emptied caches.
    static void reset();
    /// How many assets are being cached now, and how many images are held.
    std::size_t cachingCount() const;
    std::size_t cachedImageCount() const;

private:
    struct Entry {
        AssetPtr asset;
        Size targetSize;
        ImageContentMode contentMode;
        ImagePtr image;
    };
    Entry* findLocked(const Asset* asset, Size targetSize, ImageContentMode contentMode);

    mutable std::mutex mutex_;
    std::vector<ImageCachingCall> log_;
    std::vector<Entry> entries_;
};

using CachingImageManagerPtr = std::shared_ptr<CachingImageManager>;

}  // namespace pf
