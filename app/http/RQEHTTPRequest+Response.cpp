// The response: headers, redirects, the body into memory, a file or the
// delegate, the end of the stream, and answers from the download cache.

#include <algorithm>
#include <vector>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEDataDecompressor.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UUID.h"

using rqe::detail::engine;

namespace {

// Read sizes by the expected body size: small bodies allocate little, large ones take few reads.
constexpr std::size_t kSmallChunk = 16384;
constexpr std::size_t kMediumChunk = 65536;
constexpr std::size_t kLargeChunk = 262144;
// Redirects followed before the request fails.
constexpr long kMaximumRedirects = 5;

// Makes a path with a new name on each call but no file; the output stream opened on it does that.
std::string responseTemporaryPath() {
    return pf::Home::temporaryDirectory() + pf::UUID().UUIDString();
}

// Content-Length is decimal digits; anything else counts as absent.
std::optional<unsigned long long> decimalLength(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    // Empty text or nothing but spaces and tabs. A leading sign or a list such as "20, 20" is
    // refused in the loop.
    if (begin == std::string::npos) return std::nullopt;
    unsigned long long value = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before the multiplication, so the value cannot overflow: the largest value let
        // through, 1844674407370955160, still fits after times 10 plus 9.
        if (value > (~0ULL - 9) / 10) return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value;
}

pf::ErrorPtr moveError(const std::string& from, const std::string& to, const pf::ErrorPtr& underlying) {
    pf::Dictionary info{{pf::kLocalizedDescriptionKey, pf::format("Failed to move file from '%@' to '%@'", from, to)}};
    if (underlying) info.set(pf::kUnderlyingErrorKey, underlying);
    return pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info));
}

// Grows the body as a vector does, but never past the limit: a body that
// ends up near the limit never held twice it.
void appendWithinLimit(pf::Data& body, const std::uint8_t* bytes, std::size_t length, unsigned long long limit) {
    const std::size_t needed = body.size() + length;
    if (needed > body.capacity()) {
        // With a capacity of 60, a need of 61 and a limit of 100, doubling asks for 120 and 100 is
        // reserved. The need itself is the lower bound, so the insert below does not grow the
        // buffer again. Callers check the limit first.
        const unsigned long long doubled = std::max<unsigned long long>(needed, 2ULL * body.capacity());
        body.reserve(static_cast<std::size_t>(std::min(doubled, std::max<unsigned long long>(limit, needed))));
    }
    body.insert(body.end(), bytes, bytes + length);
}

pf::ErrorPtr writeError(const std::string& path, const pf::ErrorPtr& underlying) {
    pf::Dictionary info{{pf::kLocalizedDescriptionKey, pf::format("Failed to write to file at path '%@'", path)}};
    if (underlying) info.set(pf::kUnderlyingErrorKey, underlying);
    return pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info));
}

}  // namespace

// Handles one stream event under the lock, then follows a redirect or a challenge once its own
// hold on the lock has ended. Those steps can start the request anew, so they come after the
// event's bookkeeping, throttling included.
void RQEHTTPRequest::handleNetworkEvent(pf::StreamEvent event) {
    // The handlers can end the request and so drop the last reference others hold; this one lasts
    // until the return.
    auto keep = self();
    {
        std::lock_guard lock(cancelledLock_);
        // Events still under way after the end or a cancel are dropped.
        if (complete_ || cancelled_) return;
        switch (event) {
            case pf::StreamEvent::EndEncountered:
                handleStreamComplete();
                break;
            case pf::StreamEvent::ErrorOccurred:
                handleStreamError();
                break;
            case pf::StreamEvent::HasBytesAvailable:
                handleBytesAvailable();
                break;
            default:
                break;
        }
        performThrottling();
    }
    if (downloadComplete_ && needsRedirect_) {
        // When a delegate or the queue is asked, the redirect waits for the answer and is not
        // performed here.
        if (!willAskDelegateToConfirmRedirect()) performRedirect();
    } else if (downloadComplete_ && authenticationNeeded_ != 0) {
        failForAuthentication();
    }
}

// failForAuthentication: the challenge handling (RQEHTTPRequest+Authentication.cpp).

// ---- Response headers ----

