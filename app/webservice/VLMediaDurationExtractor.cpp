#include "app/webservice/VLMediaDurationExtractor.h"

#include "app/foundation/VLFileLog.h"
#include "platform/media/URLAsset.h"

bool VLMediaDurationExtractor::isAvailable() {
    return pf::URLAsset::classNamed("AVURLAsset");
}

std::shared_ptr<VLMediaDurationExtractor> VLMediaDurationExtractor::create(pf::URLPtr url) {
    if (!isAvailable()) return nullptr;
    auto extractor = std::make_shared<VLMediaDurationExtractor>();
    extractor->mediaURL_ = std::move(url);
    return extractor;
}

void VLMediaDurationExtractor::main() {
    auto url = mediaURL();
    VLFileLog(1, 1, "Extracting duration from: %@", url ? url->absoluteString() : std::string("(null)"));
    auto asset = pf::URLAsset::create(url);
    double seconds = pf::MediaTimeGetSeconds(asset->duration());
    asset->cancelLoading();
    std::shared_ptr<VLMediaDurationExtractorDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        duration_ = seconds;
        delegate = delegate_.lock();
    }
    if (delegate) delegate->mediaDurationExtractorFinished(*this);
}

pf::URLPtr VLMediaDurationExtractor::mediaURL() const {
    std::lock_guard lock(mutex_);
    return mediaURL_;
}

void VLMediaDurationExtractor::setMediaURL(pf::URLPtr url) {
    std::lock_guard lock(mutex_);
    mediaURL_ = std::move(url);
}

double VLMediaDurationExtractor::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

void VLMediaDurationExtractor::setDelegate(std::weak_ptr<VLMediaDurationExtractorDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}
