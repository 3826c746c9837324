#pragma once

// Reads a movie's precise duration on an operation queue (0 when it has
// none); carries a slot for a thumbnail and the item the movie belongs to.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Image.h"

class VLMovieThumbnailExtractor : public pf::Operation {
public:
    static bool isAvailable();
    static std::shared_ptr<VLMovieThumbnailExtractor> create(pf::URLPtr url = nullptr, std::string downloadPath = {});

    void main() override;

    pf::URLPtr movieURL() const;
    void setMovieURL(pf::URLPtr url);
    std::uint64_t maxRetryCount() const { return maxRetryCount_; }
    void setMaxRetryCount(std::uint64_t count) { maxRetryCount_ = count; }
    pf::ImagePtr thumbnail() const;
    double duration() const;
    const pf::ObjectPtr& movieItem() const { return movieItem_; }
    void setMovieItem(pf::ObjectPtr item) { movieItem_ = std::move(item); }

private:
    mutable std::mutex mutex_;
    pf::URLPtr movieURL_;
    std::uint64_t maxRetryCount_ = 3;
    pf::ImagePtr thumbnail_;
    double duration_ = 0;
    pf::ObjectPtr movieItem_;
};

/// Runs movie extractors one at a time and reports each one's end (finished
/// with a thumbnail, failed without) and the queue running empty.
class VLMovieThumbnailExtractionQueue : public pf::OperationQueue {
public:
    using ExtractorSelector = std::function<void(const std::shared_ptr<VLMovieThumbnailExtractor>&)>;

    static std::shared_ptr<VLMovieThumbnailExtractionQueue> create();
    ~VLMovieThumbnailExtractionQueue() override;

    void addOperation(std::shared_ptr<pf::Operation> operation) override;
    void setFetchDidFinishSelector(ExtractorSelector selector);
    void setFetchDidFailSelector(ExtractorSelector selector);
    void setQueueDidFinishSelector(std::function<void()> selector);

private:
    void extractorFinished(const std::shared_ptr<VLMovieThumbnailExtractor>& extractor);
    void countChanged();

    std::mutex mutex_;
    ExtractorSelector didFinish_;
    ExtractorSelector didFail_;
    std::function<void()> queueDidFinish_;
    std::shared_ptr<pf::KeyValueObservation> countObservation_;
    std::vector<std::pair<const pf::Operation*, std::shared_ptr<pf::KeyValueObservation>>> finishObservations_;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> spentObservations_;
};