void RQEHTTPRequest::readResponseHeaders() {
    // Each response is judged afresh, so a challenge from the previous round does not carry over.
    authenticationNeeded_ = 0;
    auto message = readStream_ ? readStream_->responseHeader() : nullptr;
    // Headers not complete yet leave responseHeaders_ empty, and handleBytesAvailable and
    // handleStreamComplete try again.
    if (!message || !message->isHeaderComplete()) return;
    responseHeaders_ = message->allHeaderFields();
    responseStatusCode_ = message->responseStatusCode();
    responseStatusMessage_ = message->responseStatusLine();

    // Decided before the fields below are derived, because useDataFromCache replaces the status
    // and headers just read with the stored ones.
    if (auto cache = downloadCache(); cache && cache->canUseCachedDataForRequest(*this)) {
        cache->updateExpiryForRequest(*this, secondsToCache_);
        useDataFromCache();
        return;
    }
    if (responseStatusCode_ == 401) {
        // 1 stands for a challenge by the server (401), 2 for one by a proxy (407), and 0 for
        // none.
        authenticationNeeded_ = 1;
    } else if (responseStatusCode_ == 407) {
        authenticationNeeded_ = 2;
    }
    keepPreemptiveBasicCredentials();
    parseStringEncodingFromHeaders();
    // Has to come before willRedirect: the request to the new location takes its cookies from the
    // storage, including any this response has just set.
    storeResponseCookies(*message);

    if (!willRedirect()) {
        std::optional<unsigned long long> length;
        if (auto text = responseHeader("Content-Length")) length = decimalLength(*text);
        auto main = mainRequest();
        if (length && main && allowCompressedResponse_ && *length == 20 && showAccurateProgress_ &&
            shouldResetDownloadProgress_) {
            // 20 bytes is what an empty body takes gzipped: the size says nothing.
            main->setShowAccurateProgress(false);
            main->incrementDownloadSizeBy(1);
        } else if (length) {
            // A HEAD request that measures for another puts the length on that one, where the
            // download's progress is counted.
            RQEHTTPRequest& target = main ? *main : *this;
            {
                // With no main request the target is this request, whose lock the event handler
                // already holds; the mutex being recursive allows that.
                std::lock_guard targetLock(target.cancelledLock_);
                target.contentLength_ = *length;
            }
            if (showAccurateProgress_ && shouldResetDownloadProgress_) {
                // The part on disk is announced too: 6000 bytes still to come after 4000 kept make
                // 10000, which matches how updateDownloadProgress counts.
                target.incrementDownloadSizeBy(
                    static_cast<long long>(target.contentLength_ + target.partialDownloadSize_));
            }
        } else if (showAccurateProgress_ && shouldResetDownloadProgress_) {
            // Without a usable length the request counts as a single unit: 1 is announced here and
            // 1 is reported at completion.
            showAccurateProgress_ = false;
            incrementDownloadSizeBy(1);
        }
    }
    applyKeepAliveRule(*message);
    reportReceivedResponseHeaders(*responseHeaders_);
}

void RQEHTTPRequest::parseStringEncodingFromHeaders() {
    // Starts from the default, which stays if the parser sets no encoding.
    pf::StringEncoding encoding = defaultResponseEncoding_;
    std::string mimeType;
    parseMimeTypeAndResponseEncodingFromContentType(&mimeType, &encoding, responseHeader("Content-Type"));
    responseEncoding_ = encoding;
}

// ---- Redirects ----

bool RQEHTTPRequest::credentialsMayGoTo(const pf::URL& target) const {
    // With no origin recorded there is no restriction.
    if (!credentialsOrigin_) return true;
    return rqe::detail::originOf(target) == *credentialsOrigin_;
}

