/*
 * Declares the loader and the handle it returns for each load. The handle holds the cache query
 * first and the download's cancel block later, so one cancel() reaches whichever stage is under
 * way. The manager lists accepted loads until they end and splits its own state among three
 * mutexes: one for the delegate and key filter, one for the failed URLs, one for the running list.
 */
#pragma once

// The front of the image loader: memory, then disk, then one shared download
// per URL; the delegate may reshape downloaded images; results are stored in
// both cache levels and delivered on the main thread. URLs whose download
// failed are refused afterwards unless a load asks to retry them.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/http/IMXImageCache.h"
#include "app/http/IMXWebImageDownloader.h"
#include "app/http/IMXWebImageManagerDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

using IMXManagerOptions = unsigned long;
// Bits to be combined with |, for example 1 | 8 = 9. They are not the downloader's bits (low
// priority is 2 here and 1 there), so they must be translated and not passed through.
inline constexpr IMXManagerOptions IMXOptionRetryFailed = 1;
inline constexpr IMXManagerOptions IMXOptionLowPriority = 2;
// Affects storing only; the cache query is made the same way with or without it.
inline constexpr IMXManagerOptions IMXOptionMemoryCacheOnly = 4;
inline constexpr IMXManagerOptions IMXOptionProgressive = 8;
// Delivers a cached image at once and still asks the network for a newer one.
inline constexpr IMXManagerOptions IMXOptionRefreshCached = 16;
inline constexpr IMXManagerOptions IMXOptionContinueInBackground = 32;
inline constexpr IMXManagerOptions IMXOptionHandleCookies = 64;

using IMXWebImageCompletedWithFinishedBlock =
    std::function<void(const pf::ImagePtr& image, const pf::ErrorPtr& error, IMXCacheSource cacheType, bool finished)>;

/// What a caller holds to cancel one load.
class IMXWebImageOperation {
public:
    virtual ~IMXWebImageOperation() = default;
    virtual void cancel() = 0;
    virtual void cancelIfRequestWasNotStarted() = 0;
};

class IMXWebImageCombinedOperation : public pf::Object, public IMXWebImageOperation {
public:
    void cancel() override;
    // Does nothing for a combined load, which goes on until cancel() is called.
    void cancelIfRequestWasNotStarted() override {}
    bool isCancelled() const;
    /// Runs at once when the load is already cancelled.
    void setCancelBlock(std::function<void()> block);
    void setCacheOperation(std::shared_ptr<pf::Operation> operation);

private:
    mutable std::mutex mutex_;
    // Once true it stays true, so an operation cannot be reused for another load.
    bool cancelled_ = false;
    std::function<void()> cancelBlock_;
    std::shared_ptr<pf::Operation> cacheOperation_;
    std::function<void()> onCancel_;  // leaves the manager's running list
    // The manager fills in onCancel_ directly, under mutex_.
    friend class IMXWebImageManager;
};

class IMXWebImageManager : public pf::Object, public std::enable_shared_from_this<IMXWebImageManager> {
public:
    static std::shared_ptr<IMXWebImageManager> sharedManager();
    static std::shared_ptr<IMXWebImageManager> create();

    /// The URL may be a URL object or a string; anything else counts as none.
    std::shared_ptr<IMXWebImageCombinedOperation> downloadWithURL(const pf::Value& url, IMXManagerOptions options,
                                                                  IMXWebImageDownloaderProgressBlock progress,
                                                                  IMXWebImageCompletedWithFinishedBlock completed);
    std::shared_ptr<IMXWebImageCombinedOperation> downloadWithURL(const pf::URLPtr& url, IMXManagerOptions options,
                                                                  IMXWebImageDownloaderProgressBlock progress,
                                                                  IMXWebImageCompletedWithFinishedBlock completed);

    std::string cacheKeyForURL(const pf::URLPtr& url) const;
    bool diskImageExistsForURL(const pf::URLPtr& url) const;
    void cancelAll();
    bool isRunning() const;
    std::size_t runningOperationCount() const;
    // The URL must not be null. URLs are matched with isEqual, not by pointer.
    bool isFailedURL(const pf::URLPtr& url) const;

    void setDelegate(std::weak_ptr<IMXWebImageManagerDelegate> delegate);
    // Null when none is set or the delegate has been destroyed, since the manager does not keep it
    // alive.
    std::shared_ptr<IMXWebImageManagerDelegate> delegate() const;
    const std::shared_ptr<IMXImageCache>& imageCache() const { return imageCache_; }
    void setImageCache(std::shared_ptr<IMXImageCache> cache) { imageCache_ = std::move(cache); }
    const std::shared_ptr<IMXWebImageDownloader>& imageDownloader() const { return imageDownloader_; }
    void setCacheKeyFilter(std::function<std::string(const pf::URLPtr&)> filter);

private:
    // Private so that managers are made through create(), because weak_from_this() needs a
    // shared_ptr owner.
    IMXWebImageManager();
    void remove(const std::shared_ptr<IMXWebImageCombinedOperation>& operation);
    // Picks the rest of the load from the cache's answer, where a null image means nothing was
    // found.
    void cacheAnswered(const std::shared_ptr<IMXWebImageCombinedOperation>& operation, const pf::URLPtr& url,
                       const std::string& key, IMXManagerOptions options, IMXWebImageDownloaderProgressBlock progress,
                       IMXWebImageCompletedWithFinishedBlock completed, const pf::ImagePtr& cached,
                       IMXCacheSource source);

    std::shared_ptr<IMXImageCache> imageCache_;
    std::shared_ptr<IMXWebImageDownloader> imageDownloader_;
    // Guards both the delegate and the key filter.
    mutable std::mutex delegateMutex_;
    std::weak_ptr<IMXWebImageManagerDelegate> delegate_;
    std::function<std::string(const pf::URLPtr&)> cacheKeyFilter_;
    mutable std::mutex failedMutex_;
    // Holds a URL once and keeps it until a load with the retry option succeeds.
    std::vector<pf::URLPtr> failedURLs_;
    mutable std::mutex runningMutex_;
    // These references keep a load alive when its caller drops the handle; the download callback
    // holds it only weakly.
    std::vector<std::shared_ptr<IMXWebImageCombinedOperation>> runningOperations_;
};
