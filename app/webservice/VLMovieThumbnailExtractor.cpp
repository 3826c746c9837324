#include "app/webservice/VLMovieThumbnailExtractor.h"

#include <algorithm>
#include <cmath>

#include "platform/media/URLAsset.h"

bool VLMovieThumbnailExtractor::isAvailable() {
    return pf::URLAsset::classNamed("AVAssetImageGenerator") && pf::URLAsset::classNamed("AVURLAsset");
}

std::shared_ptr<VLMovieThumbnailExtractor> VLMovieThumbnailExtractor::create(pf::URLPtr url, std::string) {
    if (!isAvailable()) return nullptr;
    auto extractor = std::make_shared<VLMovieThumbnailExtractor>();
    extractor->movieURL_ = std::move(url);
    return extractor;
}

void VLMovieThumbnailExtractor::main() {
    auto asset = pf::URLAsset::create(movieURL(), true);
    double seconds = pf::MediaTimeGetSeconds(asset->duration());
    asset->cancelLoading();
    std::lock_guard lock(mutex_);
    duration_ = std::isnan(seconds) ? 0 : seconds;
}

pf::URLPtr VLMovieThumbnailExtractor::movieURL() const {
    std::lock_guard lock(mutex_);
    return movieURL_;
}

void VLMovieThumbnailExtractor::setMovieURL(pf::URLPtr url) {
    std::lock_guard lock(mutex_);
    movieURL_ = std::move(url);
}

pf::ImagePtr VLMovieThumbnailExtractor::thumbnail() const {
    std::lock_guard lock(mutex_);
    return thumbnail_;
}

double VLMovieThumbnailExtractor::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

std::shared_ptr<VLMovieThumbnailExtractionQueue> VLMovieThumbnailExtractionQueue::create() {
    auto queue = std::make_shared<VLMovieThumbnailExtractionQueue>();
    queue->setMaxConcurrentOperationCount(1);
    std::weak_ptr<VLMovieThumbnailExtractionQueue> weak = queue;
    queue->countObservation_ = queue->observe("operationCount", 0, [weak](pf::Observable*, const pf::Dictionary&) {
        if (auto q = weak.lock()) q->countChanged();
    });
    return queue;
}

VLMovieThumbnailExtractionQueue::~VLMovieThumbnailExtractionQueue() {
    countObservation_.reset();
}

void VLMovieThumbnailExtractionQueue::addOperation(std::shared_ptr<pf::Operation> operation) {
    if (auto extractor = std::dynamic_pointer_cast<VLMovieThumbnailExtractor>(operation)) {
        std::weak_ptr<VLMovieThumbnailExtractionQueue> weakQueue =
            std::static_pointer_cast<VLMovieThumbnailExtractionQueue>(shared_from_this());
        std::weak_ptr<VLMovieThumbnailExtractor> weakExtractor = extractor;
        auto observation =
            extractor->observe("isFinished", 0, [weakQueue, weakExtractor](pf::Observable*, const pf::Dictionary&) {
                auto q = weakQueue.lock();
                auto e = weakExtractor.lock();
                if (q && e && e->isFinished()) q->extractorFinished(e);
            });
        std::vector<std::shared_ptr<pf::KeyValueObservation>> spent;
        {
            std::lock_guard lock(mutex_);
            finishObservations_.erase(std::remove_if(finishObservations_.begin(), finishObservations_.end(),
                                                     [](const auto& e) { return !e.second; }),
                                      finishObservations_.end());
            finishObservations_.emplace_back(extractor.get(), std::move(observation));
            spent.swap(spentObservations_);
        }
    }
    pf::OperationQueue::addOperation(std::move(operation));
}

void VLMovieThumbnailExtractionQueue::extractorFinished(const std::shared_ptr<VLMovieThumbnailExtractor>& extractor) {
    ExtractorSelector selector;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(finishObservations_.begin(), finishObservations_.end(),
                               [&](const auto& e) { return e.first == extractor.get() && e.second; });
        if (it == finishObservations_.end()) return;  // reported once
        // The observation ends here; its token goes later, outside its own callback.
        spentObservations_.push_back(std::move(it->second));
        it->second.reset();
        selector = extractor->thumbnail() ? didFinish_ : didFail_;
    }
    if (selector) selector(extractor);
}

void VLMovieThumbnailExtractionQueue::countChanged() {
    if (operationCount() != 0) return;
    std::function<void()> selector;
    {
        std::lock_guard lock(mutex_);
        selector = queueDidFinish_;
    }
    if (selector) selector();
}

void VLMovieThumbnailExtractionQueue::setFetchDidFinishSelector(ExtractorSelector selector) {
    std::lock_guard lock(mutex_);
    didFinish_ = std::move(selector);
}

void VLMovieThumbnailExtractionQueue::setFetchDidFailSelector(ExtractorSelector selector) {
    std::lock_guard lock(mutex_);
    didFail_ = std::move(selector);
}

void VLMovieThumbnailExtractionQueue::setQueueDidFinishSelector(std::function<void()> selector) {
    std::lock_guard lock(mutex_);
    queueDidFinish_ = std::move(selector);
}