// More than a question: when it answers true it has already reported the redirect and rewritten
// the method, body, headers and cookies for the next request. A false answer changes nothing.
bool RQEHTTPRequest::willRedirect() {
    static const long kRedirects[] = {301, 302, 303, 307};
    auto location = responseHeader("Location");
    if (!shouldRedirect_ || !location ||
        std::find(std::begin(kRedirects), std::end(kRedirects), responseStatusCode_) == std::end(kRedirects)) {
        return false;
    }
    reportRedirected();
    // 307 repeats the method and body. 303 turns into a GET. 301 and 302 turn into a GET too,
    // unless shouldUseRFC2616RedirectBehaviour_ is set.
    bool keepMethod = responseStatusCode_ == 307 || (shouldUseRFC2616RedirectBehaviour_ && responseStatusCode_ != 303);
    // Cookies for the new location come from the storage alone, once the URL
    // is the new one (performRedirect, or the rebuilt headers): neither those
    // of the old URL, nor cookies or a "Cookie" header added by hand, go along.
    requestCookies_.clear();
    if (requestHeaders_) {
        for (const auto& name : requestHeaders_->keys()) {
            if (asciiLowercase(name) == "cookie") requestHeaders_->remove(name);
        }
    }
    if (!keepMethod) {
        requestMethod_ = "GET";
        postBody_.reset();
        compressedPostBody_.reset();
        postLength_ = 0;
        // The body file, if any, is not sent with the GET either.
        shouldStreamPostDataFromDisk_ = false;
        if (requestHeaders_) {
            pf::Dictionary kept;
            for (const auto& [name, value] : *requestHeaders_) {
                std::string n = asciiLowercase(name);
                // The other headers may describe the body that was dropped or belong to the old
                // request, so these two alone are kept.
                if (n == "user-agent" || n == "accept") kept.set(name, value);
            }
            requestHeaders_ = std::move(kept);
        }
        // Tells performRedirect not to add cookies to these headers, as they are to be built
        // again.
        haveBuiltRequestHeaders_ = false;
    }
    redirectURL_.reset();
    // The location may be relative, so it is resolved against the current URL before its scheme
    // and origin are looked at.
    if (auto resolved = pf::URL::URLWithString(*location, url_)) redirectURL_ = resolved->absoluteURL();
    // A location the engine does not fetch (file:, ftp:) is no more usable
    // than one that does not resolve: the next start fails for the bad URL.
    if (redirectURL_) {
        auto scheme = redirectURL_->scheme() ? asciiLowercase(*redirectURL_->scheme()) : std::string();
        if (scheme != "http" && scheme != "https") redirectURL_.reset();
    }
    // Credentials given for one origin never go to another.
    if (redirectURL_ && !credentialsMayGoTo(*redirectURL_) && requestHeaders_) {
        for (const auto& name : requestHeaders_->keys()) {
            if (asciiLowercase(name) == "authorization") requestHeaders_->remove(name);
        }
    }
    // Set even when redirectURL_ is empty, so that an unusable location goes through the same path
    // and fails at the next start.
    needsRedirect_ = true;
    return true;
}

// True means someone was asked and the request now waits. Callers must then leave the redirect
// alone.
bool RQEHTTPRequest::willAskDelegateToConfirmRedirect() {
    std::lock_guard lock(cancelledLock_);
    if (isHEADForMainRequest()) return false;
    auto delegate = delegate_.lock();
    bool asks = (delegate && delegate->respondsToSelector(willRedirectSelector_)) ||
                (queue_ && queue_->respondsToSelector(kRQERequestWillRedirectToURLSelector));
    if (!asks) return false;
    // The proposed URL is moved out and handed to the report, so redirectURL_ is empty while the
    // answer is awaited.
    auto newURL = std::move(redirectURL_);
    redirectURL_.reset();
    awaitingRedirectConfirmation_ = true;
    reportWillRedirect(newURL);
    return true;
}

void RQEHTTPRequest::performRedirect() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    // Time may have passed since the question was asked, and the request may have been cancelled
    // or failed in between.
    if (cancelled_ || error_) return;
    awaitingRedirectConfirmation_ = false;
    auto target = redirectURL_;
    setURL(target);
    // Headers kept for the new URL (a redirect that keeps the method) take
    // the new URL's cookies; rebuilt ones take them when they are built.
    if (haveBuiltRequestHeaders_ && url_) applyCookieHeader();
    complete_ = true;
    needsRedirect_ = false;
    ++redirectCount_;
    // The count is raised first, so five redirects are followed and the sixth, with a count of 6,
    // fails.
    if (redirectCount_ <= kMaximumRedirects) {
        // Runs the request from its start again, with the URL, method and headers prepared by
        // willRedirect.
        main();
    } else {
        failWithError(tooMuchRedirectionError());
        complete_ = true;
    }
}

// ---- Body bytes ----

