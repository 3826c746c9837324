#include "app/toolkit/UIImage+Downscaling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImageSource.h"

namespace {

std::atomic<bool> gLowPerformance{false};

pf::DispatchQueue& resizingQueue() {
    static const std::shared_ptr<pf::DispatchQueue> queue = pf::DispatchQueue::create("resizing");
    return *queue;
}

pf::ImagePtr onResizingQueue(const std::function<pf::ImagePtr()>& work) {
    pf::ImagePtr result;
    resizingQueue().sync([&] { result = work(); });
    return result;
}

}  // namespace

pf::ImagePtr vlScaledImageFromImageAtPath(const std::string& path, pf::Size maxSize) {
    const double longest = std::max(maxSize.width, maxSize.height);
    return onResizingQueue([&]() -> pf::ImagePtr {
        auto source = pf::ImageSource::createWithPath(path);
        if (!source) return nullptr;
        return source->createThumbnailAtIndex(0, longest);
    });
}

pf::ImagePtr vlScaledImageFromImageAtPathToMaxTotalSize(const std::string& path, long long pixelCount) {
    return onResizingQueue([&]() -> pf::ImagePtr {
        auto source = pf::ImageSource::createWithPath(path);
        if (!source) return nullptr;
        auto properties = source->propertiesAtIndex(0);
        if (!properties || pixelCount <= 0) return nullptr;
        const double pixels =
            static_cast<double>(properties->pixelWidth) * static_cast<double>(properties->pixelHeight);
        const double longSide = static_cast<double>(std::max(properties->pixelWidth, properties->pixelHeight));
        if (pixels <= static_cast<double>(pixelCount)) return source->createThumbnailAtIndex(0, longSide);
        const double shortSide = pixels / longSide;
        // The thumbnail rounds its shorter side; step down until the product holds.
        double side = std::max(1.0, std::floor(longSide * std::sqrt(static_cast<double>(pixelCount) / pixels)));
        while (side > 1 &&
               side * std::max(1.0, std::round(shortSide * side / longSide)) > static_cast<double>(pixelCount))
            side -= 1;
        return source->createThumbnailAtIndex(0, side);
    });
}

pf::ImagePtr imageResizedToSize(const pf::Image& image, pf::Size size, long resizeMode, double scale) {
    const pf::ImageContentMode mode = resizeMode == kVLResizeModeFill  ? pf::ImageContentMode::AspectFill
                                      : resizeMode == kVLResizeModeFit ? pf::ImageContentMode::AspectFit
                                                                       : pf::ImageContentMode::ScaleToFill;
    return pf::redrawImage(image, size, scale > 0 ? scale : 1, mode, pf::InterpolationQuality::High);
}

long long maxPrefferedTotalSizeForDownscaling() {
    static const long long budget = gLowPerformance.load() ? kVLDownscalingBudgetLowPerformance : kVLDownscalingBudget;
    return budget;
}

void VLSetLowPerformanceDevice(bool lowPerformance) {
    gLowPerformance.store(lowPerformance);
}
