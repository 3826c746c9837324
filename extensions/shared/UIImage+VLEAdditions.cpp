/*
 * Makes thumbnails for photos and videos, answering null when none can be had. Photos pass checks
 * ordered from cheap to costly: file attributes, then header, then image source. Videos go through
 * a frame generator whose asynchronous answer is turned into a blocking one.
 */
#include "extensions/shared/UIImage+VLEAdditions.h"

#include <cmath>
#include <future>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/URLAsset.h"
#include "platform/ui/ImageSource.h"

namespace vle {

pf::ImagePtr createThumbnailForImageAtPath(const std::string& path, double size) {
    const std::optional<pf::Dictionary> attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(path);
    const pf::Value* fileSize = attributes ? attributes->find(pf::kFileSize) : nullptr;
    // A file whose size cannot be read is refused like one that is too large. The limit itself
    // passes: 104857600 bytes is accepted, 104857601 is not.
    if (!fileSize || fileSize->unsignedLongLongValue() > static_cast<unsigned long long>(kThumbnailMaximumFileSize))
        return nullptr;
    // Kind and pixel size from the header alone, before anything is decoded.
    const std::optional<pf::ImageFileHeader> header = pf::ImageSource::headerOfFile(path);
    if (!header || header->type == pf::ImageFileType::BMP || header->type == pf::ImageFileType::GIF) return nullptr;
    if (header->properties.pixelWidth > kThumbnailMaximumPixelSide ||
        header->properties.pixelHeight > kThumbnailMaximumPixelSide)
        return nullptr;
    const auto source = pf::ImageSource::createWithPath(path);
    if (!source || source->count() == 0) return nullptr;
    return source->createThumbnailAtIndex(0, size, /*withTransform=*/true, /*fromImageAlways=*/false);
}

pf::ImagePtr createThumbnailForVideoAtPath(const std::string& path, double size) {
    const auto asset = pf::URLAsset::create(pf::URL::fileURLWithPath(path));
    if (!asset->hasVideoTrack()) return nullptr;
    const double duration = asset->duration().seconds();
    // A duration that is not finite takes the frame at 0. Otherwise 9 s gives 4.5, which `llround`
    // takes away from zero to 5.
    const std::int64_t middle = std::isfinite(duration) ? std::llround(duration / 2) : 0;
    const auto generator = pf::AssetImageGenerator::create(asset);
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize({size, size});
    // The callback refers to this local, which holds because `get` below keeps the function from
    // returning until the value is set. A promise accepts one value only, so a single time is
    // requested.
    std::promise<pf::ImagePtr> frame;
    std::future<pf::ImagePtr> answer = frame.get_future();
    generator->generateCGImagesAsynchronouslyForTimes(
        {pf::MediaTime::make(middle, 1)}, [&frame](pf::MediaTime, const pf::ImagePtr& image, pf::MediaTime,
                                                   pf::AssetImageGeneratorResult result, const pf::ErrorPtr&) {
            frame.set_value(result == pf::AssetImageGeneratorResult::Succeeded ? image : nullptr);
        });
    return answer.get();
}

}  // namespace vle
