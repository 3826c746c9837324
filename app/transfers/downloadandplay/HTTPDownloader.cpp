#include "app/transfers/downloadandplay/HTTPDownloader.h"

#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/detail/Ascii.h"

namespace {

void downloaderLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("HTTPDownloader", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

}  // namespace

std::shared_ptr<HTTPDownloader> HTTPDownloader::create() {
    return std::shared_ptr<HTTPDownloader>(new HTTPDownloader);
}

HTTPDownloader::~HTTPDownloader() {
    request_.reset();
    if (started_) {
        started_ = false;
        if (delegate_) delegate_->downloadEndedWithCode(kHTTPDownloaderDestroyed, nullptr);
    }
    deleteStream();
    authentication_.reset();
    credentials_.reset();
    delegate_ = nullptr;
}

bool HTTPDownloader::startReceive(const pf::URLPtr& url, HTTPDownloadRequestProtocol* controller, std::int64_t offset,
                                  std::int64_t rangeStart, std::int64_t rangeEnd,
                                  const std::optional<std::string>& extraHeaderName,
                                  const std::string& extraHeaderValue) {
    delegate_ = controller;
    ordinal_ = controller ? controller->ordinal() : 0;
    cancelLoadWithCode(kHTTPDownloaderReplaced, nullptr);
    request_.reset();
    authentication_.reset();
    credentials_.reset();
    if (!url) return false;
    if (pf::detail::equalsIgnoringAsciiCase(url->scheme().value_or(""), "https")) {
        auto remote = VLConnectionRemoteAccessProvider::current();
        if (remote && remote->isVorrelURL(url->absoluteString())) {
            auto user = remote->vorrelUsername();
            auto password = remote->vorrelPassword();
            if (!user || !password) return false;
            // Sent only in answer to the service's challenge, never up front.
            credentials_ =
                pf::Dictionary{{pf::kHTTPAuthenticationUsername, *user}, {pf::kHTTPAuthenticationPassword, *password}};
        }
    }
    started_ = true;
    nextWriteOffset_ = offset;
    request_ = pf::HTTPMessage::createRequest("GET", url, pf::kHTTPVersion1_1);
    if (!request_) return false;
    if (rangeStart >= 0) {
        std::string range = "bytes=" + std::to_string(rangeStart) + "-";
        if (rangeEnd >= 0) range += std::to_string(rangeEnd);
        request_->setHeaderFieldValue("Range", range);
    }
    if (extraHeaderName) request_->setHeaderFieldValue(*extraHeaderName, extraHeaderValue);
    return openStream();
}

bool HTTPDownloader::openStream() {
    gotHeaders_ = false;
    readStream_ = pf::HTTPReadStream::createForHTTPRequest(request_);
    if (!readStream_) return false;
    const std::uint64_t generation = ++streamGeneration_;
    std::weak_ptr<HTTPDownloader> weak = weak_from_this();
    const int mask = static_cast<int>(pf::StreamEvent::HasBytesAvailable) |
                     static_cast<int>(pf::StreamEvent::ErrorOccurred) |
                     static_cast<int>(pf::StreamEvent::EndEncountered);
    readStream_->setClient(mask, [weak, generation](pf::HTTPReadStream&, pf::StreamEvent event) {
        // The downloader stays alive while it handles the event.
        auto self = weak.lock();
        if (self && self->streamGeneration_ == generation) self->handleEvent(event);
    });
    std::weak_ptr<pf::RunLoop> loop = pf::RunLoop::current().shared_from_this();
    readStream_->scheduleWithTarget([loop](std::function<void()> task) {
        if (auto l = loop.lock()) l->perform(std::move(task));
    });
    return readStream_->open();
}

void HTTPDownloader::deleteStream() {
    auto stream = std::move(readStream_);
    readStream_.reset();
    ++streamGeneration_;
    if (!stream) return;
    stream->close();
    stream->setClient(0, {});
    stream->unschedule();
}

void HTTPDownloader::cancel() {
    cancelLoadWithCode(kHTTPDownloaderCancelled, nullptr);
}

void HTTPDownloader::cancelOnError() {
    cancelLoadWithCode(kHTTPDownloaderFailed, nullptr);
}

void HTTPDownloader::cancelLoadWithCode(std::int64_t code, const pf::ErrorPtr& error) {
    auto keep = weak_from_this().lock();  // none while being destroyed
    deleteStream();
    if (!started_) return;
    started_ = false;
    if (delegate_) delegate_->downloadEndedWithCode(code, error);
}

void HTTPDownloader::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_) poll();
}

