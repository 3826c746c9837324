/*
 * Reads the photo's dimensions first, works out a box to decode into, then scales and optionally
 * crops, storing the result under a mutex so that another thread can read it.
 */
#include "app/core/VLResizeImageOperation.h"

#include <utility>

#include "app/toolkit/UIImage+Downscaling.h"
#include "platform/ui/ImageSource.h"

std::shared_ptr<VLResizeImageOperation> VLResizeImageOperation::create(const std::string& path, double resultSize,
                                                                       bool cropped) {
    auto operation = std::make_shared<VLResizeImageOperation>();
    // The block holds its operation weakly: a queue that drops the operation frees it.
    std::weak_ptr<VLResizeImageOperation> weak = operation;
    operation->addExecutionBlock([weak, path, resultSize, cropped] {
        if (auto self = weak.lock()) self->resize(path, resultSize, cropped);
    });
    return operation;
}

void VLResizeImageOperation::resize(const std::string& path, double resultSize, bool cropped) {
    auto source = pf::ImageSource::createWithPath(path);
    auto properties = source ? source->propertiesAtIndex(0) : std::nullopt;
    if (!properties) return;
    double w = static_cast<double>(properties->pixelWidth), h = static_cast<double>(properties->pixelHeight);
    // The upright size, as the image shows (EXIF 5 to 8 turn it a quarter).
    if (properties->orientation >= 5) std::swap(w, h);
    pf::Size box{resultSize, resultSize};
    // The box keeps the photo's proportions with its shorter side at resultSize, leaving enough to
    // cut a full square. For 4000 by 3000 and size 90 it is 120 by 90, later cut to 90 by 90.
    if (cropped) box = w > h ? pf::Size{w / h * resultSize, resultSize} : pf::Size{resultSize, h / w * resultSize};
    // Cancelling does not interrupt a running decode; the flag is only looked at before and after
    // it.
    if (isCancelled()) return;
    pf::ImagePtr image = vlScaledImageFromImageAtPath(path, box);
    if (isCancelled()) return;
    if (cropped && image) image = imageResizedToSize(*image, {resultSize, resultSize}, kVLResizeModeFill, 1);
    if (image) setResizedImage(std::move(image));
}

pf::ImagePtr VLResizeImageOperation::resizedImage() const {
    std::lock_guard lock(mutex_);
    return resizedImage_;
}

void VLResizeImageOperation::setResizedImage(pf::ImagePtr image) {
    std::lock_guard lock(mutex_);
    resizedImage_ = std::move(image);
}
