#pragma once

// The process-wide queue on which images are shrunk before the interface
// shows them: one operation at a time (the thumbnail operations of local
// photo files), and, as the image loader's delegate, the transform that
// brings every downloaded image down to list-thumbnail size before the
// loader caches it. The delegate methods keep no state: any thread.

#include <memory>

#include "app/http/IMXWebImageManagerDelegate.h"
#include "platform/foundation/OperationQueue.h"

/// Downloaded images up to this size are kept as they are ...
inline constexpr double kVLThumbnailKeepMaxWidth = 140;
inline constexpr double kVLThumbnailKeepMaxHeight = 200;
/// ... larger ones are redrawn to fit this square.
inline constexpr double kVLThumbnailBoxSide = 200;

class VLImageProcessQueue : public pf::OperationQueue, public IMXWebImageManagerDelegate {
public:
    /// The one queue, created on first use.
    static std::shared_ptr<VLImageProcessQueue> sharedInstance();

    VLImageProcessQueue(const VLImageProcessQueue&) = delete;
    VLImageProcessQueue& operator=(const VLImageProcessQueue&) = delete;

    bool shouldDownloadImageForURL(const std::shared_ptr<IMXWebImageManager>& imageManager,
                                   const pf::URLPtr& url) override;
    pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>& imageManager,
                                          const pf::ImagePtr& image, const pf::URLPtr& url) override;

    /// The transform itself: the image when it is at most 140 x 200, else a
    /// high-quality redraw fitting 200 x 200 with its shape kept (also
    /// enlarging: 180 x 150 becomes 200 x 166.7). None for none.
    static pf::ImagePtr thumbnailForDownloadedImage(const pf::ImagePtr& image);

private:
    VLImageProcessQueue();
};
