#pragma once

// Frames of a video asset as images, made on a media thread of their own,
// one answer per asked time in the order asked.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/media/URLAsset.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace pf {

enum class AssetImageGeneratorResult : long { Succeeded = 0, Failed = 1, Cancelled = 2 };

class AssetImageGenerator : public Object, public std::enable_shared_from_this<AssetImageGenerator> {
public:
    using Handler = std::function<void(MediaTime requestedTime, const ImagePtr& image, MediaTime actualTime,
                                       AssetImageGeneratorResult result, const ErrorPtr& error)>;

    static std::shared_ptr<AssetImageGenerator> create(URLAssetPtr asset);
    ~AssetImageGenerator() override;

    /// Whether the track's rotation is applied to the frames.
    void setAppliesPreferredTrackTransform(bool applies) { appliesTransform_ = applies; }
    bool appliesPreferredTrackTransform() const { return appliesTransform_; }
    /// The largest frame size in pixels (0 by 0: none); the shape is kept.
    void setMaximumSize(Size size) { maximumSize_ = size; }
    Size maximumSize() const { return maximumSize_; }

    void generateCGImagesAsynchronouslyForTimes(std::vector<MediaTime> times, Handler handler);
    /// Answers the times not yet made with Cancelled.
    void cancelAllCGImageGeneration();
    /// Waits for the media thread to be done (tests).
    void waitUntilDone();

private:
    explicit AssetImageGenerator(URLAssetPtr asset);
    ImagePtr frameAt(MediaTime time, MediaTime* actual, ErrorPtr* error);

    URLAssetPtr asset_;
    bool appliesTransform_ = false;
    Size maximumSize_{0, 0};
    std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<class DispatchQueue> queue_;  // the media thread
};

}  // namespace pf