void RQEHTTPRequest::handleBytesAvailable() {
    if (!responseHeaders_) readResponseHeaders();
    // Reading the headers may have completed the request from the cache, and then there is no body
    // to read from the stream.
    if (complete_ || !readStream_ || !readStream_->hasBytesAvailable()) return;
    // An expected 300000 bytes are read in chunks of 262144, 100000 in chunks of 65536, and 50000
    // or an unknown length in chunks of 16384.
    std::size_t chunk = contentLength_ > kLargeChunk    ? kLargeChunk
                        : contentLength_ > kMediumChunk ? kMediumChunk
                                                        : kSmallChunk;
    // The buffer below holds kLargeChunk bytes, so the size that comes back must not be larger
    // than that.
    chunk = throttledReadSize(chunk);
    // One buffer per request, not filled before use: reads come often.
    if (!readBuffer_) readBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kLargeChunk);
    long n = readStream_->read(readBuffer_.get(), chunk);
    if (n < 0) {
        handleStreamError();
        return;
    }
    // Zero is not treated as the end of the body; the stream reports that as an event of its own.
    if (n == 0) return;
    const std::uint8_t* bytesRead = readBuffer_.get();
    const std::size_t count = static_cast<std::size_t>(n);
    // Counts the bytes as they came over the network, before inflation, which is what
    // Content-Length measures.
    totalBytesRead_ += static_cast<unsigned long long>(n);
    lastActivityTime_ = pf::Date::now();
    incrementBandwidthUsedInLastSecond(static_cast<unsigned long long>(n));

    const bool compressed = isResponseCompressed();
    const bool inflating = compressed && !shouldWaitToInflateCompressedResponses_;
    // Inflated a step at a time into `sink`: a chunk of a well-compressed
    // body never becomes one buffer. False once the request failed.
    auto inflate = [&](const RQEDataDecompressor::Sink& sink) {
        // Kept from one chunk to the next, because a compressed stream goes on across reads and
        // cannot be inflated from the middle.
        if (!dataDecompressor_) dataDecompressor_ = RQEDataDecompressor::decompressor();
        pf::ErrorPtr inflateError;
        if (dataDecompressor_->uncompressBytes(bytesRead, count, sink, &inflateError)) return true;
        // An error from the decompressor fails the request here. When the sink refused the bytes,
        // the caller learns it from its own flag and reports the cause.
        if (inflateError) failWithError(inflateError);
        return false;
    };

    // The body of the redirect itself is read and dropped, so it does not end up in the partial
    // file of a resumable download.
    if (needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_) {
        if (inflating) (void)inflate([](const std::uint8_t*, std::size_t) { return true; });
        return;
    }

    auto delegate = delegate_.lock();
    // A receiver of the data takes it all: nothing is written to the destination file or kept in
    // memory.
    if ((delegate && delegate->respondsToSelector(didReceiveDataSelector_)) || blocks_->dataReceived) {
        if (!inflating) {
            reportData(pf::Data(bytesRead, bytesRead + count));
            return;
        }
        (void)inflate([&](const std::uint8_t* bytes, std::size_t length) {
            reportData(pf::Data(bytes, bytes + length));
            return true;
        });
        return;
    }
    if (downloadDestinationPath_) {
        bool rangeSent = request_ && request_->headerFieldValue("Range").has_value();
        bool append = false;
        if (!fileDownloadOutputStream_) {
            // The output is opened on the first chunk. A temporary path already set can hold an
            // earlier part, but that part is continued only if resuming is allowed, a Range was
            // sent and the answer carries Content-Range.
            if (temporaryFileDownloadPath_) {
                if (allowResumeForFileDownloads_ && rangeSent) {
                    if (responseHeader("Content-Range")) {
                        append = true;
                    } else {
                        // The server sends the whole body again.
                        incrementDownloadSizeBy(-static_cast<long long>(partialDownloadSize_));
                        partialDownloadSize_ = 0;
                    }
                }
            } else {
                temporaryFileDownloadPath_ = responseTemporaryPath();
            }
            fileDownloadOutputStream_ = pf::OutputStream::outputStreamToFileAtPath(*temporaryFileDownloadPath_, append);
            fileDownloadOutputStream_->open();
            appendingDownload_ = append;
        }
        // The bytes go to this file as received, even when they are also inflated below, so a
        // later resume can go by its size.
        if (fileDownloadOutputStream_->write(bytesRead, count) < 0) {
            failWithError(writeError(*temporaryFileDownloadPath_, fileDownloadOutputStream_->streamError()));
            return;
        }
        if (inflating) {
            if (!inflatedFileDownloadOutputStream_) {
                if (!temporaryUncompressedDataDownloadPath_)
                    temporaryUncompressedDataDownloadPath_ = responseTemporaryPath();
                // Opened the same way as the raw file, so the two either continue together or
                // start over together.
                inflatedFileDownloadOutputStream_ = pf::OutputStream::outputStreamToFileAtPath(
                    *temporaryUncompressedDataDownloadPath_, appendingDownload_);
                inflatedFileDownloadOutputStream_->open();
            }
            // Tells a failed write, reported here, from corrupt data, which inflate has already
            // reported.
            bool written = true;
            bool inflated = inflate([&](const std::uint8_t* bytes, std::size_t length) {
                written = inflatedFileDownloadOutputStream_->write(bytes, length) >= 0;
                return written;
            });
            if (!inflated && !written) {
                failWithError(writeError(*temporaryUncompressedDataDownloadPath_,
                                         inflatedFileDownloadOutputStream_->streamError()));
            }
        }
        return;
    }

    // Kept in memory, within the limit.
    const unsigned long long limit = responseSizeLimitInMemory_.value_or(maximumResponseSizeInMemory());
    if (!rawResponseData_) rawResponseData_ = std::make_shared<pf::Data>();
    if (inflating) {
        bool fits = true;
        bool inflated = inflate([&](const std::uint8_t* bytes, std::size_t length) {
            // Checked before appending: with a limit of 100 and 90 held, a step of 20 is refused
            // and none of it is stored.
            fits = rawResponseData_->size() + length <= limit;
            if (fits) appendWithinLimit(*rawResponseData_, bytes, length, limit);
            return fits;
        });
        if (!inflated && !fits) failWithError(RQEHTTPRequest::responseTooLargeError(limit));
        return;
    }
    // The compressed form is held to the limit as well, apart from the inflated size counted
    // below.
    if (rawResponseData_->size() + count > limit) {
        failWithError(RQEHTTPRequest::responseTooLargeError(limit));
        return;
    }
    appendWithinLimit(*rawResponseData_, bytesRead, count, limit);
    if (compressed) {
        // Kept compressed until asked for, but checked as it comes: a corrupt
        // body fails now, and one that inflates past the limit too.
        bool fits = true;
        bool inflated = inflate([&](const std::uint8_t*, std::size_t length) {
            // Adds up across chunks. The inflated bytes themselves are not kept, just their
            // number.
            inflatedSize_ += length;
            fits = inflatedSize_ <= limit;
            return fits;
        });
        if (!inflated && !fits) failWithError(RQEHTTPRequest::responseTooLargeError(limit));
    }
}

