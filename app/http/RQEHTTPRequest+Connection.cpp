// The transfer: engine headers, the read stream, persistent connections,
// the status check with its time-outs and retries, stream errors, tear-down.

#include <algorithm>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/net/NetworkErrors.h"

using rqe::detail::ConnectionRecord;
using rqe::detail::engine;

namespace {

// Before the first upload buffer has gone, a request waits this much longer.
constexpr double kFirstBufferTimeOutFactor = 1.5;

constexpr int kStreamEvents = static_cast<int>(pf::StreamEvent::HasBytesAvailable) |
                              static_cast<int>(pf::StreamEvent::ErrorOccurred) |
                              static_cast<int>(pf::StreamEvent::EndEncountered);

pf::ErrorPtr fileManagementError(std::string description, const pf::ErrorPtr& underlying) {
    pf::Dictionary info{{pf::kLocalizedDescriptionKey, std::move(description)}};
    if (underlying) info.set(pf::kUnderlyingErrorKey, underlying);
    return pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info));
}

}  // namespace

// ---- Engine headers ----

void RQEHTTPRequest::buildRequestHeaders() {
    if (haveBuiltRequestHeaders_) return;
    haveBuiltRequestHeaders_ = true;
    if (auto main = mainRequest()) {
        // A HEAD request measuring another one asks exactly what it would.
        if (auto headers = main->requestHeaders()) {
            for (const auto& [name, value] : *headers) addRequestHeader(name, value.stringValue());
        }
        return;
    }
    applyCookieHeader();
    bool hasUserAgent = requestHeaders_ && std::any_of(requestHeaders_->begin(), requestHeaders_->end(),
                                                       [](auto& e) { return asciiLowercase(e.first) == "user-agent"; });
    if (!hasUserAgent) {
        if (userAgentString_) {
            addRequestHeader("User-Agent", *userAgentString_);
        } else if (auto agent = defaultUserAgentString()) {
            addRequestHeader("User-Agent", *agent);
        }
    }
    if (allowCompressedResponse_) addRequestHeader("Accept-Encoding", "gzip");
    if (shouldCompressRequestBody_) addRequestHeader("Content-Encoding", "gzip");
    updatePartialDownloadSize();
    if (partialDownloadSize_ > 0) addRequestHeader("Range", pf::format("bytes=%llu-", partialDownloadSize_));
}

void RQEHTTPRequest::updatePartialDownloadSize() {
    if (!allowResumeForFileDownloads_ || !downloadDestinationPath_ || !temporaryFileDownloadPath_) return;
    auto files = pf::FileManager::defaultManager();
    if (!files->fileExistsAtPath(*temporaryFileDownloadPath_)) return;
    pf::ErrorPtr error;
    auto attributes = files->attributesOfItemAtPath(*temporaryFileDownloadPath_, &error);
    if (!attributes) {
        failWithError(fileManagementError(
            pf::format("Failed to get attributes for file at path '%@'", *temporaryFileDownloadPath_), error));
        return;
    }
    partialDownloadSize_ = static_cast<unsigned long long>((*attributes)[pf::kFileSize].integerValue());
}

// ---- Starting the transfer ----

