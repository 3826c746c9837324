#include "platform/media/ImageManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/URLAsset.h"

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

long ImageManager::requestImageDataForAsset(const std::shared_ptr<PhotoAsset>& photo,
                                            const ImageRequestOptions& options, DataHandler handler) {
    ++requests;
    const long number = ++lastRequest;
    const bool network = options.networkAccessAllowed;
    auto answer = [photo, network, handler = std::move(handler)] {
        if (!handler) return;
        const AssetPtr asset = photo ? photo->asset() : nullptr;
        if (!asset || asset->type() == kAssetTypeVideo) {
            handler(std::nullopt, std::string(), 0, Dictionary());
            return;
        }
        if (asset->isCloudOnly() && !network) {
            handler(std::nullopt, std::string(), 0, Dictionary{{kImageResultIsInCloudKey, true}});
            return;
        }
        auto representation = asset->defaultRepresentation();
        std::string name = representation && representation->filename() ? *representation->filename()
                                                                         : "IMG_" + photo->localIdentifier() + ".JPG";
        // A photo made in memory has no file of its own: the library's folder names one.
        const std::string path = asset->filePath().value_or("/var/mobile/Media/DCIM/100APPLE/" + name);
        handler(bytesOf(*asset), std::string("public.jpeg"), 0, Dictionary{{kImageFileURLKey, URL::fileURLWithPath(path)}});
    };
    if (options.synchronous) {
        answer();
    } else {
        DispatchQueue::main().async(std::move(answer));
    }
    return number;
}

long ImageManager::requestAVAssetForVideo(const std::shared_ptr<PhotoAsset>& photo, const VideoRequestOptions& options,
                                          VideoHandler handler) {
    ++requests;
    const long number = ++lastRequest;
    const bool network = options.networkAccessAllowed;
    DispatchQueue::global(DispatchQueue::Priority::Default).async([photo, network, handler = std::move(handler)] {
        if (!handler) return;
        const AssetPtr asset = photo ? photo->asset() : nullptr;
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

void ImageManager::reset() {
    answersLater = false;
    requests = 0;
}

}  // namespace pf
