// Start and stop of a download-and-play file, the self-test of its server,
// starting the player, the once-a-second supervision and the player's and
// the app's events.

#include <algorithm>

#include "app/foundation/VLFileLog.h"
#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "app/transfers/streamingproxy/VLTCPServer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"

namespace {

constexpr char kDnpStartClosedNotification[] = "VLDownloadAndPlayMovieClosedNotification";
// The self-test gives up after this many requests the server did not see.
constexpr std::int64_t kDnpStartSelfTestAttempts = 2;
// A player connection whose answer makes no progress this long is closed.
constexpr double kDnpStartIdleConnection = 10.0;
// A player starved this long is paused until data flows.
constexpr double kDnpStartStarved = 2.0;
// Without download data this long while the player waits: the time-out alert.
constexpr double kDnpStartAlertAfter = 90.0;
constexpr double kDnpStartStatWindow = 45.0;
constexpr double kDnpStartRestartGuard = 20.0;

void dnpStartLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("DownloadAndPlayFile", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

// Runs `call` with the player manager on the main thread, without waiting.
void dnpStartOnPlayer(const std::shared_ptr<ProxyManagerImpl>& m, std::function<void(PlayerManager&)> call) {
    if (!m) return;
    auto pm = m->playerManager();
    if (!pm) return;
    pf::Thread::performOnMainThread([pm, call = std::move(call)] { call(*pm); }, false);
}

}  // namespace

void DownloadAndPlayFile::resetStats() {
    downloadStatus = kDownloadAndPlayStopped;
    numActiveUploadRequestsWithUndownloadedData = minAvailableDataSizeForActiveUploadRequest = 0;
    timeOfLastMatch = downloadBenchmarkRate = lastDownloadResponseTime = downloadResponseTotalTime = 0;
    downloadResponseTotalTimeCount = 0;
    lastDownloadActivityTime = lastDownloadActivityTimeNonIdle = lastUploadActivityTime = 0;
    statDownloadStartCount = statDownloadStartCountPrev = 0;
    lastDownloadConnectionFailureTime = 0;
    hadDownloadConnectionFailure_ = false;
    lastEstiatedResponseDelay = 0;
    lastInternalRequestStartTime = 0;
    numInternalRequestAttempts = 0;
    statRecordingStartTime = DownloadAndPlayNow();
    invokedPlayLastTime = 0;
    unhandledStallCount = callPlayOnStallCount = 0;
    lastStatePlayingNotifTime = lastStallNotificationTime = 0;
    lastSeenPlaybackTime = lastSeenPlaybackTimeRecordedAtTime = 0;
    downloadCallbackSizeRequested = -1;
}

void DownloadAndPlayFile::startDownloadAndPlay() {
    auto keep = shared_from_this();
    examineAllConnectionsAndCloseAllIncoming(true, true, false);
    initLocalFileName();
    if (receivedDocumentLength < 1) {
        deleteLocalFile();
        receivedDocumentLength = -1;
        receivedDocumentContentType.reset();
    } else if (!createLocalFileWithSize(receivedDocumentLength)) {
        proxyFailedPlayOriginalMovie();
        return;
    }
    closeInternalConnection();
    examineAllConnectionsAndCloseAllIncoming(true, true, false);
    numInternalRequestAttempts = 0;
    retryConnectionDelay = 1.0;
    downloadRequestTimeout = vorrel ? 60.0 : 15.0;
    sendInternalRequestType(kInternalDownloadInternal);
}

void DownloadAndPlayFile::sendInternalRequestType(int kind) {
    auto m = manager();
    if (!m) return;
    auto keep = shared_from_this();
    if (internalDownloadRequest && internalDownloadRequest->isActive()) {
        const int inFlight = internalDownloadRequest->internalDownload;
        closeInternalConnection();
        // Counted as cancelled: an unseen request restarts the server first, or gives up.
        if ((inFlight != kInternalDownloadInternal || downloadStatus == kDownloadAndPlayStarting) &&
            !gotInternalRequest) {
            if (numInternalRequestAttempts >= kDnpStartSelfTestAttempts) {
                proxyFailedPlayOriginalMovie();
                return;
            }
            const std::uint16_t port = m->httpServer() ? m->httpServer()->port() : 0;
            m->stopHTTPServer();
            m->startHTTPServerOnPort(startPlayCalled ? port : 0);
        }
    }
    closeInternalConnection();
    if (kind == kInternalDownloadInternal) downloadStatus = kDownloadAndPlayStarting;
    if (!m->httpServer()) {
        proxyFailedPlayOriginalMovie();
        return;
    }
    localURLPath = pf::format("ProxyFile_%ld.mov", static_cast<long>(ordinal));
    localURL = pf::format("http://%@:%d/%@/%@", std::string("localhost"), static_cast<int>(m->httpServer()->port()),
                          VLTCPServer::pathToken(), *localURLPath);
    lastInternalRequestStartTime = DownloadAndPlayNow();
    ++numInternalRequestAttempts;
    gotInternalRequest = false;
    auto request = HTTPDownloadRequest::create(m, keep, 10, retryConnectionDelay, kind);
    internalDownloadRequest = request;
    if (!request->startDownloadRequestURL(pf::URL::URLWithString(*localURL), 0, 0,
                                          kind == kInternalDownloadInternal ? 0 : -1)) {
        // Told as a failure on the next turn, so that the retries do not nest.
        std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
        std::weak_ptr<HTTPDownloadRequest> weakRequest = request;
        m->performOnWorker(
            [weak, weakRequest, kind] {
                auto self = weak.lock();
                auto r = weakRequest.lock();
                if (!self || !r || self->internalDownloadRequest != r) return;
                self->internalDownloadRequest.reset();
                r->finalize();
                self->internalRequestEndedWithCode(kHTTPDownloaderFailed, nullptr, kind);
            },
            false);
    }
}

void DownloadAndPlayFile::internalRequestEndedWithCode(std::int64_t code, const pf::ErrorPtr& error, int kind) {
    (void)error;
    if (kind == kInternalDownloadInternal && downloadStatus != kDownloadAndPlayStarting) return;
    auto m = manager();
    if (!m) return;
    auto keep = shared_from_this();
    if (code == kHTTPDownloaderCancelled || code == kHTTPDownloaderFailed) {
        if (!gotInternalRequest) {
            if (numInternalRequestAttempts >= kDnpStartSelfTestAttempts) {
                dnpStartLog("internalRequestEndedWithCode", "The proxy's server did not answer: playing without it");
                closeInternalConnection();
                proxyFailedPlayOriginalMovie();
                return;
            }
            const std::uint16_t port = m->httpServer() ? m->httpServer()->port() : 0;
            m->stopHTTPServer();
            m->startHTTPServerOnPort(startPlayCalled ? port : 0);
        }
        // The request of this kind again (its end is no longer in flight).
        if (internalDownloadRequest) {
            internalDownloadRequest->finalize();
            internalDownloadRequest.reset();
        }
        sendInternalRequestType(kind);
        return;
    }
    if (code == kHTTPDownloaderEnded) {
        closeInternalConnection();
        if (kind == kInternalDownloadInternal && !onFirstResponseReceived()) proxyFailedPlayOriginalMovie();
    }
}

void DownloadAndPlayFile::closeInternalConnection() {
    auto request = std::move(internalDownloadRequest);
    internalDownloadRequest.reset();
    if (!request) return;
    if (auto d = request->downloadHTTPRequest()) {
        d->setDelegate(nullptr);
        d->cancel();
    }
    request->finalize();
}

bool DownloadAndPlayFile::onFirstResponseReceived() {
    downloadStatus = kDownloadAndPlayStarted;
    if (!createLocalFileWithSize(receivedDocumentLength)) return false;
    if (playNow) startPlayWithProxy(true);
    return true;
}

void DownloadAndPlayFile::startPlayWithProxy(bool withProxy) {
    startPlayCalled = true;
    unhandledStallCount = callPlayOnStallCount = 0;
    pf::URLPtr url = withProxy && localURL ? pf::URL::URLWithString(*localURL) : remoteURLOriginal;
    const long long length = receivedDocumentLength;
    const bool song = music;
    std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
    dnpStartOnPlayer(manager(), [url, withProxy, length, weak, song](PlayerManager& pm) {
        pm.startPlayURL(url, withProxy, length, weak.lock(), song);
    });
}

void DownloadAndPlayFile::proxyFailedPlayOriginalMovie() {
    // Over remote access the device's URL is not played directly.
    if (!vorrel) startPlayWithoutProxyPending = true;
    if (auto m = manager()) m->stopDownloadAndPlayOnThread(remoteURLOriginal, false, nullptr, true);
}

void DownloadAndPlayFile::stopDownloadAndPlayWithDelete(bool deleteFile) {
    auto keep = shared_from_this();
    localURLPath.reset();
    downloadCallback.reset();
    downloadCallbackSizeRequested = -1;
    closeInternalConnection();
    examineAllConnectionsAndCloseAllIncoming(true, true, false);
    if (deleteFile) {
        deleteLocalFile();
        receivedDocumentLength = -1;
        receivedDocumentContentType.reset();
    } else {
        truncateToContiguousAndClose();
    }
    downloadStatus = kDownloadAndPlayStopped;
    stopPending = stopPendingWithDelete = false;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kDnpStartClosedNotification, remoteURLOriginal);
}

