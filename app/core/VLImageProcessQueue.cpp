#include "app/core/VLImageProcessQueue.h"

#include <mutex>

#include "app/foundation/VLMathUtilities.h"
#include "platform/ui/ImageSource.h"

std::shared_ptr<VLImageProcessQueue> VLImageProcessQueue::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<VLImageProcessQueue> shared;
    std::call_once(once, [] {
        shared.reset(new VLImageProcessQueue);
        shared->setName("VLImageProcessQueue");
    });
    return shared;
}

VLImageProcessQueue::VLImageProcessQueue() {
    setMaxConcurrentOperationCount(1);
}

bool VLImageProcessQueue::shouldDownloadImageForURL(const std::shared_ptr<IMXWebImageManager>&, const pf::URLPtr&) {
    return true;
}

pf::ImagePtr VLImageProcessQueue::transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>&,
                                                           const pf::ImagePtr& image, const pf::URLPtr&) {
    return thumbnailForDownloadedImage(image);
}

pf::ImagePtr VLImageProcessQueue::thumbnailForDownloadedImage(const pf::ImagePtr& image) {
    if (!image) return nullptr;
    const pf::Size size = image->size();
    if (size.width <= kVLThumbnailKeepMaxWidth && size.height <= kVLThumbnailKeepMaxHeight) return image;
    if (!(size.width > 0)) return image;
    const pf::Rect box{{0, 0}, {kVLThumbnailBoxSide, kVLThumbnailBoxSide}};
    const pf::Size fitted = aspectFitFrameFromRect(box, size.height / size.width).size;
    auto redrawn =
        pf::redrawImage(*image, fitted, 1, pf::ImageContentMode::ScaleToFill, pf::InterpolationQuality::High);
    // An image without pixels cannot be redrawn; it is shown as it came.
    return redrawn ? redrawn : image;
}
