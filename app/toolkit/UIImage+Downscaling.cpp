#include "app/toolkit/UIImage+Downscaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/StringSearch.h"
#include "platform/system/HardwareModel.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"

namespace {

struct Limits {
    std::mutex mutex;
    std::optional<long long> budget;
    std::optional<double> fastFileLimit;
};

Limits& limits() {
    static Limits shared;
    return shared;
}

pf::ImagePtr onScalingQueue(const std::function<pf::ImagePtr()>& work) {
    auto queue = scalingImagesQueue();
    // Already on it (a nested call): waiting for itself would never end.
    if (queue->isCurrent()) return work();
    pf::ImagePtr result;
    queue->sync([&] { result = work(); });
    return result;
}

/// An orientation as the matrix taking stored coordinates to shown ones
/// (x' = a x + b y, y' = c x + d y), in the order of pf::ImageOrientation.
using Turn = std::array<int, 4>;
constexpr std::array<Turn, 8> kTurns = {{
    {1, 0, 0, 1},    // Up
    {-1, 0, 0, -1},  // Down
    {0, 1, -1, 0},   // Left
    {0, -1, 1, 0},   // Right
    {-1, 0, 0, 1},   // UpMirrored
    {1, 0, 0, -1},   // DownMirrored
    {0, 1, 1, 0},    // LeftMirrored
    {0, -1, -1, 0},  // RightMirrored
}};

/// The orientation that shows pixels stored upside down as the file's
/// orientation shows the file: the file's turn after undoing the flip.
pf::ImageOrientation orientationOfFlipped(pf::ImageOrientation file) {
    const Turn& e = kTurns[static_cast<std::size_t>(file)];
    const Turn& v = kTurns[static_cast<std::size_t>(pf::ImageOrientation::DownMirrored)];
    const Turn product = {e[0] * v[0] + e[1] * v[2], e[0] * v[1] + e[1] * v[3], e[2] * v[0] + e[3] * v[2],
                          e[2] * v[1] + e[3] * v[3]};
    for (std::size_t i = 0; i < kTurns.size(); ++i)
        if (kTurns[i] == product) return static_cast<pf::ImageOrientation>(i);
    return pf::ImageOrientation::DownMirrored;
}

}  // namespace

bool lowPerformanceDevice() {
    const std::string model = pf::HardwareModel::machine();
    auto notAbove = [&](const char* reference) {
        return pf::compare(model, reference, pf::NumericSearch) != pf::ComparisonResult::OrderedDescending;
    };
    if (model.find("iPhone") != std::string::npos && notAbove("iPhone4,1")) return true;
    if (model.find("iPod") != std::string::npos) return true;
    if (model.find("iPad") != std::string::npos && notAbove("iPad4,7")) return true;
    return false;
}

long long maxPrefferedTotalSizeForDownscaling() {
    Limits& l = limits();
    std::lock_guard lock(l.mutex);
    if (!l.budget) l.budget = lowPerformanceDevice() ? kVLDownscalingBudgetLowPerformance : kVLDownscalingBudget;
    return *l.budget;
}

void VLResetDownscalingLimits() {
    Limits& l = limits();
    std::lock_guard lock(l.mutex);
    l.budget.reset();
    l.fastFileLimit.reset();
}

std::shared_ptr<pf::DispatchQueue> scalingImagesQueue() {
    static const std::shared_ptr<pf::DispatchQueue> queue = pf::DispatchQueue::create(kVLImageResizingQueueLabel);
    return queue;
}

// ---- Path choice

VLImageSourcePtr vlImageSourceForImageAtPath(const std::string& path) {
    if (path.empty()) return nullptr;
    return pf::ImageSource::createWithPath(path);
}

bool canFastDownscaleImageOfSize(double size) {
    double limit;
    {
        Limits& l = limits();
        std::lock_guard lock(l.mutex);
        if (!l.fastFileLimit)
            l.fastFileLimit =
                lowPerformanceDevice() ? kVLFastDownscaleFileLimitLowPerformance : kVLFastDownscaleFileLimit;
        limit = *l.fastFileLimit;
    }
    return size < limit;
}

