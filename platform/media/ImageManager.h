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

struct ImageRequestOptions {
    bool synchronous = false;
    ImageRequestResizeMode resizeMode = ImageRequestResizeMode::Fast;
};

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

    // ---- Test controls
    /// Asynchronous requests are answered later on the main queue (true) or before they return.
    static void setAnswersLater(bool later);
    static long imageRequests();
    /// Answers before returning; no requests counted.
    static void reset();
};

using ImageManagerPtr = std::shared_ptr<ImageManager>;

}  // namespace pf