void RQEHTTPRequest::startRequest() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    if (cancelled_) return;
    reportStarted();

    downloadComplete_ = false;
    complete_ = false;
    totalBytesRead_ = 0;
    lastBytesRead_ = 0;
    if (redirectCount_ == 0) originalURL_ = url_;
    takeBackUploadProgressIfAny();
    lastBytesSent_ = 0;
    contentLength_ = 0;
    responseHeaders_.reset();
    if (!downloadDestinationPath_) {
        rawResponseData_ = std::make_shared<pf::Data>();
        // A new body is checked from its start.
        dataDecompressor_.reset();
        inflatedSize_ = 0;
    }
    readStreamIsScheduled_ = false;

    auto files = pf::FileManager::defaultManager();
    pf::InputStreamPtr body;
    if (shouldStreamPostDataFromDisk_ && postBodyPieces_) {
        // Each send reads the files again (the body file too): they must still
        // hold what they held when appended, or the body would fall short of
        // its announced length.
        if (auto error = rqe::detail::checkBodyPieces(*postBodyPieces_)) {
            failWithError(error);
            cancelLoad();
            return;
        }
        body = rqe::detail::inputStreamWithBodyPieces(postBodyPieces_);
    } else if (shouldStreamPostDataFromDisk_ && postBodyFilePath_ && files->fileExistsAtPath(*postBodyFilePath_)) {
        bool compressed = compressedPostBodyFilePath_ && files->fileExistsAtPath(*compressedPostBodyFilePath_);
        body =
            pf::InputStream::inputStreamWithFileAtPath(compressed ? *compressedPostBodyFilePath_ : *postBodyFilePath_);
    } else if (postBody_ && !postBody_->empty()) {
        if (shouldCompressRequestBody_ && compressedPostBody_) {
            body = pf::InputStream::inputStreamWithData(compressedPostBody_);
        } else {
            body = pf::InputStream::inputStreamWithData(std::make_shared<const pf::Data>(*postBody_));
        }
    }
    if (body) body = throttledBodyStream(body);
    postBodyReadStream_ = body;
    readStream_ = body ? pf::HTTPReadStream::createForStreamedHTTPRequest(request_, body)
                       : pf::HTTPReadStream::createForHTTPRequest(request_);
    if (!readStream_) {
        failWithError(pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                                                 "Unable to create read stream"));
        return;
    }

    auto scheme = url_->scheme() ? asciiLowercase(*url_->scheme()) : std::string();
    if (scheme == "https" && clientCertificateIdentity_) readStream_->setTLSClientIdentity(clientCertificateIdentity_);
    applyProxyToReadStream();

    expirePersistentConnections();
    pf::HTTPReadStreamPtr oldStream;
    {
        std::lock_guard pool(engine().connectionsLock);
        auto host = url_->host();
        if (!host || !url_->scheme()) {
            connectionInfo_.reset();
            shouldAttemptPersistentConnection_ = false;
        }
        if (shouldAttemptPersistentConnection_) {
            const std::string urlScheme = *url_->scheme();
            const long port = url_->port().value_or(0);
            auto& records = engine().persistentConnectionsPool;
            auto matches = [&](const ConnectionRecord& r) {
                return r.host == *host && r.scheme == urlScheme && r.port == port;
            };
            if (connectionInfo_) {
                bool expired = connectionInfo_->expires && *connectionInfo_->expires < pf::Date::now();
                if (expired) records.erase(std::remove(records.begin(), records.end(), connectionInfo_), records.end());
                if (!matches(*connectionInfo_) || expired || connectionInfo_->request) connectionInfo_.reset();
            }
            if (!connectionInfo_) {
                for (const auto& r : records) {
                    if (!r->request && matches(*r)) connectionInfo_ = r;
                }
            }
            if (connectionInfo_ && connectionInfo_->stream) oldStream = connectionInfo_->stream;
            if (!connectionInfo_) {
                connectionInfo_ = std::make_shared<ConnectionRecord>();
                connectionInfo_->id = ++engine().nextConnectionNumberToCreate;
                connectionInfo_->host = *host;
                connectionInfo_->port = port;
                connectionInfo_->scheme = urlScheme;
                records.push_back(connectionInfo_);
            }
            if (!requestID_) requestID_ = ++engine().nextRequestID;
            connectionInfo_->request = requestID_;
            connectionInfo_->stream = readStream_;
            readStream_->setShouldAttemptPersistentConnection(true);
            readStream_->setProperty(RQEStreamIDKey, connectionInfo_->id);
        }
    }

    // A transfer starting while the throttle sleeps waits for it to wake.
    if (!throttleWakeUpTime() || *throttleWakeUpTime() <= pf::Date::now() || !isBandwidthThrottled()) {
        scheduleReadStream();
    }
    std::weak_ptr<RQEHTTPRequest> weak = keep;
    // The idle deadline and its check exist before open() sends anything: a
    // peer that has the request in hand knows the time-out is already running.
    lastActivityTime_ = pf::Date::now();
    setStatusTimer(loop_->addStatusCheck([weak] {
        auto me = weak.lock();
        if (!me) return;
        me->checkRequestStatus();
        if (!me->inProgress_) me->setStatusTimer(nullptr);
    }));
    bool opened = readStream_->setClient(kStreamEvents, [weak](pf::HTTPReadStream&, pf::StreamEvent event) {
        if (auto me = weak.lock()) me->handleNetworkEvent(event);
    });
    opened = opened && readStream_->open();
    if (oldStream && oldStream != readStream_) oldStream->close();
    oldStream.reset();

    if (!opened) {
        setStatusTimer(nullptr);
        connectionCanBeReused_ = false;
        destroyReadStream();
        failWithError(pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                                                 "Unable to start HTTP connection"));
        return;
    }
    resetProgressAtStart();
}