void HTTPDownloader::poll() {
    if (readStream_ && gotHeaders_ && readStream_->hasBytesAvailable()) {
        doRead();
        afterOutsideRead();
    }
}

// The stream tells no event for what is left after a read outside its own
// callbacks: the next block, or the end, is taken on a later turn.
void HTTPDownloader::afterOutsideRead() {
    if (!readStream_ || paused_) return;
    if (readStream_->hasBytesAvailable() || readStream_->streamStatus() == pf::StreamStatus::AtEnd) {
        std::weak_ptr<HTTPDownloader> weak = weak_from_this();
        const std::uint64_t generation = streamGeneration_;
        pf::RunLoop::current().perform([weak, generation] {
            auto self = weak.lock();
            if (!self || self->streamGeneration_ != generation || !self->readStream_ || self->paused_) return;
            if (self->readStream_->hasBytesAvailable()) {
                self->doRead();
                self->afterOutsideRead();
            } else if (self->readStream_->streamStatus() == pf::StreamStatus::AtEnd) {
                self->cancelLoadWithCode(kHTTPDownloaderEnded, nullptr);
            }
        });
    }
}

void HTTPDownloader::handleEvent(pf::StreamEvent event) {
    auto self = shared_from_this();
    switch (event) {
        case pf::StreamEvent::HasBytesAvailable:
            if (!gotHeaders_) {
                gotHeaders_ = true;
                if (!getHeaders()) return;
            }
            if (!paused_ && readStream_ && readStream_->hasBytesAvailable()) doRead();
            break;
        case pf::StreamEvent::EndEncountered:
            if (!gotHeaders_) {
                gotHeaders_ = true;
                if (!getHeaders()) return;
            }
            cancelLoadWithCode(kHTTPDownloaderEnded, nullptr);
            break;
        case pf::StreamEvent::ErrorOccurred:
            cancelLoadWithCode(kHTTPDownloaderFailed, readStream_ ? readStream_->copyError() : nullptr);
            break;
        default:
            break;
    }
}

bool HTTPDownloader::getHeaders() {
    auto header = readStream_ ? readStream_->responseHeader() : nullptr;
    if (!header) {
        cancelLoadWithCode(kHTTPDownloaderFailed, nullptr);
        return false;
    }
    const long status = header->responseStatusCode();
    if ((status >= 200 && status <= 299) || status == 302) {
        if (delegate_) delegate_->didReceiveResponseHeaders(header->allHeaderFields(), status);
        return true;
    }
    // One answer to the hosted service's challenge: a second 401 means the credentials were refused.
    if (status == 401 && credentials_ && !authentication_) {
        resumeWithCredentials();
        return false;
    }
    downloaderLog("getHeaders", "Download refused with status %ld", status);
    cancelLoadWithCode(kHTTPDownloaderFailed, nullptr);
    return false;
}

void HTTPDownloader::resumeWithCredentials() {
    authentication_ = pf::HTTPAuthentication::createFromResponse(*readStream_->responseHeader());
    if (!authentication_ || !authentication_->applyCredentials(*request_, *credentials_)) {
        cancelLoadWithCode(kHTTPDownloaderFailed, nullptr);
        return;
    }
    deleteStream();
    if (!openStream()) cancelLoadWithCode(kHTTPDownloaderFailed, nullptr);
}

void HTTPDownloader::doRead() {
    std::vector<std::uint8_t> block(kHTTPDownloaderReadBlock);
    const long n = readStream_->read(block.data(), block.size());
    if (!delegate_) return;
    nextWriteOffset_ += delegate_->didReceiveData(block.data(), n, nextWriteOffset_);
}
