#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"
#include "platform/net/URLResponse.h"

namespace pf {

class HTTPReadStream;
class InputStream;
class URLConnection;

/// What a URL connection tells its delegate, on the thread it is scheduled on.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void didReceiveResponse(URLConnection& /*connection*/, const HTTPURLResponsePtr& /*response*/) {}
    virtual void didReceiveData(URLConnection& /*connection*/, const Data& /*data*/) {}
    /// Request body bytes went out: `totalWritten` so far on this load.
    virtual void didSendBodyData(URLConnection& /*connection*/, std::uint64_t /*totalWritten*/) {}
    virtual void didFinishLoading(URLConnection& /*connection*/) {}
    virtual void didFailWithError(URLConnection& /*connection*/, const ErrorPtr& /*error*/) {}
    /// The response to store in the URL cache (null refuses); only asked for
    /// loads the cache did not answer.
    virtual CachedURLResponsePtr willCacheResponse(URLConnection& /*connection*/, CachedURLResponsePtr cached) {
        return cached;
    }
};

/// One URL load over the process-wide transport, with URL-loading rules:
/// redirects are followed (at most 16), a fresh response in the shared URL
/// cache answers UseProtocolCachePolicy loads, the request's time-out is an
/// idle time-out, and https certificates are always verified (a failure is
/// NSURLErrorDomain -1202). After cancel the delegate hears nothing more.
class URLConnection : public Object, public std::enable_shared_from_this<URLConnection> {
public:
    /// Runs a task on the thread that should receive the delegate's calls.
    using EventTarget = std::function<void(std::function<void()>)>;

    static constexpr int kMaximumRedirects = 16;

    /// The delegate is held until the load ends or is cancelled.
    static std::shared_ptr<URLConnection> create(URLRequestPtr request, std::shared_ptr<URLConnectionDelegate> delegate,
                                                 bool startImmediately);
    ~URLConnection() override;

    /// Where delegate calls go; by default the run loop of the thread that calls start.
    void scheduleWithTarget(EventTarget target);
    void start();
    /// Whether the connection stays open once this load ends, for later
    /// loads that say so too (to the same server); off by default, when
    /// every load ends its connection. A kept connection the server closed
    /// meanwhile costs a GET or HEAD a second try on a new one.
    void setReusesConnections(bool reuses);
    /// Sends the file as the request's body, read in pieces as the
    /// connection takes them (never held whole), in place of the request's
    /// own body. Set before start; a redirect that turns the load into a GET
    /// drops it.
    void setHTTPBodyFile(std::string path);
    /// Sends the bytes of a stream the provider makes as the request's body
    /// (a fresh one for every send: a redirect, a second try), read as the
    /// connection takes them; the request's Content-Length says how many (the
    /// stream must end there). A read that fails fails the load. Set before
    /// start; a redirect that turns the load into a GET drops it.
    void setHTTPBodyStream(std::function<std::shared_ptr<InputStream>()> provider);
    void cancel();

    std::shared_ptr<const URLRequest> originalRequest() const { return original_; }
    /// The request after redirects.
    std::shared_ptr<const URLRequest> currentRequest() const;
    /// Whether the URL cache answered the load.
    bool responseCameFromCache() const;

private:
    URLConnection(URLRequestPtr request, std::shared_ptr<URLConnectionDelegate> delegate);
    void openStream();
    void onEvent(int event);
    void onHead();
    /// Opens a new stream after `stream`, a reused connection, failed
    /// before its reply; false when the load may not go again.
    bool retryStale(const std::shared_ptr<HTTPReadStream>& stream);
    void readBody();
    void finish();
    void fail(ErrorPtr error);
    void answerFromCache(CachedURLResponsePtr cached);
    void armTimeout();
    void checkTimeout(unsigned long generation);
    void post(std::function<void(URLConnection&)> task);
    std::shared_ptr<URLConnectionDelegate> liveDelegate();
    ErrorPtr urlError(long code, const std::string& description, ErrorPtr underlying = nullptr) const;

    mutable std::mutex mutex_;
    std::shared_ptr<const URLRequest> original_;
    std::shared_ptr<const URLRequest> current_;  // replaced on a redirect, never changed in place
    std::shared_ptr<URLConnectionDelegate> delegate_;
    EventTarget target_;
    std::shared_ptr<HTTPReadStream> stream_;
    bool started_ = false;
    bool done_ = false;
    bool fromCache_ = false;
    bool headSeen_ = false;
    int redirects_ = 0;
    int staleRetries_ = 0;
    bool reusesConnections_ = false;
    unsigned long generation_ = 0;  // one per stream, so stale events are dropped
    double lastActivity_ = 0;
    bool timeoutArmed_ = false;
    HTTPURLResponsePtr response_;
    Data body_;  // kept only for the URL cache
    bool keepBody_ = false;
    std::string bodyFile_;  // empty: the request's own body
    std::function<std::shared_ptr<InputStream>()> bodyStream_;
};

using URLConnectionPtr = std::shared_ptr<URLConnection>;

/// The URL-loading error for an error of the HTTP stream layer.
ErrorPtr urlErrorForStreamError(const ErrorPtr& streamError, const URLPtr& url);

}  // namespace pf
