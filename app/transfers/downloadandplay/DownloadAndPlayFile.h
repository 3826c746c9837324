#pragma once

// One remote document handled by the download-and-play proxy: a sparse
// local copy of its full length, the list of ranges of it that are on disk,
// the device downloads that fill it and the player requests answered from
// it. The data path and the player protocol are in DownloadAndPlayFile.cpp,
// the matching pass in +Matching, start, self-test and supervision in +Start.
// Everything runs on the proxy's worker thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/netmanager/ProxyManager.h"
#include "app/transfers/downloadandplay/DownloadedRange.h"
#include "app/transfers/downloadandplay/HTTPDownloadRequest.h"
#include "app/transfers/downloadandplay/HTTPServer.h"
#include "app/transfers/downloadandplay/HTTPUploadRequest.h"
#include "app/transfers/downloadandplay/OnTimerInfo.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class ProxyManagerImpl;

// downloadStatus
inline constexpr int kDownloadAndPlayStopped = 0;
inline constexpr int kDownloadAndPlayStarting = 1;
inline constexpr int kDownloadAndPlayStarted = 2;
inline constexpr int kDownloadAndPlaySeeking = 3;
inline constexpr int kDownloadAndPlayPlaying = 4;
inline constexpr int kDownloadAndPlayFinished = 5;

// lastNotifType
inline constexpr int kDnpNotifNone = 0;
inline constexpr int kDnpNotifPrepared = 1;
inline constexpr int kDnpNotifPlaying = 2;
inline constexpr int kDnpNotifPaused = 3;
inline constexpr int kDnpNotifPlayable = 4;
inline constexpr int kDnpNotifStalled = 5;
inline constexpr int kDnpNotifAudioFailed = 6;

/// The default rate before anything was measured, bytes per second.
inline constexpr double kDownloadAndPlayDefaultRate = 1000000.0;
/// The answer delay assumed before one was measured.
inline constexpr double kDownloadAndPlayRemoteAnswerDelay = 30.0;
inline constexpr double kDownloadAndPlayLocalAnswerDelay = 0.5;

class DownloadAndPlayFile : public pf::Object, public std::enable_shared_from_this<DownloadAndPlayFile> {
public:
    static std::shared_ptr<DownloadAndPlayFile> create(const std::shared_ptr<ProxyManagerImpl>& manager);
    ~DownloadAndPlayFile() override;

    // ---- ranges ----
    void insertRangeAfter(const DownloadedRangePtr& range, const DownloadedRangePtr& after);
    void insertRangeBefore(const DownloadedRangePtr& range, const DownloadedRangePtr& before);
    void insertLastRange(const DownloadedRangePtr& range);
    void deleteRange(const DownloadedRangePtr& range);
    void deleteAllRanges();
    void mergeDownloadedRanges();
    void truncateRangesByLength(std::int64_t length);
    /// Bytes valid from the document's start.
    std::int64_t contiguousPrefix() const;
    bool isCompletelyDownloaded() const;
    std::vector<DownloadedRangePtr> ranges() const;
    bool adjustDownloadedRangeOnDataReceivedByRequest(HTTPDownloadRequest& request, std::int64_t start,
                                                      std::int64_t end);
    void adjustDownloadedRangeOnConnectionEndForRequest(HTTPDownloadRequest& request);
    void eraseHTTPRequestFromDownloadedRanges(HTTPDownloadRequest& request);

    // ---- estimates and the matching pass (+Matching) ----
    double estimateDelayBeforeDownloadedOffsetByDownloadRequest(std::int64_t offset, HTTPDownloadRequest& request);
    double estimateDelayBeforeDownloadedOffsetAfterNewDownloadStart(std::int64_t offset, std::int64_t start);
    bool isDownloadStalledForRequest(HTTPDownloadRequest& request);
    void matchDownloadsAndUploads();
    void matchDownloadsAndUploadsAsync();

    // ---- local file ----
    bool createLocalFileWithSize(std::int64_t length);
    void initLocalFileName();
    void closeFile();
    void deleteLocalFile();
    void truncateLocalFile();
    void truncateToContiguousAndClose();
    /// Writes at `offset`; false when the bytes could not all be written.
    bool writeLocal(const std::uint8_t* bytes, std::size_t size, std::int64_t offset);
    long readLocal(std::uint8_t* bytes, std::size_t size, std::int64_t offset) const;
    /// Sends up to `size` bytes from `offset` to `stream` without reading
    /// them into memory: as `SocketOutputStream::writeFromFile` answers.
    long sendLocal(pf::SocketOutputStream& stream, std::size_t size, std::int64_t offset) const;

    // ---- download callback ----
    void setDownloadCallbackOnThread(const std::shared_ptr<ProxyManagerDownloadCallback>& callback, std::int64_t size);
    void checkAndCallDownloadCallback();

