#pragma once

// One ranged GET of a download-and-play file: from the device, writing what
// arrives into the local file at its offset, or from the proxy's own server
// as its self-test. Keeps the timing and rate figures the matching pass
// reads, follows up to 4 redirects and tells its file when it ends. On the
// proxy's worker thread.

#include <cstdint>
#include <memory>

#include "app/transfers/downloadandplay/DownloadedRange.h"
#include "app/transfers/downloadandplay/HTTPDownloader.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

class DownloadAndPlayFile;
class ProxyManagerImpl;

/// Reads an answer's range and length: "Content-Range" as "bytes %lld-%lld/%lld"
/// (`hasRange` only when all three are there), else "Content-Length" into
/// `total`. Answers how many values were read.
int parseContentRangeOrLength(const pf::Dictionary& headers, bool* hasRange, std::int64_t* first, std::int64_t* last,
                              std::int64_t* total);

inline constexpr int kDownloadRequestCreated = 0;
inline constexpr int kDownloadRequestStarting = 1;
inline constexpr int kDownloadRequestSent = 2;
inline constexpr int kDownloadRequestReceiving = 3;
inline constexpr int kDownloadRequestCancelling = 4;
inline constexpr int kDownloadRequestCancelled = 5;
inline constexpr int kDownloadRequestCompleted = 6;
inline constexpr int kDownloadRequestFailed = 7;

inline constexpr int kInternalDownloadNone = 0;
inline constexpr int kInternalDownloadInternal = 1;
inline constexpr int kInternalDownloadPing = 2;

/// A download follows at most this many redirects.
inline constexpr std::int64_t kDownloadRequestMaxRedirects = 4;

class HTTPDownloadRequest : public pf::Object,
                            public HTTPDownloadRequestProtocol,
                            public std::enable_shared_from_this<HTTPDownloadRequest> {
public:
    /// A device download (kind 0) joins its file's downloadRequests.
    static std::shared_ptr<HTTPDownloadRequest> create(const std::shared_ptr<ProxyManagerImpl>& manager,
                                                       const std::shared_ptr<DownloadAndPlayFile>& file,
                                                       long retryMaxCount, double retryConnectionDelay, int internal);
    ~HTTPDownloadRequest() override;

    /// `end` -1: open. True when the GET was sent.
    bool startDownloadRequestURL(const pf::URLPtr& url, std::int64_t atOffset, std::int64_t rangeStart,
                                 std::int64_t end);
    void cancelDownloadAsync(bool async, bool onError);
    void setPauseDownload(bool paused);
    void removeThisRequest();
    void removeThisRequestAsync();
    void finalize();

    std::int64_t ordinal() const override { return ordinal_; }
    void downloadEndedWithCode(std::int64_t code, const pf::ErrorPtr& error) override;
    void didReceiveResponseHeaders(const pf::Dictionary& headers, std::int64_t code) override;
    std::int64_t didReceiveData(const std::uint8_t* bytes, std::int64_t length, std::int64_t offset) override;

    std::shared_ptr<DownloadAndPlayFile> file() const { return downloadFile_.lock(); }
    const DownloadedRangePtr& curDownloadedRange() const { return curDownloadedRange_; }
    void setCurDownloadedRange(DownloadedRangePtr range) { curDownloadedRange_ = std::move(range); }
    const HTTPDownloaderPtr& downloadHTTPRequest() const { return downloadHTTPRequest_; }
    bool isActive() const {
        return downloadRequestStatus >= kDownloadRequestStarting && downloadRequestStatus <= kDownloadRequestReceiving;
    }
    /// The requested end, or the document's last byte (or no limit) when open.
    std::int64_t effectiveRequestedEnd() const;

    int downloadRequestStatus = kDownloadRequestCreated;
    bool paused = false;
    bool adjustRangeOnConnectionEndCalled = false;
    bool idleRequest = false;
    int internalDownload = kInternalDownloadNone;
    bool addedToDownloadRequests = false;
    std::int64_t writeToOffset = 0;
    std::int64_t requestedRangeStart = 0;
    std::int64_t requestedRangeEnd = -1;
    std::int64_t receivedRangeEnd = 0;
    bool receivedRange = false;
    std::int64_t receivedContentLength = -1;
    double timeOfDownloadStart = 0;
    double timeOfDownloadResume = 0;
    double lastDownloadedTime = 0;
    std::int64_t downloadedSize = 0;
    std::int64_t receivedLastByteOffset = -1;
    double downloadBenchmarkStarted = 0;
    double downloadBenchmarkStartedNext = 0;
    std::int64_t downloadSizeAtBenchmarkStart = 0;
    std::int64_t downloadSizeAtBenchmarkStartNext = 0;
    double downloadBenchmarkRate = 0;
    std::int64_t minDistanceFromUpload = kDownloadAndPlayNoLimit;
    bool timeoutHappened = false;
    std::int64_t redirectCount = 0;

private:
    HTTPDownloadRequest() = default;
    void failWrite();

    std::int64_t ordinal_ = 0;
    std::weak_ptr<ProxyManagerImpl> proxyManager_;
    std::weak_ptr<DownloadAndPlayFile> downloadFile_;
    DownloadedRangePtr curDownloadedRange_;
    HTTPDownloaderPtr downloadHTTPRequest_;
};

using HTTPDownloadRequestPtr = std::shared_ptr<HTTPDownloadRequest>;
