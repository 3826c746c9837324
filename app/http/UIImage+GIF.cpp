#include "app/http/UIImage+GIF.h"

#include "platform/ui/GIFFrames.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"

bool imx_isGIF(const pf::Data& data) {
    return !data.empty() && data[0] == 0x47;
}

double frameDurationAtIndex(const std::optional<double>& unclampedDelayTime, const std::optional<double>& delayTime) {
    double duration = static_cast<double>(0.1f);
    if (unclampedDelayTime)
        duration = *unclampedDelayTime;
    else if (delayTime)
        duration = *delayTime;
    if (duration < static_cast<double>(0.011f)) duration = static_cast<double>(0.1f);
    return duration;
}

pf::ImagePtr imx_animatedGIFWithData(const pf::Data& data) {
    if (data.empty()) return nullptr;
    auto frames = pf::GIFFramesWithData(data);
    if (frames.size() <= 1) {
        auto source = pf::ImageSource::createWithData(data);
        if (!source || source->count() == 0) return nullptr;
        auto image = source->createImageAtIndex(0);
        return image && image->bitmap() ? image : nullptr;
    }
    std::vector<pf::ImagePtr> images;
    double total = 0;
    for (const auto& frame : frames) {
        total += frameDurationAtIndex(frame.unclampedDelayTime, frame.delayTime);
        if (auto image = pf::Image::imageWithBitmap(frame.bitmap, pf::Screen::mainScreen()->scale()))
            images.push_back(image);
    }
    if (total == 0) total = 0.1 * static_cast<double>(frames.size());
    return pf::Image::animatedImageWithImages(std::move(images), total);
}

pf::ImagePtr imx_imageWithData(const pf::Data& data) {
    if (imx_isGIF(data)) return imx_animatedGIFWithData(data);
    auto source = pf::ImageSource::createWithData(data);
    if (!source || source->count() == 0) return nullptr;
    auto image = source->createImageAtIndex(0);
    // Decoding failures (a cut-off body, a bad checksum) show as an image without pixels.
    if (!image || !image->bitmap()) return nullptr;
    return image;
}

pf::ImagePtr IMXScaledImageForKey(const std::string& key, const pf::ImagePtr& image) {
    if (!image) return nullptr;
    if (!image->images().empty()) {
        std::vector<pf::ImagePtr> frames;
        for (const auto& frame : image->images()) frames.push_back(IMXScaledImageForKey(key, frame));
        return pf::Image::animatedImageWithImages(std::move(frames), image->duration());
    }
    double scale = 1.0;
    if (key.size() >= 8 && key.substr(key.size() - 8, 5).find("@2x.") != std::string::npos) scale = 2.0;
    auto bitmap = image->bitmap();
    if (!bitmap) return image;
    return pf::Image::imageWithBitmap(bitmap, scale, image->imageOrientation());
}
