#pragma once

// The photo library's caching image manager: the image manager's answers,
// plus a cache that can be emptied. As the platform's, a request may answer
// twice when a test says so: first a degraded image (marked in the info
// under kImageResultIsDegradedKey), then the final one.

#include <cstddef>
#include <memory>

#include "platform/media/ImageManager.h"

namespace pf {

inline constexpr char kImageResultIsDegradedKey[] = "PHImageResultIsDegradedKey";

class CachingImageManager : public ImageManager {
public:
    static std::shared_ptr<CachingImageManager> create() { return std::make_shared<CachingImageManager>(); }

    long requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                              const ImageRequestOptions& options, ResultHandler handler);
    void stopCachingImagesForAllAssets();

    // ---- Test controls
    /// Asynchronous requests answer a degraded image before the final one.
    static void setAnswersTwice(bool twice);
    /// Asynchronous requests wait until a test answers them (each request's
    /// answers keep their own order), newest first or oldest first.
    static void setHoldsAnswers(bool hold);
    static std::size_t heldRequests();
    static void answerHeldRequests(bool newestFirst);
    /// How many times a manager's cache was emptied.
    static long cacheResets();
    /// Single answers, no resets counted.
    static void reset();
};

using CachingImageManagerPtr = std::shared_ptr<CachingImageManager>;

}  // namespace pf