// ---- End of the stream ----

void RQEHTTPRequest::handleStreamComplete() {
    // Ends the transfer: settles the counts, puts the file in its place, stores the response in
    // the cache and finishes. A redirect or a challenge stops short of finishing, and
    // handleNetworkEvent takes it from there.
    setStatusTimer(nullptr);
    downloadComplete_ = true;
    // A response without a body can end without any bytes event, and its headers are then read
    // here.
    if (!responseHeaders_) readResponseHeaders();
    // The answer from the cache has already gone through its own finish in useDataFromCache.
    if (didUseCachedResponse_) return;
    pf::ErrorPtr fileError;
    auto files = pf::FileManager::defaultManager();
    {
        std::lock_guard progress(engine().progressLock);
        // The previous count must be saved before the new one is read, since the upload report is
        // their difference: 400 and then 500 give 100.
        lastBytesSent_ = totalBytesSent_;
        if (readStream_) totalBytesSent_ = readStream_->requestBytesWrittenCount();
        // Has to be set before the reports: without accurate progress they go out at completion
        // alone.
        complete_ = true;
        // With no length known, what came is the length, so the last fraction is 1.
        if (contentLength_ == 0) contentLength_ = totalBytesRead_;
        updateProgressIndicators();

        if (postBodyReadStream_) postBodyReadStream_->close();
        postBodyReadStream_.reset();
        dataDecompressor_.reset();

        // A redirect that keeps the method sends the same body again, as an
        // answered challenge does: its files stay until the last transfer.
        const bool bodyGoesAgain = authenticationNeeded_ != 0 || (needsRedirect_ && shouldStreamPostDataFromDisk_);
        // The check is on files this request made itself. Clearing the flag afterwards keeps a
        // second pass from removing them again.
        if (didCreateTemporaryPostDataFile_ && !bodyGoesAgain) {
            (void)removeTemporaryUploadFile();
            (void)removeTemporaryCompressedUploadFile();
            didCreateTemporaryPostDataFile_ = false;
        }

        bool redirectingResumable = needsRedirect_ && shouldRedirect_ && allowResumeForFileDownloads_;
        // A file body cut short of its length (the connection dropped) is a
        // failed transfer, not a file: what came stays in the temporary file,
        // so a resumable download goes on from there.
        bool truncated = false;
        // An answer to HEAD and a 304 may state a length without sending a body, and a 204 has
        // none, so a short count means nothing for them.
        if (downloadDestinationPath_ && !needsRedirect_ && authenticationNeeded_ == 0 && requestMethod() != "HEAD" &&
            !isResponseCompressed() && responseStatusCode_ != 204 && responseStatusCode_ != 304) {
            if (auto text = responseHeader("Content-Length"))
                if (auto length = decimalLength(*text); length && totalBytesRead_.load() < *length) truncated = true;
        }
        if (truncated) {
            if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
            fileDownloadOutputStream_.reset();
            // Recorded here and raised at the end of the method, after the lock is released and
            // the connection is given back.
            fileError =
                pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeConnectionFailure,
                                  pf::Dictionary{{pf::kLocalizedDescriptionKey,
                                                  std::string("The connection closed before the whole body came")}});
        } else if (temporaryFileDownloadPath_) {
            // The streams are closed before the files are moved or inflated, so that what they
            // wrote is complete.
            if (fileDownloadOutputStream_) fileDownloadOutputStream_->close();
            fileDownloadOutputStream_.reset();
            if (inflatedFileDownloadOutputStream_) inflatedFileDownloadOutputStream_->close();
            inflatedFileDownloadOutputStream_.reset();
            // A redirect during a resumable download leaves the temporary file where it is, for
            // the request to the new location.
            if (!redirectingResumable && downloadDestinationPath_) {
                const std::string destination = *downloadDestinationPath_;
                if (isResponseCompressed() && shouldWaitToInflateCompressedResponses_) {
                    // Inflated beside the destination and moved into place only
                    // when it all went: a corrupt body or a full disk leaves the
                    // file that was there.
                    const std::string inflating = destination + "." + pf::UUID().UUIDString() + ".inflating";
                    pf::ErrorPtr e;
                    if (!RQEDataDecompressor::uncompressDataFromFile(*temporaryFileDownloadPath_, inflating, &e)) {
                        fileError = e;
                    } else if (!removeFileAtPath(destination, &e)) {
                        fileError = e;
                    } else if (!files->moveItemAtPath(inflating, destination, &e)) {
                        fileError = moveError(inflating, destination, e);
                    }
                    // Whatever step failed, the file beside the destination is not left behind.
                    // After a successful move it is no longer there.
                    if (files->fileExistsAtPath(inflating)) (void)files->removeItemAtPath(inflating, nullptr);
                    (void)removeTemporaryDownloadFile();
                } else if (isResponseCompressed()) {
                    // Replaced like a plain download.
                    pf::ErrorPtr e;
                    if (!removeFileAtPath(destination, &e)) {
                        fileError = e;
                    } else if (temporaryUncompressedDataDownloadPath_ &&
                               !files->moveItemAtPath(*temporaryUncompressedDataDownloadPath_, destination, &e)) {
                        fileError = moveError(*temporaryUncompressedDataDownloadPath_, destination, e);
                    }
                    // No inflated file was opened, so the body inflated to nothing, and the
                    // destination becomes an empty file.
                    if (!temporaryUncompressedDataDownloadPath_) (void)files->createFileAtPath(destination, pf::Data{});
                    temporaryUncompressedDataDownloadPath_.reset();
                    (void)removeTemporaryDownloadFile();
                } else {
                    pf::ErrorPtr e;
                    if (!removeFileAtPath(destination, &e)) {
                        fileError = e;
                    } else if (!files->fileExistsAtPath(*temporaryFileDownloadPath_)) {
                        // No byte came, so no temporary file was made: an empty body is an empty file.
                        if (!files->createFileAtPath(destination, pf::Data{}))
                            fileError = writeError(destination, nullptr);
                    } else if (!files->moveItemAtPath(*temporaryFileDownloadPath_, destination, &e)) {
                        fileError = moveError(*temporaryFileDownloadPath_, destination, e);
                    }
                    // The path is forgotten once the file has moved. After an error it is kept,
                    // because the bytes may still be there.
                    if (!fileError) temporaryFileDownloadPath_.reset();
                }
            }
        } else if (downloadDestinationPath_ && !needsRedirect_ && authenticationNeeded_ == 0) {
            // An empty body still makes an (empty) file.
            pf::ErrorPtr e;
            if (!removeFileAtPath(*downloadDestinationPath_, &e)) {
                fileError = e;
            } else if (!files->createFileAtPath(*downloadDestinationPath_, pf::Data{})) {
                fileError = writeError(*downloadDestinationPath_, nullptr);
            }
        }
        // Comes after the file work, so a cache that copies from the destination finds the new
        // file there.
        if (auto cache = downloadCache(); cache && !didUseCachedResponse_) {
            cache->storeResponseForRequest(*this, secondsToCache_);
        }
    }
    releaseConnection();
    // A challenge keeps the stream, which the authentication step still works with.
    if (authenticationNeeded_ == 0) destroyReadStream();
    // A request that will be sent again is neither finished nor failed yet. In the other case it
    // is marked as finished after its result has been reported.
    if (!needsRedirect_ && authenticationNeeded_ == 0 && !didUseCachedResponse_) {
        if (fileError) {
            failWithError(fileError);
        } else {
            requestFinished();
        }
        markAsFinished();
    }
}