void DownloadAndPlayFile::cancelAllDownloads() {
    for (const auto& d : std::vector<HTTPDownloadRequestPtr>(downloadRequests)) {
        d->cancelDownloadAsync(true, false);
        d->removeThisRequestAsync();
    }
}

void DownloadAndPlayFile::examineAllConnectionsAndCloseAllIncoming(bool closeAllIncoming, bool closeAllDownload,
                                                                   bool log) {
    (void)log;
    auto m = manager();
    const double now = DownloadAndPlayNow();
    bool matchNeeded = false;
    for (const auto& u : std::vector<HTTPUploadRequestPtr>(uploadRequests)) {
        HTTPConnection* connection = u->pendingConnection();
        if (!connection) continue;
        if (closeAllIncoming) {
            connection->invalidateWithCause(6);
            continue;
        }
        const bool starving =
            u->uploadRequestStatus == kUploadRequestWaiting ||
            (u->uploadRequestStatus == kUploadRequestSendingBody && u->readContext.bytesAvailable == 0);
        if (starving) {
            if (!m || m->notActive() || u->readContext.bytesAvailable > 0) continue;
            const double idle = now - u->lastUploadActivityTime;
            if (idle > kDnpStartStarved &&
                (downloadStatus == kDownloadAndPlaySeeking || downloadStatus == kDownloadAndPlayPlaying) &&
                !playPausedBecauseDataNotAvailable) {
                playPausedBecauseDataNotAvailable = true;
                dnpStartOnPlayer(m, [](PlayerManager& pm) { pm.pausePlayerOnMainThread(); });
            }
            if (idle > 0.5) matchNeeded = true;
            continue;
        }
        const double since = u->bytesSent > 0 ? u->timeOfLastSend : u->incomingRequestTime;
        if (now - since > kDnpStartIdleConnection) connection->invalidateWithCause(5);
    }
    if (closeAllDownload) {
        cancelAllDownloads();
    } else {
        for (const auto& d : std::vector<HTTPDownloadRequestPtr>(downloadRequests)) {
            isDownloadStalledForRequest(*d);
            if (d->timeoutHappened && d->isActive()) {
                dnpStartLog("examineAllConnections", "A download made no progress for %f s: cancelled",
                            downloadRequestTimeout);
                d->cancelDownloadAsync(true, true);
                d->removeThisRequestAsync();
            }
        }
    }
    if (auto r = internalDownloadRequest) {
        isDownloadStalledForRequest(*r);
        if (r->timeoutHappened && !gotInternalRequest && r->isActive()) {
            r->cancelDownloadAsync(true, true);
            r->removeThisRequestAsync();
        }
    }
    if (downloadStatus == kDownloadAndPlayStopped || downloadStatus == kDownloadAndPlayFinished ||
        everythingDownloaded) {
        if (matchNeeded) matchDownloadsAndUploadsAsync();
    } else if (downloadRequests.empty() || matchNeeded) {
        matchDownloadsAndUploadsAsync();
    }
}