void RQEHTTPRequest::setStatusTimer(std::shared_ptr<rqe::detail::RepeatingTimer> timer) {
    if (statusTimer_ == timer) return;
    if (statusTimer_) statusTimer_->invalidate();
    statusTimer_ = std::move(timer);
}

// ---- Status check and time-outs ----

void RQEHTTPRequest::checkRequestStatus() {
    auto keep = self();
    std::unique_lock lock(cancelledLock_);
    if (cancelled_ || complete_) return;
    performThrottling();
    if (shouldTimeOut()) {
        if (retryCount_ < numberOfTimesToRetryOnTimeout_) {
            updatePartialDownloadSize();
            if (error_) return;
            if (partialDownloadSize_ > 0 && request_) {
                (void)request_->setHeaderFieldValue("Range", pf::format("bytes=%llu-", partialDownloadSize_));
            }
            ++retryCount_;
            unscheduleReadStream();
            // The stalled connection is not used again.
            {
                std::lock_guard pool(engine().connectionsLock);
                if (connectionInfo_) {
                    connectionInfo_->request.reset();
                    auto& records = engine().persistentConnectionsPool;
                    records.erase(std::remove(records.begin(), records.end(), connectionInfo_), records.end());
                    connectionInfo_.reset();
                }
            }
            connectionCanBeReused_ = false;
            destroyReadStream();
            if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
            fileDownloadOutputStream_.reset();
            if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
            inflatedFileDownloadOutputStream_.reset();
            startRequest();
            return;
        }
        failWithError(requestTimedOutError());
        cancelLoad();
        complete_ = true;
        return;
    }
    if (readStream_) {
        if (postLength_ > 0) {
            lastBytesSent_ = totalBytesSent_;
            totalBytesSent_ = readStream_->requestBytesWrittenCount();
            if (totalBytesSent_ > lastBytesSent_) lastActivityTime_ = pf::Date::now();
        }
        updateProgressIndicators();
    }
}

bool RQEHTTPRequest::shouldTimeOut() const {
    if (!readStream_ || !readStreamIsScheduled_ || !lastActivityTime_ || timeOutSeconds_ <= 0) return false;
    double idle = pf::Date::now().timeIntervalSinceDate(*lastActivityTime_);
    if (idle <= timeOutSeconds_) return false;
    if (postLength_ == 0 || (uploadBufferSize_ > 0 && totalBytesSent_ > uploadBufferSize_)) return true;
    return idle > timeOutSeconds_ * kFirstBufferTimeOutFactor;
}

// ---- Stream errors ----

std::string RQEHTTPRequest::connectionFailureDescription(const pf::ErrorPtr& underlying) {
    std::string description = "A connection failure occurred";
    if (underlying && underlying->domain() == pf::kOSStatusErrorDomain && underlying->code() >= pf::kSSLErrorFirst &&
        underlying->code() <= pf::kSSLErrorLast) {
        description = pf::format(
            "%@: SSL problem (Possible causes may include a bad/expired/self-signed certificate, clock set to wrong "
            "date)",
            description);
    }
    return description;
}

