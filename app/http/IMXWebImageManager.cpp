/*
 * Runs a load as a chain: a cache query, a download if one is needed, then the delegate's
 * transform, delivery and storing. downloadWithURL registers an operation and starts the query,
 * cacheAnswered decides from the answer what to deliver and whether to download, and the
 * download's callback ends the load. The operation links the stages, since the query and the
 * download both leave in it the means to stop them. Work moves between threads, so the shared
 * lists and the delegate sit behind mutexes, which are released before any callback runs because a
 * callback may call back into the manager.
 */
#include "app/http/IMXWebImageManager.h"

#include <algorithm>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLErrors.h"

namespace {

// The delegate is often a screen: a reference taken on a worker thread must not
// be the last one there, or the screen would be destroyed off the main thread.
void releaseDelegateOnMain(std::shared_ptr<IMXWebImageManagerDelegate>& delegate) {
    // On the main thread the caller keeps its reference and drops it as usual. Elsewhere the
    // reference moves into an empty block whose only job is to carry it to the main queue, and the
    // caller's variable is null afterwards, so the last use of the delegate must come before this
    // call.
    if (!delegate || pf::RunLoop::isMainThread()) return;
    pf::DispatchQueue::main().async([last = std::move(delegate)] {});
}

// Runs in place on the main thread, because a sync onto the queue that is already running would
// never return. Other threads wait until the block has run, so they must not hold a lock that the
// main thread may want.
void managerOnMain(const std::function<void()>& block) {
    if (pf::RunLoop::isMainThread())
        block();
    else
        pf::DispatchQueue::main().sync(block);
}

void deliver(const IMXWebImageCompletedWithFinishedBlock& completed, const pf::ImagePtr& image,
             const pf::ErrorPtr& error, IMXCacheSource source, bool finished) {
    // Capturing by reference works because managerOnMain returns only after the block has run. An
    // empty callback is skipped without a trip to the main thread.
    if (completed) managerOnMain([&] { completed(image, error, source, finished); });
}

pf::ErrorPtr fileDoesNotExist() {
    return pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorFileDoesNotExist);
}

}  // namespace

// Only the first call has an effect. The handlers are moved out under the lock and run after its
// release, because they reach into other objects: onCancel takes the manager's runningMutex_, and
// a handler asking isCancelled() would otherwise lock mutex_ a second time.
void IMXWebImageCombinedOperation::cancel() {
    std::shared_ptr<pf::Operation> cacheOperation;
    std::function<void()> cancelBlock, onCancel;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        // Set in the same locked step that takes the handlers, so a setter running alongside
        // either stores its handler in time to be taken here or sees the flag and cancels by
        // itself.
        cancelled_ = true;
        cacheOperation = std::move(cacheOperation_);
        cancelBlock = std::move(cancelBlock_);
        onCancel = std::move(onCancel_);
    }
    if (cacheOperation) cacheOperation->cancel();
    if (cancelBlock) cancelBlock();
    if (onCancel) onCancel();
}

bool IMXWebImageCombinedOperation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// A download may begin just as the caller cancels. Its block then arrives after cancel() has gone
// by, and storing it would leave the transfer with nothing to stop it, so it is run here, outside
// the lock.
void IMXWebImageCombinedOperation::setCancelBlock(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_) {
            cancelBlock_ = std::move(block);
            return;
        }
    }
    if (block) block();
}

// The query starts before its operation can be handed over, so a cancel() in between finds nothing
// to stop; the late operation is then cancelled here. A null operation is accepted.
void IMXWebImageCombinedOperation::setCacheOperation(std::shared_ptr<pf::Operation> operation) {
    bool cancelNow;
    {
        std::lock_guard lock(mutex_);
        cancelNow = cancelled_;
        if (!cancelNow) cacheOperation_ = operation;
    }
    if (cancelNow && operation) operation->cancel();
}

// The cache is the shared one, but the downloader is this manager's own, so a setting such as the
// prefetcher's concurrency limit is made on that downloader alone.
IMXWebImageManager::IMXWebImageManager()
    : imageCache_(IMXImageCache::sharedImageCache()), imageDownloader_(IMXWebImageDownloader::create()) {}