    /// The player protocol's part of this file; true when handled.
    bool didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                              const pf::HTTPMessagePtr& message);

    // ---- start, self-test and supervision (+Start) ----
    void resetStats();
    void startDownloadAndPlay();
    void stopDownloadAndPlayWithDelete(bool deleteFile);
    void sendInternalRequestType(int kind);
    void internalRequestEndedWithCode(std::int64_t code, const pf::ErrorPtr& error, int kind);
    void closeInternalConnection();
    bool onFirstResponseReceived();
    void startPlayWithProxy(bool withProxy);
    void proxyFailedPlayOriginalMovie();
    void resumeDownloadAndPlay();
    void closeConnectionsAndInvokePlay();
    void onTimerWithInfo(const OnTimerInfo& info);
    void examineAllConnectionsAndCloseAllIncoming(bool closeAllIncoming, bool closeAllDownload, bool log);
    bool handleStallWithInfo(const OnTimerInfo& info);
    void moviePlayLoadStateDidChangeOnThread(long loadState);
    void moviePlaybackStateDidChangeOnThread(long playbackState);
    void moviePreparedToPlayOnThread();
    void moviePlayBackDidFinishOnThread();
    void onMusicStatusChangedOnThread(long status);
    void onMusicPlayStartedOnThread();
    void onMusicPausedOnThread();
    void onMusicResumedOnThread();
    void onMusicSeekOnThread();
    void prepareForBackgroundOnThread();
    void onApplicationDidBecomeActive();
    void onApplicationDidBecomeActiveOnThread();
    void onApplicationWillResignActiveOnThread() {}
    void onApplicationWillTerminate();
    bool isWorking() const { return downloadStatus != kDownloadAndPlayStopped && !stopPending; }
    /// Drops every request and the manager: the file is going.
    void detachFromManager();

    std::shared_ptr<ProxyManagerImpl> manager() const { return proxyManager_.lock(); }
    bool hadDownloadConnectionFailure() const { return hadDownloadConnectionFailure_; }
    std::string contentType() const { return receivedDocumentContentType.value_or("application/octet-stream"); }
    /// The downloads of downloadRequests still running (status 1 to 3).
    std::vector<HTTPDownloadRequestPtr> activeDownloads() const;

    std::int64_t ordinal = 0;
    std::shared_ptr<pf::FileHandle> fileHandle;
    bool everythingDownloaded = false;
    bool playNow = false;
    bool music = false;
    bool matchDownloadsAndUploadsPending = false;
    int downloadStatus = kDownloadAndPlayStopped;
    std::vector<HTTPDownloadRequestPtr> downloadRequests;
    std::int64_t receivedDocumentLength = -1;
    std::optional<std::string> receivedDocumentContentType;
    HTTPDownloadRequestPtr internalDownloadRequest;
    DownloadedRangePtr downloadedRangesFirst;
    DownloadedRangePtr downloadedRangesLast;
    std::int64_t downloadedRangesCount = 0;
    std::vector<HTTPUploadRequestPtr> uploadRequests;
    std::int64_t numActiveUploadRequestsWithUndownloadedData = 0;
    std::int64_t minAvailableDataSizeForActiveUploadRequest = 0;
    double timeOfLastMatch = 0;
    double downloadBenchmarkRate = 0;
    double lastDownloadResponseTime = 0;
    double downloadResponseTotalTime = 0;
    std::int64_t downloadResponseTotalTimeCount = 0;
    double lastDownloadActivityTime = 0;
    double lastDownloadActivityTimeNonIdle = 0;
    double lastUploadActivityTime = 0;
    bool vorrel = false;
    double retryConnectionDelay = 1.0;
    double downloadRequestTimeout = 15.0;
    std::int64_t statDownloadStartCount = 0;
    double lastDownloadConnectionFailureTime = 0;
    bool removePending = false;
    double lastEstiatedResponseDelay = 0;
    std::int64_t downloadCallbackSizeRequested = -1;
    pf::URLPtr remoteURLOriginal;
    pf::URLPtr remoteURLCurrent;
    std::optional<std::string> localURLPath;
    std::optional<std::string> localURL;
    std::string downloadedPath;
    std::shared_ptr<ProxyManagerDownloadCallback> downloadCallback;

    // start, self-test and supervision
    double lastInternalRequestStartTime = 0;
    std::int64_t numInternalRequestAttempts = 0;
    bool gotInternalRequest = false;
    bool seenRecentActivity = false;
    double statRecordingStartTime = 0;
    std::int64_t statDownloadStartCountPrev = 0;
    bool stopPending = false;
    bool stopPendingWithDelete = false;
    bool startDownloadAndPlayPending = false;
    bool startPlayWithoutProxyPending = false;
    bool startPlayCalled = false;
    double lastRestartTime = 0;
    double invokedPlayLastTime = 0;
    bool playPausedBecauseDataNotAvailable = false;
    std::int64_t unhandledStallCount = 0;
    std::int64_t callPlayOnStallCount = 0;
    bool musicPlayerPaused = false;
    int lastNotifType = kDnpNotifNone;
    double lastStatePlayingNotifTime = 0;
    double lastStallNotificationTime = 0;
    double lastSeenPlaybackTime = 0;
    double lastSeenPlaybackTimeRecordedAtTime = 0;

private:
    DownloadAndPlayFile() = default;
    void wakeUploadsForData(std::int64_t a, std::int64_t e);
    void cancelAllDownloads();

    std::weak_ptr<ProxyManagerImpl> proxyManager_;
    bool downloadFinishPosted_ = false;
    bool hadDownloadConnectionFailure_ = false;  // lastDownloadConnectionFailureTime is set
    bool delayedMatchQueued_ = false;

    friend class HTTPDownloadRequest;  // the finish notification goes once per download of the whole
};

using DownloadAndPlayFilePtr = std::shared_ptr<DownloadAndPlayFile>;