// ---- Answer from the cache ----

void RQEHTTPRequest::useDataFromCache() {
    auto cache = downloadCache();
    // Until both the headers and the path are found nothing is changed, so a missing entry leaves
    // the request as it was.
    if (!cache || !url_) return;
    auto headers = cache->cachedResponseHeadersForURL(*url_);
    auto path = cache->pathToCachedResponseDataForURL(*url_);
    if (!headers || !path) return;
    // The live status may be a 304, which says nothing about the stored response. The stored one
    // has to be in place before willRedirect tests it.
    responseStatusCode_ = static_cast<long>((*headers)[kRQEResponseStatusCodeCacheHeader].integerValue());
    didUseCachedResponse_ = true;
    responseHeaders_ = *headers;
    if (downloadDestinationPath_) {
        // No copy is made: the destination path now names the cached file itself.
        downloadDestinationPath_ = *path;
    } else if (auto data = cache->cachedResponseDataForURL(*url_)) {
        rawResponseData_ = std::make_shared<pf::Data>(std::move(*data));
    }
    auto length = decimalLength((*headers)["Content-Length"].stringValue());
    contentLength_ = length.value_or(0);
    // The body counts as received in full, so the progress report below gives the whole length at
    // once.
    totalBytesRead_ = contentLength_;
    parseStringEncodingFromHeaders();
    // A stored redirect is followed like a live one. Both flags are set because the stream events
    // that normally set them will not be handled for this answer.
    if (willRedirect()) {
        complete_ = true;
        downloadComplete_ = true;
        if (!willAskDelegateToConfirmRedirect()) performRedirect();
        return;
    }
    complete_ = true;
    downloadComplete_ = true;
    // After a redirect url_ is no longer the address first asked for, so the original is left as
    // it is.
    if (redirectCount_ == 0) originalURL_ = url_;
    // Needs complete_ set, like the report at the end of a stream, and comes before the finish so
    // that receivers see the full amount first.
    updateProgressIndicators();
    requestFinished();
    markAsFinished();
}

pf::ErrorPtr RQEHTTPRequest::responseTooLargeError(unsigned long long limit) {
    return pf::Error::withDescription(
        RQEHTTPRequestErrorDomain, RQEErrorCodeResponseTooLarge,
        pf::format("The response is larger than %llu bytes, the most a response kept in memory may take", limit));
}
