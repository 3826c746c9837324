#pragma once

// Reads a media file's duration on an operation queue and tells its delegate.

#include <memory>
#include <mutex>

#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"

class VLMediaDurationExtractor;

class VLMediaDurationExtractorDelegate {
public:
    virtual ~VLMediaDurationExtractorDelegate() = default;
    virtual void mediaDurationExtractorFinished(VLMediaDurationExtractor& extractor) = 0;
};

class VLMediaDurationExtractor : public pf::Operation {
public:
    static bool isAvailable();
    /// None when media assets are not available.
    static std::shared_ptr<VLMediaDurationExtractor> create(pf::URLPtr url = nullptr);

    void main() override;

    pf::URLPtr mediaURL() const;
    void setMediaURL(pf::URLPtr url);
    /// Seconds; NaN for a file without a duration.
    double duration() const;
    void setDelegate(std::weak_ptr<VLMediaDurationExtractorDelegate> delegate);

private:
    mutable std::mutex mutex_;
    pf::URLPtr mediaURL_;
    double duration_ = 0;
    std::weak_ptr<VLMediaDurationExtractorDelegate> delegate_;
};