void RQEHTTPRequest::handleStreamError() {
    pf::ErrorPtr underlying = readStream_ ? readStream_->copyError() : nullptr;
    if (error_) {
        cancelLoad();
        checkRequestStatus();
        return;
    }
    bool deadConnection =
        underlying &&
        ((underlying->domain() == pf::kPOSIXErrorDomain &&
          (underlying->code() == pf::kPOSIXErrorENOTCONN || underlying->code() == pf::kPOSIXErrorEPIPE)) ||
         (underlying->domain() == pf::kCFNetworkErrorDomain &&
          underlying->code() == pf::kCFNetworkErrorNetworkConnectionLost));
    if (deadConnection && retryUsingNewConnection()) return;
    // The body itself could not be read (a file of it was cut or removed while
    // it was sent): that is the request's error as it stands.
    if (underlying && underlying->domain() == RQEHTTPRequestErrorDomain) {
        cancelLoad();
        failWithError(underlying);
        checkRequestStatus();
        return;
    }
    pf::Dictionary info{{pf::kLocalizedDescriptionKey, connectionFailureDescription(underlying)}};
    if (underlying) info.set(pf::kUnderlyingErrorKey, underlying);
    cancelLoad();
    failWithError(pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeConnectionFailure, std::move(info)));
    checkRequestStatus();
}

bool RQEHTTPRequest::retryUsingNewConnection() {
    if (retryCount_ != 0) return false;
    willRetryRequest_ = true;
    cancelLoad();
    willRetryRequest_ = false;
    {
        std::lock_guard pool(engine().connectionsLock);
        if (connectionInfo_) {
            connectionInfo_->request.reset();
            auto& records = engine().persistentConnectionsPool;
            records.erase(std::remove(records.begin(), records.end(), connectionInfo_), records.end());
        }
        connectionInfo_.reset();
    }
    ++retryCount_;
    startRequest();
    return true;
}

// ---- Tear-down ----

void RQEHTTPRequest::cancelLoad() {
    destroyReadStream();
    if (postBodyReadStream_) postBodyReadStream_->close();
    postBodyReadStream_.reset();
    // A transfer that did not reach its end leaves no partial body behind,
    // unless the download is to be resumed.
    bool ended = downloadComplete_;
    if (rawResponseData_) {
        if (!ended) rawResponseData_.reset();
    } else if (temporaryFileDownloadPath_) {
        if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
        fileDownloadOutputStream_.reset();
        if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
        inflatedFileDownloadOutputStream_.reset();
        if (!ended) {
            if (!allowResumeForFileDownloads_) (void)removeTemporaryDownloadFile();
            (void)removeTemporaryUncompressedDownloadFile();
        }
    }
    if (authenticationNeeded_ == 0 && !willRetryRequest_ && didCreateTemporaryPostDataFile_) {
        (void)removeTemporaryUploadFile();
        (void)removeTemporaryCompressedUploadFile();
        didCreateTemporaryPostDataFile_ = false;
    }
}

bool RQEHTTPRequest::removeFileAtPath(const std::string& path, pf::ErrorPtr* error) {
    auto files = pf::FileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return true;
    pf::ErrorPtr underlying;
    if (files->removeItemAtPath(path, &underlying)) return true;
    if (error) *error = fileManagementError(pf::format("Failed to delete file at path '%@'", path), underlying);
    return false;
}

bool RQEHTTPRequest::removeTemporaryFile(std::optional<std::string>& field) {
    if (!field) return true;
    pf::ErrorPtr error;
    bool removed = removeFileAtPath(*field, &error);
    if (!removed && !destroying_) failWithError(error);
    field.reset();
    return removed;
}

bool RQEHTTPRequest::removeTemporaryDownloadFile() {
    return removeTemporaryFile(temporaryFileDownloadPath_);
}
bool RQEHTTPRequest::removeTemporaryUncompressedDownloadFile() {
    return removeTemporaryFile(temporaryUncompressedDataDownloadPath_);
}
bool RQEHTTPRequest::removeTemporaryUploadFile() {
    return removeTemporaryFile(postBodyFilePath_);
}
bool RQEHTTPRequest::removeTemporaryCompressedUploadFile() {
    return removeTemporaryFile(compressedPostBodyFilePath_);
}

// ---- Stream scheduling ----