bool canFastDownscaleImageFromImageSource(const VLImageSourcePtr&, const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return canFastDownscaleImageOfSize(error ? 0.0 : static_cast<double>(size));
}

bool canSlowDownloadImageFromImageSource(const VLImageSourcePtr& source) {
    if (lowPerformanceDevice()) return false;
    if (!source) return false;
    const std::string type = source->typeIdentifier();
    return type != pf::kUTTypeBMP && type != pf::kUTTypeGIF;
}

// ---- Files

pf::ImagePtr vlScaledImageFromImageAtPathToMaxTotalSize(const std::string& path, double maxTotalSize) {
    return onScalingQueue([&]() -> pf::ImagePtr {
        auto source = vlImageSourceForImageAtPath(path);
        if (!source) return nullptr;
        if (canFastDownscaleImageFromImageSource(source, path))
            return vlScaledImageFromImageSourceToMaxTotalSize(source, maxTotalSize);
        const bool allowed = canSlowDownloadImageFromImageSource(source);
        source.reset();
        return allowed ? vlDownsizedImageFromImageAtPath(path, maxTotalSize) : nullptr;
    });
}

pf::ImagePtr vlScaledImageFromImageAtPath(const std::string& path, pf::Size maxSize) {
    return onScalingQueue([&]() -> pf::ImagePtr {
        auto source = vlImageSourceForImageAtPath(path);
        if (!source) return nullptr;
        if (canFastDownscaleImageFromImageSource(source, path)) return vlScaledImageFromImageSource(source, maxSize);
        const bool allowed = canSlowDownloadImageFromImageSource(source);
        source.reset();
        return allowed ? vlDownsizedImageFromImageAtPath(path, maxSize.width * maxSize.height) : nullptr;
    });
}

// ---- Fast path

pf::ImagePtr vlScaledImageFromDataToMaxTotalSize(std::vector<std::uint8_t> data, double maxTotalSize) {
    if (data.empty()) return nullptr;
    return vlScaledImageFromImageSourceToMaxTotalSize(pf::ImageSource::createWithData(std::move(data)), maxTotalSize);
}

pf::ImagePtr vlScaledImageFromImageSourceToMaxTotalSize(const VLImageSourcePtr& source, double maxTotalSize) {
    if (!source) return nullptr;
    auto properties = source->propertiesAtIndex(0);
    if (!properties) return nullptr;
    const double width = static_cast<double>(properties->pixelWidth);
    const double height = static_cast<double>(properties->pixelHeight);
    const double pixels = width * height;
    // Never enlarged.
    const double k = pixels > 0 && pixels > maxTotalSize && maxTotalSize > 0 ? std::sqrt(maxTotalSize / pixels) : 1;
    return vlScaledImageFromImageSource(source, pf::Size{width * k, height * k});
}

pf::ImagePtr vlScaledImageFromImageSource(const VLImageSourcePtr& source, pf::Size maxSize) {
    if (!source) return nullptr;
    return source->createThumbnailAtIndex(0, std::max(maxSize.width, maxSize.height), true, true);
}

// ---- Slow path