std::shared_ptr<IMXWebImageManager> IMXWebImageManager::create() {
    auto manager = std::shared_ptr<IMXWebImageManager>(new IMXWebImageManager());
    // The provider goes to a downloader that the manager owns, so it refers back weakly; a strong
    // reference kept there would tie the two into a cycle.
    std::weak_ptr<IMXWebImageManager> weak = manager;
    // Asked when a transfer's bytes are in, as the transform is: the delegate then is the one that keeps it.
    manager->imageDownloader_->setKeptSideProvider([weak](const pf::URLPtr& url) {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        // Without a manager or a delegate the answer is 0, which means the image is decoded at
        // full size.
        const double side = delegate ? delegate->longestKeptSideOfImageForURL(self, url) : 0;
        releaseDelegateOnMain(delegate);
        return side;
    });
    return manager;
}

std::shared_ptr<IMXWebImageManager> IMXWebImageManager::sharedManager() {
    // Never destroyed: background work may still reach it while the process exits.
    static auto* shared = new std::shared_ptr<IMXWebImageManager>(create());
    return *shared;
}

void IMXWebImageManager::setDelegate(std::weak_ptr<IMXWebImageManagerDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

// Null once the delegate is gone. The reference given out may turn out to be the last one, which
// is why the users in this file that may be on a worker pass it to releaseDelegateOnMain.
std::shared_ptr<IMXWebImageManagerDelegate> IMXWebImageManager::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void IMXWebImageManager::setCacheKeyFilter(std::function<std::string(const pf::URLPtr&)> filter) {
    std::lock_guard lock(delegateMutex_);
    cacheKeyFilter_ = std::move(filter);
}

std::string IMXWebImageManager::cacheKeyForURL(const pf::URLPtr& url) const {
    if (!url) return {};
    std::function<std::string(const pf::URLPtr&)> filter;
    {
        std::lock_guard lock(delegateMutex_);
        // Copied so that the filter runs without the lock; it may then call delegate() or replace
        // itself without blocking on delegateMutex_.
        filter = cacheKeyFilter_;
    }
    return filter ? filter(url) : url->absoluteString();
}

bool IMXWebImageManager::diskImageExistsForURL(const pf::URLPtr& url) const {
    return imageCache_->diskImageExistsWithKey(cacheKeyForURL(url));
}

void IMXWebImageManager::cancelAll() {
    std::vector<std::shared_ptr<IMXWebImageCombinedOperation>> operations;
    {
        std::lock_guard lock(runningMutex_);
        // Swapped out first because each cancel() runs onCancel_, which calls remove() and locks
        // runningMutex_ again. Cancelling inside this scope would deadlock, and erasing would
        // disturb the loop over the list.
        operations.swap(runningOperations_);
    }
    for (const auto& op : operations) op->cancel();
}

bool IMXWebImageManager::isRunning() const {
    return runningOperationCount() > 0;
}

std::size_t IMXWebImageManager::runningOperationCount() const {
    std::lock_guard lock(runningMutex_);
    return runningOperations_.size();
}

// The URL is dereferenced and must not be null; downloadWithURL tests for that before asking.
bool IMXWebImageManager::isFailedURL(const pf::URLPtr& url) const {
    std::lock_guard lock(failedMutex_);
    return std::any_of(failedURLs_.begin(), failedURLs_.end(), [&](const auto& u) { return u->isEqual(*url); });
}

// Does nothing when the operation is absent, as when a cancelled load has already left through
// onCancel_ and cacheAnswered removes it again.
void IMXWebImageManager::remove(const std::shared_ptr<IMXWebImageCombinedOperation>& operation) {
    std::lock_guard lock(runningMutex_);
    runningOperations_.erase(std::remove(runningOperations_.begin(), runningOperations_.end(), operation),
                             runningOperations_.end());
}

std::shared_ptr<IMXWebImageCombinedOperation> IMXWebImageManager::downloadWithURL(
    const pf::Value& url, IMXManagerOptions options, IMXWebImageDownloaderProgressBlock progress,
    IMXWebImageCompletedWithFinishedBlock completed) {
    pf::URLPtr parsed;
    // A value that is neither a string nor a URL leaves a null URL, which the other overload
    // answers with the file-does-not-exist error.
    if (auto s = url.string())
        parsed = pf::URL::URLWithString(*s);
    else
        parsed = url.objectAs<pf::URL>();
    return downloadWithURL(parsed, options, std::move(progress), std::move(completed));
}

std::shared_ptr<IMXWebImageCombinedOperation> IMXWebImageManager::downloadWithURL(
    const pf::URLPtr& url, IMXManagerOptions options, IMXWebImageDownloaderProgressBlock progress,
    IMXWebImageCompletedWithFinishedBlock completed) {
    auto operation = std::make_shared<IMXWebImageCombinedOperation>();
    // The null test must come first, as isFailedURL dereferences the URL. With options 9 (retry 1
    // and progressive 8), 9 & 1 is nonzero and the failed list is not consulted.
    if (!url || (!(options & IMXOptionRetryFailed) && isFailedURL(url))) {
        // The callback has already run when the operation is returned, and that operation never
        // enters the running list.
        deliver(completed, nullptr, fileDoesNotExist(), IMXCacheSourceNone, true);
        return operation;
    }
    {
        std::lock_guard lock(runningMutex_);
        // Listed before the query starts, so that an answer arriving at once finds the operation
        // there to remove.
        runningOperations_.push_back(operation);
    }
    std::weak_ptr<IMXWebImageManager> weakSelf = weak_from_this();
    std::weak_ptr<IMXWebImageCombinedOperation> weakOp = operation;
    {
        // A cancelled load leaves the running list at once.
        std::lock_guard lock(operation->mutex_);
        // The operation stores this closure itself, so a strong reference to it here would keep it
        // alive for good.
        operation->onCancel_ = [weakSelf, weakOp] {
            auto self = weakSelf.lock();
            auto op = weakOp.lock();
            if (self && op) self->remove(op);
        };
    }
    std::string key = cacheKeyForURL(url);
    auto cacheOperation =
        imageCache_->queryDiskCacheForKey(key, [weakSelf, operation, url, key, options, progress, completed](
                                                   const pf::ImagePtr& image, IMXCacheSource source) {
            if (auto self = weakSelf.lock())
                self->cacheAnswered(operation, url, key, options, progress, completed, image, source);
        });
    operation->setCacheOperation(cacheOperation);
    return operation;
}

void IMXWebImageManager::cacheAnswered(const std::shared_ptr<IMXWebImageCombinedOperation>& operation,
                                       const pf::URLPtr& url, const std::string& key, IMXManagerOptions options,
                                       IMXWebImageDownloaderProgressBlock progress,
                                       IMXWebImageCompletedWithFinishedBlock completed, const pf::ImagePtr& cached,
                                       IMXCacheSource source) {
    if (operation->isCancelled()) {
        remove(operation);
        return;
    }
    auto delegate = this->delegate();
    // Asked even when a cached image was found. Without a delegate the download is allowed.
    bool allowed = !delegate || delegate->shouldDownloadImageForURL(shared_from_this(), url);
    releaseDelegateOnMain(delegate);
    if ((!cached || (options & IMXOptionRefreshCached)) && allowed) {
        // A refresh shows the cached image first, already marked finished, and the callback may
        // run again with the downloaded one.
        if (cached) deliver(completed, cached, nullptr, source, true);
        // The two option sets use different bits, so they are translated one by one. Options 24
        // (progressive 8, refresh 16) give 2 | 4 = 6; with a cached image the progressive bit is
        // then cleared and 8 added, giving 12, so partial rows do not replace the complete image
        // on show.
        IMXDownloaderOptions downloaderOptions = 0;
        if (options & IMXOptionLowPriority) downloaderOptions |= IMXDownloadLowPriority;
        if (options & IMXOptionProgressive) downloaderOptions |= IMXDownloadProgressive;
        if (options & IMXOptionRefreshCached) downloaderOptions |= IMXDownloadUseURLCache;
        if (options & IMXOptionContinueInBackground) downloaderOptions |= IMXDownloadContinueInBackground;
        if (options & IMXOptionHandleCookies) downloaderOptions |= IMXDownloadHandleCookies;
        if (cached && (options & IMXOptionRefreshCached)) {
            downloaderOptions &= ~IMXDownloadProgressive;
            downloaderOptions |= IMXDownloadIgnoreCachedResponse;
        }
        std::weak_ptr<IMXWebImageManager> weakSelf = weak_from_this();
        std::weak_ptr<IMXWebImageCombinedOperation> weakOp = operation;
        bool hadCached = cached != nullptr;
        std::shared_ptr<IMXWebImageDownloadToken> token;
        imageDownloader_->downloadImageWithURL(
            url, downloaderOptions, progress,
            [weakSelf, weakOp, url, key, options, completed, hadCached](const pf::ImagePtr& downloaded,
                                                                        const std::optional<pf::Data>& data,
                                                                        const pf::ErrorPtr& error, bool finished) {
                auto self = weakSelf.lock();
                if (!self) return;
                auto op = weakOp.lock();
                if (op && op->isCancelled()) return;  // a cancelled caller hears nothing
                if (error) {
                    // Remembered before the caller hears of it, so a reload from its callback is refused.
                    if (error->code() != pf::kURLErrorNotConnectedToInternet) {
                        std::lock_guard lock(self->failedMutex_);
                        if (std::none_of(self->failedURLs_.begin(), self->failedURLs_.end(),
                                         [&](const auto& u) { return u->isEqual(*url); }))
                            self->failedURLs_.push_back(url);
                    }
                    // The lock is released by now; a callback that starts another load on the main
                    // thread would need failedMutex_ while this thread waits for it.
                    deliver(completed, nullptr, error, IMXCacheSourceNone, finished);
                } else if ((options & IMXOptionRefreshCached) && hadCached && !downloaded) {
                    // The URL cache answered: the cached image stands.
                } else {
                    // A successful retry takes the URL off the list, so later loads without the
                    // option are accepted again.
                    if (downloaded && finished && (options & IMXOptionRetryFailed)) {
                        std::lock_guard lock(self->failedMutex_);
                        self->failedURLs_.erase(std::remove_if(self->failedURLs_.begin(), self->failedURLs_.end(),
                                                               [&](const auto& u) { return u->isEqual(*url); }),
                                                self->failedURLs_.end());
                    }
                    auto delegate = self->delegate();
                    bool toDisk = !(options & IMXOptionMemoryCacheOnly);
                    // An image with a non-empty images() bypasses the delegate and is stored as it
                    // came. Partial images do go through the transform, but only finished ones are
                    // stored.
                    if (downloaded && downloaded->images().empty() && delegate) {
                        auto transformed = delegate->transformDownloadedImage(self, downloaded, url);
                        releaseDelegateOnMain(delegate);
                        deliver(completed, transformed, nullptr, IMXCacheSourceNone, finished);
                        // The flag is true when the delegate returned a different image object,
                        // while data still holds the bytes as downloaded. A null result is
                        // delivered but not stored.
                        if (transformed && finished)
                            self->imageCache_->storeImage(transformed, transformed != downloaded, data, key, toDisk);
                    } else {
                        releaseDelegateOnMain(delegate);
                        deliver(completed, downloaded, nullptr, IMXCacheSourceNone, finished);
                        if (downloaded && finished) self->imageCache_->storeImage(downloaded, false, data, key, toDisk);
                    }
                }
                // The silent refresh case also ends here. Partial deliveries leave the operation
                // listed, as more will follow.
                if (finished && op) self->remove(op);
            },
            &token);
        std::weak_ptr<IMXWebImageDownloader> downloader = imageDownloader_;
        // Set after the download call because the block copies the token, which that call is given
        // to fill in.
        operation->setCancelBlock([downloader, token] {
            if (auto d = downloader.lock()) d->cancel(token);
        });
    } else if (cached) {
        // Reached without the refresh option, or with it when the delegate refused the download.
        deliver(completed, cached, nullptr, source, true);
        remove(operation);
    } else {
        // Nothing cached and the download refused: the caller gets neither an image nor an error.
        deliver(completed, nullptr, nullptr, IMXCacheSourceNone, true);
        remove(operation);
    }
}
