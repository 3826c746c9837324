#pragma once

// Loads a list of image URLs into the cache a few at a time (3 unless set)
// through an image manager of its own, starting the next as each finishes.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "app/http/IMXWebImageManager.h"

class IMXWebImagePrefetcher;

class IMXWebImagePrefetcherDelegate {
public:
    virtual ~IMXWebImagePrefetcherDelegate() = default;
    virtual void didPrefetchURL(IMXWebImagePrefetcher& /*prefetcher*/, const pf::URLPtr& /*url*/,
                                std::size_t /*finishedCount*/, std::size_t /*totalCount*/) {}
    virtual void didFinishWithTotalCount(IMXWebImagePrefetcher& /*prefetcher*/, std::size_t /*totalCount*/,
                                         std::size_t /*skippedCount*/) {}
};

class IMXWebImagePrefetcher : public pf::Object, public std::enable_shared_from_this<IMXWebImagePrefetcher> {
public:
    using Completion = std::function<void(std::size_t finishedCount, std::size_t skippedCount)>;

    static std::shared_ptr<IMXWebImagePrefetcher> sharedImagePrefetcher();
    static std::shared_ptr<IMXWebImagePrefetcher> create();

    void prefetchURLs(const std::vector<pf::URLPtr>& urls, Completion completion = nullptr);
    void cancelPrefetching();
    void setMaxConcurrentDownloads(long count) { manager_->imageDownloader()->setMaxConcurrentDownloads(count); }
    long maxConcurrentDownloads() const { return manager_->imageDownloader()->maxConcurrentDownloads(); }
    void setOptions(IMXManagerOptions options) { options_ = options; }
    IMXManagerOptions options() const { return options_; }
    void setDelegate(std::weak_ptr<IMXWebImagePrefetcherDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<IMXWebImageManager>& manager() const { return manager_; }

private:
    IMXWebImagePrefetcher();
    void startPrefetchingAtIndex(std::size_t index);
    void reportStatus();

    // Changed in the manager's completions, which run on the main thread.
    std::shared_ptr<IMXWebImageManager> manager_;
    IMXManagerOptions options_ = IMXOptionLowPriority;
    std::weak_ptr<IMXWebImagePrefetcherDelegate> delegate_;
    std::vector<pf::URLPtr> prefetchURLs_;
    std::size_t requestedCount_ = 0;
    std::size_t skippedCount_ = 0;
    std::size_t finishedCount_ = 0;
    unsigned long list_ = 0;  // a new list makes older answers stale
    Completion completionBlock_;
};
