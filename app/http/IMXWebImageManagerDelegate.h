#pragma once

// What the image loader's manager asks of its one delegate: whether to
// download a URL that is not cached, what to keep and show in place of each
// downloaded image, and how much of it that keeps. All may be called from any
// thread.

#include <memory>

#include "platform/foundation/URL.h"
#include "platform/ui/Image.h"

class IMXWebImageManager;

class IMXWebImageManagerDelegate {
public:
    virtual ~IMXWebImageManagerDelegate() = default;

    /// False skips the download. Every URL is downloaded by default.
    virtual bool shouldDownloadImageForURL(const std::shared_ptr<IMXWebImageManager>& /*imageManager*/,
                                           const pf::URLPtr& /*url*/) {
        return true;
    }
    /// The image to cache and show instead of the downloaded one (called off
    /// the main thread). The downloaded image itself by default.
    virtual pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>& /*imageManager*/,
                                                  const pf::ImagePtr& image, const pf::URLPtr& /*url*/) {
        return image;
    }
    /// The longest side, in points, `transformDownloadedImage` keeps of the
    /// URL's image (it fits larger ones into that side): a larger image is
    /// decoded small where its codec can, still above that side, so its full
    /// pixels are never made. 0 (the default): decoded at full size.
    virtual double longestKeptSideOfImageForURL(const std::shared_ptr<IMXWebImageManager>& /*imageManager*/,
                                                const pf::URLPtr& /*url*/) {
        return 0;
    }
};
