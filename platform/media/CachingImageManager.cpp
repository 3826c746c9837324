/*
 * Answers image requests through the base ImageManager, adding a switchable degraded first answer
 * and a queue that holds asynchronous requests until answerHeldRequests() runs them. The switches,
 * the queue and the reset counter are shared by all instances, so a test sets them once for the
 * whole process. Synchronous requests bypass both switches and go straight to the base class.
 */
#include "platform/media/CachingImageManager.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace pf {

namespace {

std::atomic<bool> answersTwice{false};
std::atomic<long> resets{0};
std::atomic<bool> holdsAnswers{false};
std::mutex heldMutex;
std::deque<std::function<void()>> held;

// The degraded answer comes at a quarter of the size asked for.
constexpr double kDegradedFactor = 0.25;

}  // namespace

long CachingImageManager::requestImageForAsset(const AssetPtr& asset, Size targetSize, ImageContentMode contentMode,
                                               const ImageRequestOptions& options, ResultHandler handler) {
    if (!options.synchronous && holdsAnswers) {
        ImageRequestOptions now = options;
        // Made synchronous so that the answer arrives inside answerHeldRequests(), in the order in
        // which it runs the queue.
        now.synchronous = true;
        // The answers need nothing of this manager: the default one gives them.
        auto self = ImageManager::defaultManager();
        std::lock_guard lock(heldMutex);
        held.push_back([self, asset, targetSize, contentMode, now, handler = std::move(handler)]() mutable {
            // Read when the request is answered, so the switch's value at that moment decides. The
            // handler is checked because the wrapper below would throw on calling an empty one.
            if (answersTwice && handler) {
                Size degraded{targetSize.width * kDegradedFactor, targetSize.height * kDegradedFactor};
                self->ImageManager::requestImageForAsset(asset, degraded, contentMode, now,
                                                         [handler](const ImagePtr& image, const Dictionary&) {
                                                             handler(image, Dictionary{{kImageResultIsDegradedKey, true}});
                                                         });
            }
            self->ImageManager::requestImageForAsset(asset, targetSize, contentMode, now, std::move(handler));
        });
        return 0;
    }
    if (!options.synchronous && answersTwice && handler) {
        // A request for 400 by 300 first asks for 100 by 75. The final request goes second, and
        // its number is the one returned.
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

void CachingImageManager::setHoldsAnswers(bool hold) {
    holdsAnswers = hold;
}

std::size_t CachingImageManager::heldRequests() {
    std::lock_guard lock(heldMutex);
    return held.size();
}

void CachingImageManager::answerHeldRequests(bool newestFirst) {
    std::deque<std::function<void()>> answers;
    {
        std::lock_guard lock(heldMutex);
        // Taken out under the lock and run without it, so a handler may make a new request. One
        // that is held again lands in the emptied queue and waits for the next call.
        answers.swap(held);
    }
    if (newestFirst) {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it) (*it)();
    } else {
        for (auto& answer : answers) answer();
    }
}

void CachingImageManager::reset() {
    holdsAnswers = false;
    {
        std::lock_guard lock(heldMutex);
        held.clear();
    }
    answersTwice = false;
    resets = 0;
}

}  // namespace pf
