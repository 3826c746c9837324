#pragma once

// Images of photo-library assets at a requested size. A synchronous request
// is answered before it returns; an asynchronous one too, unless a test
// makes the manager answer later (on the main queue), as the platform does
// when it must first make the image. Safe from any thread.

#include <functional>
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"

namespace pf {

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

class PhotoAsset;
class URLAsset;

class ImageManager : public Object {
public:
    /// The image (none when the asset has none to give) and its facts.
    using ResultHandler = std::function<void(const ImagePtr& image, const Dictionary& info)>;

    static std::shared_ptr<ImageManager> defaultManager();

    /// The asset's image scaled, never enlarged, to fit inside (aspect fit)
    /// or cover (aspect fill) `targetSize` pixels; with resize mode None, at
    /// its own size. A photo's bytes are decoded; an asset whose bytes are
    /// no image gives its aspect-ratio thumbnail. Returns the request's number.
    long requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                              const ImageRequestOptions& options, ResultHandler handler);

    /// The photo's bytes, with its file's URL under kImageFileURLKey. Videos
    /// and assets only in the cloud give no data and no file. Answered before
    /// it returns when synchronous, else later on the main queue.
    using DataHandler = std::function<void(const std::optional<Data>& data, const std::string& dataUTI,
                                           long orientation, const Dictionary& info)>;
    long requestImageDataForAsset(const std::shared_ptr<PhotoAsset>& asset, const ImageRequestOptions& options,
                                  DataHandler handler);
    /// A video's file as a URL asset; none for a photo, an asset only in the
    /// cloud or one whose file is gone. Answered on a background queue.
    using VideoHandler = std::function<void(const std::shared_ptr<URLAsset>& asset, const Dictionary& info)>;
    long requestAVAssetForVideo(const std::shared_ptr<PhotoAsset>& asset, const VideoRequestOptions& options,
                                VideoHandler handler);

    // ---- Test controls
    /// Asynchronous requests are answered later on the main queue (true) or before they return.
    static void setAnswersLater(bool later);
    static long imageRequests();
    /// Answers before returning; no requests counted.
    static void reset();
};

using ImageManagerPtr = std::shared_ptr<ImageManager>;

}  // namespace pf