void DownloadAndPlayFile::onTimerWithInfo(const OnTimerInfo& info) {
    auto m = manager();
    if (!m) return;
    auto keep = shared_from_this();
    const double now = DownloadAndPlayNow();
    examineAllConnectionsAndCloseAllIncoming(false, false, false);
    const bool playingStates = downloadStatus >= kDownloadAndPlayStarted && downloadStatus <= kDownloadAndPlayPlaying;
    if (m->notActive() && playingStates && now - lastUploadActivityTime > 1 && now - lastInternalRequestStartTime > 1) {
        numInternalRequestAttempts = 0;
        sendInternalRequestType(kInternalDownloadPing);
    }
    if (now - timeOfLastMatch > 0.5) matchDownloadsAndUploads();
    if (now - statRecordingStartTime > kDnpStartStatWindow) {
        statDownloadStartCountPrev =
            now - statRecordingStartTime > 2 * kDnpStartStatWindow ? 0 : statDownloadStartCount;
        statDownloadStartCount = 0;
        statRecordingStartTime = now;
    }
    if (downloadStatus == kDownloadAndPlayStopped || downloadStatus == kDownloadAndPlayFinished) {
        seenRecentActivity = false;
        return;
    }
    seenRecentActivity = now - lastDownloadActivityTime < 2 || now - lastUploadActivityTime < 2;
    if (!m->notActive()) {
        everythingDownloaded = isCompletelyDownloaded();
        if (everythingDownloaded || now - lastDownloadActivityTime < 5) {
            const bool positionStill = lastSeenPlaybackTimeRecordedAtTime > 0 &&
                                       now - lastSeenPlaybackTimeRecordedAtTime > 1 &&
                                       info.playbackTime == lastSeenPlaybackTime;
            const bool expectsMotion = (lastNotifType == kDnpNotifPaused && playPausedBecauseDataNotAvailable) ||
                                       (lastNotifType == kDnpNotifPlaying && !musicPlayerPaused);
            if (unhandledStallCount >= 1 || (expectsMotion && positionStill)) handleStallWithInfo(info);
        }
        bool waiting = playPausedBecauseDataNotAvailable;
        for (const auto& u : uploadRequests) {
            if (u->hasPendingRequest() && u->readContext.bytesAvailable == 0 &&
                (u->uploadRequestStatus == kUploadRequestWaiting ||
                 u->uploadRequestStatus == kUploadRequestSendingBody))
                waiting = true;
        }
        if (!everythingDownloaded && now - lastDownloadActivityTime > kDnpStartAlertAfter && waiting &&
            statDownloadStartCount > 0 && statDownloadStartCountPrev > 0) {
            std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
            dnpStartOnPlayer(m, [weak](PlayerManager& pm) { pm.onDownloadTimeoutOnMainThread(weak.lock()); });
        }
    }
    // The time is that of the last change of position, so that a still player shows.
    if (info.playbackTime != lastSeenPlaybackTime || lastSeenPlaybackTimeRecordedAtTime == 0) {
        lastSeenPlaybackTime = info.playbackTime;
        lastSeenPlaybackTimeRecordedAtTime = now;
    }
}

