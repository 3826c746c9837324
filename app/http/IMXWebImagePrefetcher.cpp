/*
 * Feeds a URL list to its own manager, each finished load starting the next, until the list is
 * used up and the totals are reported. The counters belong to the current list, whose number each
 * callback carries.
 */
#include "app/http/IMXWebImagePrefetcher.h"

IMXWebImagePrefetcher::IMXWebImagePrefetcher() : manager_(IMXWebImageManager::create()) {
    setMaxConcurrentDownloads(3);
}

std::shared_ptr<IMXWebImagePrefetcher> IMXWebImagePrefetcher::create() {
    return std::shared_ptr<IMXWebImagePrefetcher>(new IMXWebImagePrefetcher());
}

std::shared_ptr<IMXWebImagePrefetcher> IMXWebImagePrefetcher::sharedImagePrefetcher() {
    // Never destroyed: background work may still reach it while the process exits.
    static auto* shared = new std::shared_ptr<IMXWebImagePrefetcher>(create());
    return *shared;
}

void IMXWebImagePrefetcher::prefetchURLs(const std::vector<pf::URLPtr>& urls, Completion completion) {
    cancelPrefetching();
    prefetchURLs_ = urls;
    completionBlock_ = std::move(completion);
    long limit = maxConcurrentDownloads();
    // Must precede the cast to size_t, which would turn a negative limit into a huge one. Nothing
    // is requested in this case, so no completion runs.
    if (limit <= 0) return;
    for (std::size_t i = 0; requestedCount_ < prefetchURLs_.size() && i < static_cast<std::size_t>(limit); ++i)
        startPrefetchingAtIndex(i);
}

void IMXWebImagePrefetcher::startPrefetchingAtIndex(std::size_t index) {
    if (index >= prefetchURLs_.size()) return;
    ++requestedCount_;
    auto url = prefetchURLs_[index];
    std::weak_ptr<IMXWebImagePrefetcher> weak = weak_from_this();
    unsigned long list = list_;
    manager_->downloadWithURL(
        url, options_, nullptr,
        [weak, url, list](const pf::ImagePtr& image, const pf::ErrorPtr&, IMXCacheSource, bool finished) {
            auto self = weak.lock();
            // Partial images do not count, and neither do answers for an earlier list, whose
            // counters have been reset.
            if (!self || !finished || list != self->list_) return;
            ++self->finishedCount_;
            if (!image) ++self->skippedCount_;
            if (auto d = self->delegate_.lock())
                d->didPrefetchURL(*self, url, self->finishedCount_, self->prefetchURLs_.size());
            // With 5 URLs, a limit of 3 and loads 0 to 2 under way, requestedCount_ is 3, so the
            // first to finish starts index 3.
            if (self->prefetchURLs_.size() > self->requestedCount_) {
                self->startPrefetchingAtIndex(self->requestedCount_);
            } else if (self->finishedCount_ == self->requestedCount_) {
                self->reportStatus();
                if (auto completion = std::move(self->completionBlock_)) {
                    // Cleared before the call, so a completion that starts a new list does not
                    // lose the one it sets.
                    self->completionBlock_ = nullptr;
                    completion(self->finishedCount_, self->skippedCount_);
                }
            }
        });
}

void IMXWebImagePrefetcher::reportStatus() {
    // With 10 URLs and 2 skipped the delegate gets 8 and 2.
    if (auto d = delegate_.lock())
        d->didFinishWithTotalCount(*this, prefetchURLs_.size() - skippedCount_, skippedCount_);
}

void IMXWebImagePrefetcher::cancelPrefetching() {
    ++list_;
    prefetchURLs_.clear();
    requestedCount_ = skippedCount_ = finishedCount_ = 0;
    manager_->cancelAll();
}
