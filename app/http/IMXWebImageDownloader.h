#pragma once

// Downloads images, one transfer per URL: a second request for a URL being
// downloaded joins the transfer. Each caller gets a token; cancelling it
// drops only that caller's callbacks, and the transfer is cancelled once no
// caller is left.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/http/IMXWebImageDownloaderOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"

enum class IMXDownloadOrder : long { FIFO = 0, LIFO = 1 };

class IMXWebImageDownloader;

/// One caller's registration for a URL.
struct IMXWebImageDownloadToken {
    pf::URLPtr url;
    unsigned long identifier = 0;
    std::weak_ptr<IMXWebImageDownloaderOperation> operation;
};

class IMXWebImageDownloader : public pf::Object, public std::enable_shared_from_this<IMXWebImageDownloader> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using HeadersFilter = std::function<Headers(const pf::URLPtr& url, const Headers& headers)>;

    static inline const std::string kAcceptValue = "image/webp,image/*;q=0.8";
    static constexpr double kTimeoutInterval = 15;

    static std::shared_ptr<IMXWebImageDownloader> sharedDownloader();
    static std::shared_ptr<IMXWebImageDownloader> create();
    ~IMXWebImageDownloader() override;

    /// Whether a relay device is selected now (read at creation for the
    /// concurrency, and at each cancel); none by default.
    static void setRelayDeviceSelectedProvider(std::function<bool()> provider);
    static bool relayDeviceSelected();

    void setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field);
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    void setHeadersFilter(HeadersFilter filter);
    /// Given to each transfer made from now on (`IMXWebImageDownloaderOperation::setKeptSideProvider`).
    void setKeptSideProvider(IMXWebImageKeptSideProvider provider);
    void setMaxConcurrentDownloads(long count);
    long maxConcurrentDownloads() const;
    std::size_t currentDownloadCount() const;
    void setExecutionOrder(IMXDownloadOrder order);
    IMXDownloadOrder executionOrder() const;

    /// Registers the callbacks; the new operation, or none when the call
    /// joined a running download or had no URL. `token`, when given, receives
    /// this caller's registration.
    std::shared_ptr<IMXWebImageDownloaderOperation> downloadImageWithURL(
        const pf::URLPtr& url, IMXDownloaderOptions options, IMXWebImageDownloaderProgressBlock progress,
        IMXWebImageDownloaderCompletedBlock completed, std::shared_ptr<IMXWebImageDownloadToken>* token = nullptr);
    /// Drops this caller's callbacks; the transfer stops when no caller is
    /// left (with a relay device selected, it is dropped and runs to its end).
    void cancel(const std::shared_ptr<IMXWebImageDownloadToken>& token);

private:
    // Shared, so that a report copies pointers, not the callers' closures.
    struct Entry {
        unsigned long identifier;
        std::shared_ptr<const IMXWebImageDownloaderProgressBlock> progress;
        std::shared_ptr<const IMXWebImageDownloaderCompletedBlock> completed;
    };
    struct URLEntry {
        std::vector<Entry> callbacks;
        std::weak_ptr<IMXWebImageDownloaderOperation> operation;
    };
    IMXWebImageDownloader();
    /// The progress callbacks registered for the URL.
    std::vector<std::shared_ptr<const IMXWebImageDownloaderProgressBlock>> progressCallbacksForURL(
        const std::string& url);
    /// The URL's callbacks; when `finished`, the URL's list is also removed,
    /// in the same step, if it is `op`'s (or `op` is gone).
    std::vector<Entry> takeCallbacksForURL(const std::string& url, bool finished,
                                           const std::shared_ptr<IMXWebImageDownloaderOperation>& op);
    void removeCallbacksForURL(const std::string& url, const std::shared_ptr<IMXWebImageDownloaderOperation>& op);
    static std::size_t progressCount(const std::vector<Entry>& entries);

    mutable std::mutex mutex_;
    Headers HTTPHeaders_;
    HeadersFilter headersFilter_;
    IMXWebImageKeptSideProvider keptSide_;
    IMXDownloadOrder executionOrder_ = IMXDownloadOrder::FIFO;
    std::weak_ptr<IMXWebImageDownloaderOperation> lastAddedOperation_;
    std::shared_ptr<pf::OperationQueue> downloadQueue_;
    std::shared_ptr<pf::DispatchQueue> barrierQueue_;
    std::unordered_map<std::string, URLEntry> URLCallbacks_;  // only on barrierQueue_
    unsigned long nextIdentifier_ = 0;
    // Entries with a progress callback, over all URLs: with none, a progress
    // report has nobody to look up.
    std::atomic<std::size_t> progressEntries_{0};
};
