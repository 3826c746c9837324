#pragma once

// An operation that turns a photo file into a thumbnail of a given size,
// fitted into a square or cut to fill it. Added to VLImageProcessQueue by the
// image loader's local-file path; its completion handler reads
// `resizedImage`, which stays empty when the file is no image or the
// operation was cancelled (the handler still runs).

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/BlockOperation.h"
#include "platform/ui/Image.h"

class VLResizeImageOperation : public pf::BlockOperation {
public:
    /// An operation for the file at `path` with the result size (points) and
    /// the crop flag, its work block added.
    static std::shared_ptr<VLResizeImageOperation> create(const std::string& path, double resultSize, bool cropped);

    VLResizeImageOperation() = default;

    pf::ImagePtr resizedImage() const;
    void setResizedImage(pf::ImagePtr image);

private:
    void resize(const std::string& path, double resultSize, bool cropped);

    mutable std::mutex mutex_;
    pf::ImagePtr resizedImage_;
};

using VLResizeImageOperationPtr = std::shared_ptr<VLResizeImageOperation>;