bool DownloadAndPlayFile::handleStallWithInfo(const OnTimerInfo& info) {
    auto m = manager();
    if (!m || m->notActive()) return false;
    const double now = DownloadAndPlayNow();
    if (lastStallNotificationTime > 0 && now - lastStallNotificationTime < 1) return false;
    if (invokedPlayLastTime > 0 && now - invokedPlayLastTime < 1) return false;
    if (callPlayOnStallCount <= 1) {
        playPausedBecauseDataNotAvailable = false;
        ++callPlayOnStallCount;
        dnpStartOnPlayer(m, [](PlayerManager& pm) { pm.callPlayOnMainThread(); });
        return true;
    }
    if ((lastNotifType == kDnpNotifPlaying || lastNotifType == kDnpNotifPaused) && now - lastUploadActivityTime > 5 &&
        now - lastStatePlayingNotifTime > 5 && lastUploadActivityTime < lastStatePlayingNotifTime &&
        info.playbackTime == lastSeenPlaybackTime && lastNotifType == kDnpNotifPlaying &&
        now - lastRestartTime > kDnpStartRestartGuard && localURL) {
        unhandledStallCount = callPlayOnStallCount = 0;
        lastRestartTime = now;
        playPausedBecauseDataNotAvailable = false;
        auto url = pf::URL::URLWithString(*localURL);
        dnpStartOnPlayer(m, [url](PlayerManager& pm) { pm.restartPlayOnMainThreadWithURL(url); });
        return true;
    }
    return false;
}

void DownloadAndPlayFile::closeConnectionsAndInvokePlay() {
    examineAllConnectionsAndCloseAllIncoming(true, false, false);
    invokedPlayLastTime = DownloadAndPlayNow();
    playPausedBecauseDataNotAvailable = false;
    dnpStartOnPlayer(manager(), [](PlayerManager& pm) { pm.callPlayOnMainThread(); });
}

