#pragma once

// One byte range of a remote file fetched with a single GET over an HTTP read
// stream: the accepted response header and each block of body bytes go to
// the delegate, a download request of the download-and-play proxy, which
// stores them at the offsets given. Pausing stops reading, so the
// connection's flow control holds the server back. A 401 of the hosted
// service is answered once with its credentials. Every load ends with one
// end code. On the thread that starts it (its run loop carries the stream).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"

// End codes of a load.
inline constexpr std::int64_t kHTTPDownloaderFailed = -3;
inline constexpr std::int64_t kHTTPDownloaderDestroyed = -4;
inline constexpr std::int64_t kHTTPDownloaderEnded = -5;
inline constexpr std::int64_t kHTTPDownloaderCancelled = -6;
inline constexpr std::int64_t kHTTPDownloaderReplaced = -7;
/// The body is read in blocks of this size.
inline constexpr std::size_t kHTTPDownloaderReadBlock = 65536;

class HTTPDownloadRequestProtocol {
public:
    virtual ~HTTPDownloadRequestProtocol() = default;
    virtual std::int64_t ordinal() const = 0;
    virtual void downloadEndedWithCode(std::int64_t code, const pf::ErrorPtr& error) = 0;
    virtual void didReceiveResponseHeaders(const pf::Dictionary& headers, std::int64_t code) = 0;
    /// `length` is the read's own result: 0 at the end of the data, negative
    /// on a read error. Answers the count written.
    virtual std::int64_t didReceiveData(const std::uint8_t* bytes, std::int64_t length, std::int64_t offset) = 0;
};

class HTTPDownloader : public pf::Object, public std::enable_shared_from_this<HTTPDownloader> {
public:
    static std::shared_ptr<HTTPDownloader> create();
    ~HTTPDownloader() override;

    /// Starts a GET of `url` (a range start below 0: no Range; an end below
    /// 0: an open range), ending a running load with -7 first. False when
    /// the stream could not be opened, or for a hosted-service https URL
    /// without a stored user name and password (then nothing is sent).
    bool startReceive(const pf::URLPtr& url, HTTPDownloadRequestProtocol* controller, std::int64_t offset,
                      std::int64_t rangeStart, std::int64_t rangeEnd, const std::optional<std::string>& extraHeaderName,
                      const std::string& extraHeaderValue);
    void cancel();
    void cancelOnError();
    void cancelLoadWithCode(std::int64_t code, const pf::ErrorPtr& error);
    bool inProgress() const { return started_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// Reads one block when bytes are waiting.
    void poll();

    HTTPDownloadRequestProtocol* delegate() const { return delegate_; }
    void setDelegate(HTTPDownloadRequestProtocol* delegate) { delegate_ = delegate; }
    std::int64_t ordinal() const { return ordinal_; }
    const pf::HTTPMessagePtr& request() const { return request_; }

private:
    HTTPDownloader() = default;
    bool openStream();
    void deleteStream();
    void handleEvent(pf::StreamEvent event);
    bool getHeaders();
    void resumeWithCredentials();
    void doRead();
    void afterOutsideRead();

    pf::HTTPMessagePtr request_;
    pf::HTTPReadStreamPtr readStream_;
    std::shared_ptr<pf::HTTPAuthentication> authentication_;
    std::optional<pf::Dictionary> credentials_;
    std::int64_t ordinal_ = 0;
    bool started_ = false;
    bool gotHeaders_ = false;
    bool paused_ = false;
    std::int64_t nextWriteOffset_ = 0;
    HTTPDownloadRequestProtocol* delegate_ = nullptr;  // not retained: the request owns the downloader
    std::uint64_t streamGeneration_ = 0;
};

using HTTPDownloaderPtr = std::shared_ptr<HTTPDownloader>;
