#include "platform/media/ImageManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"

namespace pf {

namespace {

std::atomic<bool> answersLater{false};
std::atomic<long> requests{0};
std::atomic<long> lastRequest{0};

Data bytesOf(const Asset& asset) {
    auto representation = asset.defaultRepresentation();
    if (!representation || representation->size() <= 0) return {};
    Data bytes(static_cast<std::size_t>(representation->size()));
    ErrorPtr error;
    bytes.resize(representation->getBytes(bytes.data(), 0, bytes.size(), &error));
    return bytes;
}

ImagePtr imageOf(const Asset& asset, Size target, ImageContentMode mode, ImageRequestResizeMode resize) {
    auto source = ImageSource::createWithData(bytesOf(asset));
    auto properties = source && source->count() > 0 ? source->propertiesAtIndex(0) : std::nullopt;
    if (!properties || properties->pixelWidth <= 0 || properties->pixelHeight <= 0)
        return asset.aspectRatioThumbnail();
    const double width = static_cast<double>(properties->pixelWidth);
    const double height = static_cast<double>(properties->pixelHeight);
    double factor = 1;
    if (resize != ImageRequestResizeMode::None && target.width > 0 && target.height > 0) {
        const double across = target.width / width, down = target.height / height;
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
    auto answer = [asset, targetSize, contentMode, resize = options.resizeMode, handler = std::move(handler)] {
        ImagePtr image = asset ? imageOf(*asset, targetSize, contentMode, resize) : nullptr;
        if (handler) handler(image, Dictionary());
    };
    if (options.synchronous || !answersLater) {
        answer();
    } else {
        DispatchQueue::main().async(std::move(answer));
    }
    return number;
}

void ImageManager::setAnswersLater(bool later) {
    answersLater = later;
}

long ImageManager::imageRequests() {
    return requests;
}

void ImageManager::reset() {
    answersLater = false;
    requests = 0;
}

}  // namespace pf
