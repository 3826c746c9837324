#pragma once

// One image transfer: a URL connection whose events run on the operation's
// own serial queue, the bytes gathered and decoded (and force-decoded) at
// the end, HTTP errors and undecodable bodies reported as errors. With
// IMXDownloadProgressive, each arrival of data also shows the rows decoded
// so far on the main thread (finished NO).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Image.h"

using IMXDownloaderOptions = unsigned long;
inline constexpr IMXDownloaderOptions IMXDownloadLowPriority = 1;
inline constexpr IMXDownloaderOptions IMXDownloadProgressive = 2;
inline constexpr IMXDownloaderOptions IMXDownloadUseURLCache = 4;
inline constexpr IMXDownloaderOptions IMXDownloadIgnoreCachedResponse = 8;
inline constexpr IMXDownloaderOptions IMXDownloadContinueInBackground = 16;
inline constexpr IMXDownloaderOptions IMXDownloadHandleCookies = 32;

inline constexpr const char* IMXWebImageErrorDomain = "IMXWebImageErrorDomain";
inline constexpr const char* IMXWebImageDownloadStartNotification = "IMXWebImageDownloadStartNotification";
inline constexpr const char* IMXWebImageDownloadStopNotification = "IMXWebImageDownloadStopNotification";

using IMXWebImageDownloaderProgressBlock = std::function<void(long long receivedSize, long long expectedSize)>;
using IMXWebImageDownloaderCompletedBlock = std::function<void(
    const pf::ImagePtr& image, const std::optional<pf::Data>& data, const pf::ErrorPtr& error, bool finished)>;
/// The longest side, in points, kept of the image a URL gives (0: all of it).
using IMXWebImageKeptSideProvider = std::function<double(const pf::URLPtr& url)>;

class IMXWebImageDownloaderOperation : public pf::Operation, public pf::URLConnectionDelegate {
public:
    static std::shared_ptr<IMXWebImageDownloaderOperation> create(pf::URLRequestPtr request,
                                                                  IMXDownloaderOptions options,
                                                                  IMXWebImageDownloaderProgressBlock progress,
                                                                  IMXWebImageDownloaderCompletedBlock completed,
                                                                  std::function<void()> cancelled);

    void start() override;
    void cancel() override;
    bool isAsynchronous() const override { return true; }
    bool isConcurrent() const override { return true; }
    /// `start` only hands the transfer to the operation's queue; a
    /// cancelled operation finishes in it, which its queue does on a worker.
    bool startsOnSchedulingThread() const override { return !isCancelled(); }
    /// A running transfer is dropped (finished, callbacks gone) without
    /// closing its connection; one not yet running is cancelled.
    void cancelIfRequestWasNotStarted();
    bool shouldContinueWhenAppEntersBackground() const { return options_ & IMXDownloadContinueInBackground; }

    const pf::URLRequestPtr& request() const { return request_; }
    IMXDownloaderOptions options() const { return options_; }
    /// Whether a cancel keeps the connection running (a relay device is selected).
    static void setKeepsConnectionOnCancel(std::function<bool()> predicate);
    /// Asked when the bytes are in: an image whose longer side exceeds the
    /// answer is decoded small (see `imx_imageWithData`), still above it, for
    /// whoever keeps it to fit. Set before the operation starts.
    void setKeptSideProvider(IMXWebImageKeptSideProvider provider) { keptSide_ = std::move(provider); }

    // URL connection delegate.
    void didReceiveResponse(pf::URLConnection& connection, const pf::HTTPURLResponsePtr& response) override;
    void didReceiveData(pf::URLConnection& connection, const pf::Data& data) override;
    void didFinishLoading(pf::URLConnection& connection) override;
    void didFailWithError(pf::URLConnection& connection, const pf::ErrorPtr& error) override;
    pf::CachedURLResponsePtr willCacheResponse(pf::URLConnection& connection, pf::CachedURLResponsePtr cached) override;

private:
    IMXWebImageDownloaderOperation(pf::URLRequestPtr request, IMXDownloaderOptions options,
                                   IMXWebImageDownloaderProgressBlock progress,
                                   IMXWebImageDownloaderCompletedBlock completed, std::function<void()> cancelled);
    void cancelInternal(bool closeConnection);
    void done();
    void reset();
    void complete(const pf::ImagePtr& image, std::optional<pf::Data> data, const pf::ErrorPtr& error);
    void endBackgroundTask();
    void releaseThread();
    /// Image 0 of the bytes so far, drawn into a bitmap of the announced
    /// pixel size; none before the header or the first row, or at the end.
    pf::ImagePtr partialImage(pf::Data soFar, long long received);
    static bool keepsConnectionOnCancel();

    std::recursive_mutex mutex_;
    pf::URLRequestPtr request_;
    IMXDownloaderOptions options_;
    // Shared: a report takes a pointer to run outside the lock, not a copy of the closure.
    std::shared_ptr<const IMXWebImageDownloaderProgressBlock> progressBlock_;
    std::shared_ptr<const IMXWebImageDownloaderCompletedBlock> completedBlock_;
    std::function<void()> cancelBlock_;
    IMXWebImageKeptSideProvider keptSide_;
    std::shared_ptr<pf::DispatchQueue> queue_;  // the thread the operation occupies once started
    std::shared_ptr<pf::URLConnection> connection_;
    pf::Data imageData_;
    long long expectedSize_ = 0;
    // Pixel size learnt from the partial data; touched only on the operation's queue.
    unsigned long width_ = 0;
    unsigned long height_ = 0;
    bool responseFromCached_ = true;
    bool started_ = false;
    bool ended_ = false;
    bool threadReleased_ = false;
    unsigned long backgroundTaskId_ = 0;
};