void RQEHTTPRequest::scheduleReadStream() {
    if (!readStream_ || readStreamIsScheduled_) return;
    {
        std::lock_guard pool(engine().connectionsLock);
        ++engine().runningRequestCount;
        // Already shown and no hide on its way: no hand-over to the main
        // thread (a request in flight keeps any delayed hide from hiding it).
        const bool shown = engine().networkActivityIndicatorVisible && engine().indicatorHidesQueued == 0;
        if (engine().shouldUpdateNetworkActivityIndicator && !shown) showNetworkActivityIndicator();
    }
    lastActivityTime_ = pf::Date::now();
    readStream_->scheduleWithTarget(loop_->eventTarget());
    readStreamIsScheduled_ = true;
}

void RQEHTTPRequest::unscheduleReadStream() {
    if (!readStream_ || !readStreamIsScheduled_) return;
    bool idle;
    {
        std::lock_guard pool(engine().connectionsLock);
        --engine().runningRequestCount;
        idle = engine().runningRequestCount == 0 && engine().shouldUpdateNetworkActivityIndicator;
    }
    if (idle) hideNetworkActivityIndicatorAfterDelay();
    readStream_->setClient(0, nullptr);
    readStream_->unschedule();
    readStreamIsScheduled_ = false;
}

void RQEHTTPRequest::destroyReadStream() {
    if (!readStream_) return;
    unscheduleReadStream();
    // A stream whose connection stays for the next request is left open.
    if (!connectionCanBeReused_) readStream_->close();
    readStream_.reset();
}

void RQEHTTPRequest::expirePersistentConnections() {
    std::lock_guard pool(engine().connectionsLock);
    auto& records = engine().persistentConnectionsPool;
    auto now = pf::Date::now();
    for (auto it = records.begin(); it != records.end();) {
        const auto& r = **it;
        if (!r.request && (!r.expires || *r.expires <= now)) {
            if (r.stream) r.stream->close();
            it = records.erase(it);
        } else {
            ++it;
        }
    }
}

pf::HTTPReadStreamPtr RQEHTTPRequest::readStream() const {
    std::lock_guard lock(cancelledLock_);
    return readStream_;
}

std::optional<long> RQEHTTPRequest::connectionID() const {
    std::lock_guard pool(engine().connectionsLock);
    if (!connectionInfo_) return std::nullopt;
    return connectionInfo_->id;
}

// ---- Keep-alive ----

void RQEHTTPRequest::applyKeepAliveRule(const pf::HTTPMessage& response) {
    if (!shouldAttemptPersistentConnection_) return;
    std::string connection = asciiLowercase(response.headerFieldValue("Connection").value_or(""));
    if (!(response.version() != pf::kHTTPVersion1_0 || connection == "keep-alive") || connection == "close") return;
    auto keepAlive = response.headerFieldValue("Keep-Alive");
    if (!keepAlive) {
        connectionCanBeReused_ = true;
        return;
    }
    // "timeout=N" then, further on, "max=M"; what cannot be read counts as 0.
    auto readNumber = [](const std::string& text, std::size_t at) -> long {
        long value = 0;
        while (at < text.size() && text[at] == ' ') ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            value = value * 10 + (text[at] - '0');
            if (value > 1000000000) break;
            ++at;
        }
        return value;
    };
    long timeout = 0;
    long max = 0;
    auto t = keepAlive->find("timeout=");
    if (t != std::string::npos) timeout = readNumber(*keepAlive, t + 8);
    auto m = keepAlive->find("max=", t == std::string::npos ? 0 : t);
    if (m != std::string::npos) max = readNumber(*keepAlive, m + 4);
    if (max > 5) {
        connectionCanBeReused_ = true;
        persistentConnectionTimeoutSeconds_ = static_cast<double>(timeout);
    }
}

void RQEHTTPRequest::releaseConnection() {
    std::lock_guard pool(engine().connectionsLock);
    if (!connectionCanBeReused_) unscheduleReadStream();
    if (connectionInfo_) {
        connectionInfo_->request.reset();
        connectionInfo_->expires = pf::Date::now().dateByAddingTimeInterval(persistentConnectionTimeoutSeconds_);
    }
}