void DownloadAndPlayFile::resumeDownloadAndPlay() {
    if (downloadStatus >= kDownloadAndPlayStarted && downloadStatus <= kDownloadAndPlayPlaying) {
        examineAllConnectionsAndCloseAllIncoming(true, false, false);
        invokedPlayLastTime = DownloadAndPlayNow();
        if (playNow) {
            playPausedBecauseDataNotAvailable = false;
            dnpStartOnPlayer(manager(), [](PlayerManager& pm) { pm.callPlayOnMainThread(); });
        }
    } else if (downloadStatus == kDownloadAndPlayStarting) {
        numInternalRequestAttempts = 0;
        sendInternalRequestType(kInternalDownloadInternal);
    } else {
        playPausedBecauseDataNotAvailable = false;
        dnpStartOnPlayer(manager(), [](PlayerManager& pm) { pm.closePlayerOnMainThread(); });
    }
}

// ---- player events ----

void DownloadAndPlayFile::moviePlayLoadStateDidChangeOnThread(long loadState) {
    if (loadState & 4) {
        lastNotifType = kDnpNotifStalled;
        lastStallNotificationTime = DownloadAndPlayNow();
        ++unhandledStallCount;
    } else if (loadState & 1) {
        lastNotifType = kDnpNotifPlayable;
    }
}

void DownloadAndPlayFile::moviePlaybackStateDidChangeOnThread(long playbackState) {
    switch (playbackState) {
        case 1:
            lastNotifType = kDnpNotifPlaying;
            lastStatePlayingNotifTime = DownloadAndPlayNow();
            unhandledStallCount = 0;
            if (downloadStatus != kDownloadAndPlayStopped) downloadStatus = kDownloadAndPlayPlaying;
            break;
        case 2:
            lastNotifType = kDnpNotifPaused;
            break;
        case 4:
        case 5:
            if (downloadStatus == kDownloadAndPlayPlaying) downloadStatus = kDownloadAndPlaySeeking;
            break;
        default:
            break;
    }
}

void DownloadAndPlayFile::moviePreparedToPlayOnThread() {
    lastNotifType = kDnpNotifPrepared;
}

void DownloadAndPlayFile::moviePlayBackDidFinishOnThread() {
    if (downloadStatus == kDownloadAndPlaySeeking || downloadStatus == kDownloadAndPlayPlaying)
        downloadStatus = kDownloadAndPlayFinished;
    examineAllConnectionsAndCloseAllIncoming(true, true, false);
}

void DownloadAndPlayFile::onMusicStatusChangedOnThread(long status) {
    if (status == 2) {
        lastNotifType = kDnpNotifAudioFailed;
    } else if (status == 1) {
        onMusicPlayStartedOnThread();
    }
}

void DownloadAndPlayFile::onMusicPlayStartedOnThread() {
    musicPlayerPaused = false;
    lastNotifType = kDnpNotifPlaying;
    lastStatePlayingNotifTime = DownloadAndPlayNow();
    if (downloadStatus == kDownloadAndPlayFinished) downloadStatus = kDownloadAndPlayPlaying;
}

void DownloadAndPlayFile::onMusicPausedOnThread() {
    musicPlayerPaused = true;
}

void DownloadAndPlayFile::onMusicResumedOnThread() {
    musicPlayerPaused = false;
}

void DownloadAndPlayFile::onMusicSeekOnThread() {
    if (downloadStatus == kDownloadAndPlayPlaying) matchDownloadsAndUploads();
}

// ---- app events ----

void DownloadAndPlayFile::prepareForBackgroundOnThread() {
    if (auto m = manager()) m->setNotActive(true);
    cancelAllDownloads();
    truncateToContiguousAndClose();
}

void DownloadAndPlayFile::onApplicationDidBecomeActive() {
    auto m = manager();
    if (!m) return;
    if (!m->isWorkerThread()) {
        std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
        m->performOnWorker(
            [weak] {
                if (auto self = weak.lock()) self->onApplicationDidBecomeActiveOnThread();
            },
            false);
        return;
    }
    onApplicationDidBecomeActiveOnThread();
}

void DownloadAndPlayFile::onApplicationDidBecomeActiveOnThread() {
    auto m = manager();
    if (!m) return;
    m->setNotActive(false);
    if (downloadStatus < kDownloadAndPlayStarted || downloadStatus > kDownloadAndPlayPlaying) return;
    if (!fileHandle && !createLocalFileWithSize(receivedDocumentLength)) {
        proxyFailedPlayOriginalMovie();
        return;
    }
    const double now = DownloadAndPlayNow();
    if (now - lastUploadActivityTime > 1 && now - lastInternalRequestStartTime > 1) {
        numInternalRequestAttempts = 0;
        sendInternalRequestType(kInternalDownloadPing);
    }
}

void DownloadAndPlayFile::onApplicationWillTerminate() {
    deleteLocalFile();
}
