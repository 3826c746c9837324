/*
 * Decodes image bytes, loads GIFs from the bundle, and resizes or rescales the results. Bytes
 * whose first byte marks them as GIF take the animated path, which falls back to the ordinary
 * image source when there are not several frames; other bytes go to that source directly. An
 * animated image is rebuilt from its list of frames plus one total duration, so separate frame
 * delays do not survive decoding.
 */
#include "app/http/UIImage+GIF.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/foundation/Bundle.h"
#include "platform/ui/GIFFrames.h"
#include "platform/ui/GraphicsContext.h"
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
    // With one frame or none, the ordinary decoder gets a try, and an image without pixels counts
    // as a failure.
    if (frames.size() <= 1) {
        auto source = pf::ImageSource::createWithData(data);
        if (!source || source->count() == 0) return nullptr;
        auto image = source->createImageAtIndex(0);
        return image && image->bitmap() ? image : nullptr;
    }
    std::vector<pf::ImagePtr> images;
    double total = 0;
    for (const auto& frame : frames) {
        // The delay is added before the image is made, so a frame that yields no image still
        // lengthens the total. Delays of 0.05 and 0.01 sum to about 0.15.
        total += frameDurationAtIndex(frame.unclampedDelayTime, frame.delayTime);
        if (auto image = pf::Image::imageWithBitmap(frame.bitmap, pf::Screen::mainScreen()->scale()))
            images.push_back(image);
    }
    if (total == 0) total = 0.1 * static_cast<double>(frames.size());
    return pf::Image::animatedImageWithImages(std::move(images), total);
}

namespace {

std::optional<pf::Data> bundleData(const std::string& name, const std::string& type) {
    auto path = pf::Bundle::mainBundle()->pathForResource(name, type);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    pf::Data data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty file counts as a missing one, which lets the caller go on to its next choice.
    if (data.empty()) return std::nullopt;
    return data;
}

}  // namespace

pf::ImagePtr imx_animatedGIFNamed(const std::string& name) {
    auto screen = pf::Screen::mainScreen();
    if (screen && screen->scale() > 1) {
        // Finding the file settles the choice: if its bytes do not decode, the result is null and
        // the plain name is not tried.
        if (auto retina = bundleData(name + "@2x", "gif")) return imx_animatedGIFWithData(*retina);
    }
    if (auto data = bundleData(name, "gif")) return imx_animatedGIFWithData(*data);
    return pf::Image::imageNamed(name);
}

pf::ImagePtr imx_animatedImageByScalingAndCroppingToSize(const pf::ImagePtr& image, pf::Size size) {
    if (!image) return nullptr;
    if (image->size() == size || (size.width == 0 && size.height == 0)) return image;
    const pf::Size own = image->size();
    const double widthFactor = size.width / own.width, heightFactor = size.height / own.height;
    // The larger factor makes the drawing cover the target on both axes, with the excess falling
    // outside. Filling 50 by 50 from 100 by 50 gives factors 0.5 and 1, a drawing of 100 by 50,
    // and an x offset of -25.
    const double factor = std::max(widthFactor, heightFactor);
    const pf::Size drawn{own.width * factor, own.height * factor};
    pf::Point at;
    if (widthFactor > heightFactor)
        at.y = (size.height - drawn.height) * 0.5;
    else if (heightFactor > widthFactor)
        at.x = (size.width - drawn.width) * 0.5;
    auto screen = pf::Screen::mainScreen();
    auto context = pf::GraphicsContext::createImageContext(size, false, screen ? screen->scale() : 1);
    std::vector<pf::ImagePtr> snapshots;
    for (const auto& frame : image->images()) {
        if (!context) break;
        context->drawImage(*frame, pf::Rect{at, drawn});
        if (auto snapshot = context->makeImage()) snapshots.push_back(snapshot);
    }
    return pf::Image::animatedImageWithImages(std::move(snapshots), image->duration());
}

pf::ImagePtr imx_imageWithData(const pf::Data& data, long minLongSide) {
    // GIF data leaves here, so minLongSide has no effect on it, even with a single frame.
    if (imx_isGIF(data)) return imx_animatedGIFWithData(data);
    auto source = pf::ImageSource::createWithData(data);
    if (!source || source->count() == 0) return nullptr;
    auto image = minLongSide > 0 ? source->createImageAtIndex(0, minLongSide) : source->createImageAtIndex(0);
    // Decoding failures (a cut-off body, a bad checksum) show as an image without pixels.
    if (!image || !image->bitmap()) return nullptr;
    return image;
}

pf::ImagePtr IMXScaledImageForKey(const std::string& key, const pf::ImagePtr& image) {
    if (!image) return nullptr;
    if (!image->images().empty()) {
        std::vector<pf::ImagePtr> frames;
        // Frames go through the same function with the same key, so each one with a bitmap gets
        // the key's scale in place of its own.
        for (const auto& frame : image->images()) frames.push_back(IMXScaledImageForKey(key, frame));
        return pf::Image::animatedImageWithImages(std::move(frames), image->duration());
    }
    auto bitmap = image->bitmap();
    if (!bitmap) return image;
    return pf::Image::imageWithBitmap(bitmap, IMXScaleForKey(key), image->imageOrientation());
}

double IMXScaleForKey(const std::string& key) {
    return key.size() >= 8 && key.substr(key.size() - 8, 5).find("@2x.") != std::string::npos ? 2.0 : 1.0;
}