pf::ImagePtr vlDownsizedImageFromImageAtPath(const std::string& path, double maxTotalPixels) {
    auto image = pf::Image::imageOpenedWithoutDecoding(path);
    if (!image) return nullptr;
    const long sourceWidth = image->pixelWidth(), sourceHeight = image->pixelHeight();
    const double width = static_cast<double>(sourceWidth), height = static_cast<double>(sourceHeight);
    if (sourceWidth <= 0 || sourceHeight <= 0 || !(maxTotalPixels > 0)) return nullptr;
    // Capped at 1: a small image is not blown up to the budget.
    const double s = std::min(1.0, std::sqrt(maxTotalPixels / (width * height)));
    const long dw = static_cast<long>(width * s), dh = static_cast<long>(height * s);
    if (dw < 1 || dh < 1) return nullptr;
    const double sx = static_cast<double>(dw) / width, sy = static_cast<double>(dh) / height;
    const pf::ImageOrientation fileOrientation = image->imageOrientation();

    auto context = pf::BitmapContext::create(dw, dh, 8, dw * 4, pf::ColorSpace::createDeviceRGB(),
                                             static_cast<pf::BitmapInfo>(pf::ImageAlphaInfo::PremultipliedLast));
    if (!context) {
        pf::SystemLog::log("destImageRef is null.");
        return nullptr;
    }
    // Upside down, as the band drawing expects; the orientation undoes it.
    context->graphics().translateCTM(0, static_cast<double>(dh));
    context->graphics().scaleCTM(1, -1);

    // At least one row, however wide the image.
    const long bandHeight = std::max(1L, static_cast<long>(kVLDownsizeBandSourcePixels / width));
    const long overlap = static_cast<long>(height * (kVLDownsizeSeamOverlap / static_cast<double>(dh)));
    const long bands = sourceHeight / bandHeight + (sourceHeight % bandHeight != 0 ? 1 : 0);
    for (long i = 0; i < bands; ++i) {
        // Each band starts `overlap` rows above its share, so no row is lost
        // and the seam is drawn from rows both bands hold.
        const long first = std::max(0L, i * bandHeight - overlap);
        const long last = std::min(sourceHeight, first + bandHeight + overlap);
        auto cut = image->imageByCroppingToRect(
            pf::Rect{{0, static_cast<double>(first)}, {width, static_cast<double>(last - first)}});
        if (!cut) return nullptr;  // the file is damaged past this band
        pf::GraphicsContext& g = context->graphics();
        g.saveGState();
        // The seam in the middle of the overlap, away from both bands' edges.
        const double seam = i == 0 ? 0 : (static_cast<double>(i * bandHeight) - static_cast<double>(overlap) / 2) * sy;
        g.clipToRect(pf::Rect{{0, seam}, {static_cast<double>(dw), static_cast<double>(dh) - seam}});
        context->drawImage(
            *cut, pf::Rect{{0, static_cast<double>(first) * sy}, {width * sx, static_cast<double>(last - first) * sy}});
        g.restoreGState();
        cut.reset();
        if (i + 1 < bands) {
            // A fresh image object, so nothing of this band stays decoded.
            image = pf::Image::imageOpenedWithoutDecoding(path);
            if (!image) return nullptr;
        }
    }
    image.reset();
    auto drawn = pf::BitmapContext::makeImageAndRelease(std::move(context));
    if (!drawn) {
        pf::SystemLog::log("destImageRef is null.");
        return nullptr;
    }
    return pf::Image::imageWithBitmap(drawn->bitmap(), 1.0, orientationOfFlipped(fileOrientation));
}

// ---- Redrawing

pf::ImagePtr imageResizedToSize(const pf::Image& image, pf::Size size, long resizeMode, double scale) {
    const double iw = image.size().width, ih = image.size().height;
    const double tw = size.width, th = size.height;
    pf::Size canvas = size;
    pf::Rect drawn{{0, 0}, size};
    if (resizeMode == kVLResizeModeFit || resizeMode == kVLResizeModeFill) {
        const double rw = iw / tw, rh = ih / th;
        const double r = resizeMode == kVLResizeModeFit ? std::max(rw, rh) : std::min(rw, rh);
        if (!(r > 0) || !std::isfinite(r)) return nullptr;
        const double dw = std::floor(iw / r), dh = std::floor(ih / r);
        canvas = {std::min(dw, tw), std::min(dh, th)};
        drawn = {{(canvas.width - dw) / 2, (canvas.height - dh) / 2}, {dw, dh}};
    }
    if (!image.bitmap()) return nullptr;
    auto context = pf::GraphicsContext::createImageContext(canvas, false, scale);
    if (!context) return nullptr;
    context->drawImage(image, drawn);
    return context->makeImage();
}
