#include "platform/media/CachingImageManager.h"

#include <atomic>

namespace pf {

namespace {

std::atomic<bool> answersTwice{false};
std::atomic<long> resets{0};

// The degraded answer comes at a quarter of the size asked for.
constexpr double kDegradedFactor = 0.25;

}  // namespace

long CachingImageManager::requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                                               const ImageRequestOptions& options, ResultHandler handler) {
    if (!options.synchronous && answersTwice && handler) {
        Size degraded{targetSize.width * kDegradedFactor, targetSize.height * kDegradedFactor};
        ImageManager::requestImageForAsset(asset, degraded, contentMode, options,
                                           [handler](const ImagePtr& image, const Dictionary&) {
                                               handler(image, Dictionary{{kImageResultIsDegradedKey, true}});
                                           });
    }
    return ImageManager::requestImageForAsset(asset, targetSize, contentMode, options, std::move(handler));
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    ++resets;
}

void CachingImageManager::setAnswersTwice(bool twice) {
    answersTwice = twice;
}

long CachingImageManager::cacheResets() {
    return resets;
}

void CachingImageManager::reset() {
    answersTwice = false;
    resets = 0;
}

}  // namespace pf
