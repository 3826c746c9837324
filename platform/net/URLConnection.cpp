/*
 * Carries one HTTP or HTTPS load from request to delegate calls. start() answers from the shared
 * cache or posts openStream(), whose stream events reach onEvent(); that takes the reply head
 * once, reads the body, and ends in finish() or fail(). Redirects and retries on stale connections
 * go back through openStream(), which raises generation_ so that events of an earlier stream are
 * ignored. mutex_ guards the shared state and is released before the delegate is called. Once
 * done_ is set, the load has ended and no other ending takes effect.
 */
#include "platform/net/URLConnection.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/URLCache.h"

namespace pf {

namespace {

constexpr std::size_t kReadSize = 65536;

// A reused connection the server closed while it sat free fails before any
// reply byte: the load goes again, at most this many times.
constexpr int kStaleRetries = 4;

// The stream property that sets the connections of reusing loads apart.
const std::string kReusedConnectionsProperty = "URLConnectionReusesConnections";

// Loads that ended keep their streams for a while: the transport keeps a
// free connection only while the stream that used it last stays open, and
// later loads to the same server then go out on it without a new connect.
class KeptStreams {
public:
    static KeptStreams& shared() {
        // Never destroyed: loads may end while the process exits.
        static auto* kept = new KeptStreams;
        return *kept;
    }

    // Takes over an ended load's stream and holds it open for kIdle seconds. With kMaximum at 6, a
    // seventh stream pushes out the one kept longest, even if its time is not up.
    void keep(std::shared_ptr<HTTPReadStream> stream) {
        // Declared outside the locked block so that the pushed-out stream is closed after mutex_
        // is released.
        std::shared_ptr<HTTPReadStream> oldest;
        bool arm;
        {
            std::lock_guard lock(mutex_);
            streams_.emplace_back(Clock::current().now() + kIdle, std::move(stream));
            if (streams_.size() > kMaximum) {
                oldest = std::move(streams_.front().second);
                streams_.pop_front();
            }
            // At most one sweep is pending: the flag is tested and set under the lock, so two
            // loads ending together cannot both arm one.
            arm = !sweepArmed_;
            sweepArmed_ = true;
        }
        if (oldest) oldest->close();
        if (arm) armSweep(kIdle);
    }

private:
    static constexpr std::size_t kMaximum = 6;
    static constexpr double kIdle = 5;

    void armSweep(double delay) {
        // The bare this stays valid because shared() never destroys its instance.
        DispatchQueue::global().after(delay, [this] { sweep(); });
    }

    // Streams are appended with the same kIdle, so the front is the first to expire and the loop
    // can stop at the first one still in time. The sweep then rearms for that one: with streams
    // kept at 0 and 2, the sweep at 5 closes the first and waits 2 more seconds.
    void sweep() {
        std::vector<std::shared_ptr<HTTPReadStream>> expired;
        double next = 0;
        {
            std::lock_guard lock(mutex_);
            const double now = Clock::current().now();
            while (!streams_.empty() && streams_.front().first <= now) {
                expired.push_back(std::move(streams_.front().second));
                streams_.pop_front();
            }
            sweepArmed_ = !streams_.empty();
            // Whatever is left at the front expires later than now, so next is above 0 exactly
            // when a sweep has to be armed.
            if (sweepArmed_) next = streams_.front().first - now;
        }
        for (auto& stream : expired) stream->close();
        if (next > 0) armSweep(next);
    }

    std::mutex mutex_;
    std::deque<std::pair<double, std::shared_ptr<HTTPReadStream>>> streams_;
    bool sweepArmed_ = false;
};

// Other 3xx statuses, such as 304, are handed to the delegate as ordinary responses.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Turns a transport error into a URL error code. The domain is checked before the code, since a
// number has meaning only within its domain; what matches no case becomes kURLErrorUnknown.
long urlCodeFor(const Error& e) {
    const std::string& domain = e.domain();
    long code = e.code();
    if (domain == kOSStatusErrorDomain && code >= kSSLErrorFirst && code <= kSSLErrorLast) {
        // Faults of the certificate itself are told apart from other TLS failures, so that a
        // delegate can tell an untrusted server from a failed handshake.
        switch (code) {
            case kSSLErrorXCertChainInvalid:
            case kSSLErrorBadCert:
            case kSSLErrorUnknownRootCert:
            case kSSLErrorNoRootCert:
            case kSSLErrorCertExpired:
            case kSSLErrorCertNotYetValid:
                return kURLErrorServerCertificateUntrusted;
            default:
                return kURLErrorSecureConnectionFailed;
        }
    }
    if (domain == kCFNetworkErrorDomain) {
        // These codes are returned unchanged, which relies on both domains using the same numbers
        // for them.
        if (code == kCFNetworkErrorTimedOut || code == kCFNetworkErrorCannotFindHost ||
            code == kCFNetworkErrorCannotConnectToHost || code == kCFNetworkErrorNetworkConnectionLost ||
            code == kCFNetworkErrorUnsupportedURL)
            return code;
        if (code == kCFNetworkErrorHTTPParseFailure) return kURLErrorBadServerResponse;
        return kURLErrorUnknown;
    }
    if (domain == kPOSIXErrorDomain) {
        switch (code) {
            case kPOSIXErrorECONNREFUSED:
            case kPOSIXErrorEHOSTDOWN:
            case kPOSIXErrorEHOSTUNREACH:
                return kURLErrorCannotConnectToHost;
            case kPOSIXErrorENETDOWN:
            case kPOSIXErrorENETUNREACH:
                return kURLErrorNotConnectedToInternet;
            case kPOSIXErrorETIMEDOUT:
                return kURLErrorTimedOut;
            case kPOSIXErrorECONNRESET:
            case kPOSIXErrorEPIPE:
            case kPOSIXErrorENOTCONN:
            case kPOSIXErrorECONNABORTED:
                return kURLErrorNetworkConnectionLost;
            default:
                return kURLErrorUnknown;
        }
    }
    return kURLErrorUnknown;
}

}  // namespace

// Wraps the stream's error in the URL error domain and keeps the original under the
// underlying-error key. Without a stream error the result is kURLErrorUnknown with no description.
ErrorPtr urlErrorForStreamError(const ErrorPtr& streamError, const URLPtr& url) {
    Dictionary info;
    long code = streamError ? urlCodeFor(*streamError) : kURLErrorUnknown;
    if (streamError) {
        info.set(kLocalizedDescriptionKey, streamError->localizedDescription());
        info.set(kUnderlyingErrorKey, Value(streamError));
    }
    if (url) info.set(kURLErrorKey, url->absoluteString());
    return Error::create(kURLErrorDomain, code, std::move(info));
}

// The request is copied, so later changes by the caller do not reach the load. A null request is
// accepted here and reported by start() as kURLErrorBadURL.
URLConnection::URLConnection(URLRequestPtr request, std::shared_ptr<URLConnectionDelegate> delegate)
    : current_(request ? request->copy() : nullptr), delegate_(std::move(delegate)) {
    // A redirect replaces the current request with a changed copy and never
    // changes it in place: until one, the two are the same copy.
    original_ = current_;
}

std::shared_ptr<URLConnection> URLConnection::create(URLRequestPtr request,
                                                     std::shared_ptr<URLConnectionDelegate> delegate,
                                                     bool startImmediately) {
    // Starting is a separate step after construction because post() needs weak_from_this(), which
    // is empty until a shared_ptr owns the object.
    auto connection = std::shared_ptr<URLConnection>(new URLConnection(std::move(request), std::move(delegate)));
    if (startImmediately) connection->start();
    return connection;
}

URLConnection::~URLConnection() {
    if (stream_) {
        // The client is taken off before closing, so that closing the stream tells it nothing.
        stream_->setClient(0, nullptr);
        stream_->close();
    }
}

// post() reads the target for each task, but a stream gets it when it is opened: a target set
// during a load moves the stream's events only from the next openStream().
void URLConnection::scheduleWithTarget(EventTarget target) {
    std::lock_guard lock(mutex_);
    target_ = std::move(target);
}

std::shared_ptr<const URLRequest> URLConnection::currentRequest() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool URLConnection::responseCameFromCache() const {
    std::lock_guard lock(mutex_);
    return fromCache_;
}

// Asked anew before each delegate call, because the call before may have cancelled the load; after
// any ending it gives null. The returned pointer keeps the delegate alive during the call.
std::shared_ptr<URLConnectionDelegate> URLConnection::liveDelegate() {
    std::lock_guard lock(mutex_);
    return done_ ? nullptr : delegate_;
}

// Runs a task on the load's target. The target is copied out and called without the lock, since
// the task may lock mutex_ itself. A waiting task holds the connection weakly and is dropped if
// the connection is gone by then.
void URLConnection::post(std::function<void(URLConnection&)> task) {
    EventTarget target;
    {
        std::lock_guard lock(mutex_);
        target = target_;
    }
    std::weak_ptr<URLConnection> weak = weak_from_this();
    target([weak, task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

ErrorPtr URLConnection::urlError(long code, const std::string& description, ErrorPtr underlying) const {
    Dictionary info;
    info.set(kLocalizedDescriptionKey, description);
    if (underlying) info.set(kUnderlyingErrorKey, Value(underlying));
    if (current_ && current_->URL()) info.set(kURLErrorKey, current_->URL()->absoluteString());
    return Error::create(kURLErrorDomain, code, std::move(info));
}

// openStream(), retryStale() and finish() each read this when they run, so a change in the middle
// of a load applies only to the steps still ahead.
void URLConnection::setReusesConnections(bool reuses) {
    std::lock_guard lock(mutex_);
    reusesConnections_ = reuses;
}

void URLConnection::start() {
    {
        std::lock_guard lock(mutex_);
        // A second start, or a start after cancel(), does nothing.
        if (started_ || done_) return;
        started_ = true;
        if (!target_) {
            // With no target set, the load is tied to the run loop of the thread that calls
            // start(). It is held weakly: if the loop goes away, its tasks are dropped.
            std::weak_ptr<RunLoop> loop = RunLoop::current().shared_from_this();
            target_ = [loop](std::function<void()> task) {
                if (auto l = loop.lock()) l->perform(std::move(task));
            };
        }
    }
    auto request = current_;
    if (!request || !request->URL() || !request->URL()->scheme() ||
        (*request->URL()->scheme() != "http" && *request->URL()->scheme() != "https")) {
        // Even this early failure goes through the target, so the delegate hears it where it hears
        // the other events.
        post([](URLConnection& c) {
            c.fail(c.urlError(c.current_ && c.current_->URL() ? kURLErrorUnsupportedURL : kURLErrorBadURL,
                              "unsupported URL"));
        });
        return;
    }
    auto policy = request->cachePolicy();
    if (policy != URLRequestCachePolicy::ReloadIgnoringLocalCacheData) {
        if (auto cached = URLCache::sharedURLCache().cachedResponseForRequest(*request)) {
            // The task holds the cached response itself, so it can still be delivered if the cache
            // drops the entry before the task runs.
            post([cached](URLConnection& c) { c.answerFromCache(cached); });
            return;
        }
    }
    post([](URLConnection& c) { c.openStream(); });
}

// Makes the same calls as a load from the network: response, data unless it is empty, then finish.
// Each one asks for the delegate again, so a cancel in one call stops the rest.
void URLConnection::answerFromCache(CachedURLResponsePtr cached) {
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        fromCache_ = true;
    }
    if (auto d = liveDelegate()) d->didReceiveResponse(*this, cached->response);
    if (auto d = liveDelegate(); d && !cached->data.empty()) d->didReceiveData(*this, cached->data);
    // Taken before done_ is set, as liveDelegate() gives null from then on.
    auto d = liveDelegate();
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        delegate_.reset();
    }
    if (d) d->didFinishLoading(*this);
}

// Begins one attempt at sending current_: the first, one after a redirect, or a retry. The body
// comes from the provider if one is set, else from the body file, else from the request's own
// bytes. If no stream can be made, the load fails with kURLErrorBadURL.
void URLConnection::openStream() {
    std::shared_ptr<HTTPReadStream> stream;
    unsigned long generation;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        auto message = HTTPMessage::createRequest(current_->HTTPMethod(), current_->URL(), kHTTPVersion1_1);
        if (message) {
            for (const auto& [name, value] : current_->allHTTPHeaderFields()) message->setHeaderFieldValue(name, value);
            // The provider is asked at each attempt, because a stream already read by an earlier
            // one cannot serve again. It runs with mutex_ held, so it must not call methods of
            // this connection that lock.
            if (bodyStream_) {
                if (InputStreamPtr body = bodyStream_())
                    stream = HTTPReadStream::createForStreamedHTTPRequest(message, std::move(body));
            } else if (!bodyFile_.empty()) {
                struct stat file {};
                // Only a regular file has a size that can be announced as Content-Length. A
                // missing file or a directory leaves the stream null and fails the load.
                InputStreamPtr body = ::stat(bodyFile_.c_str(), &file) == 0 && S_ISREG(file.st_mode)
                                          ? InputStream::inputStreamWithFileAtPath(bodyFile_)
                                          : nullptr;
                if (body) {
                    // A Content-Length the caller set was copied with the other headers above and
                    // is kept.
                    if (!current_->valueForHTTPHeaderField("Content-Length"))
                        message->setHeaderFieldValue("Content-Length", std::to_string(file.st_size));
                    stream = HTTPReadStream::createForStreamedHTTPRequest(message, body);
                }
            } else {
                if (!current_->HTTPBody().empty()) {
                    message->setBody(current_->HTTPBody());
                    if (!current_->valueForHTTPHeaderField("Content-Length"))
                        message->setHeaderFieldValue("Content-Length", std::to_string(current_->HTTPBody().size()));
                }
                stream = HTTPReadStream::createForHTTPRequest(message);
            }
        }
        // The new number goes into this stream's callback and the timer. With generation 2
        // current, an event still on its way from stream 1 no longer matches and is dropped.
        generation = ++generation_;
        headSeen_ = false;
        stream_ = stream;
        // The idle time starts over with each attempt, so a redirect or retry gets the full
        // timeout.
        lastActivity_ = Clock::current().now();
    }
    if (!stream) {
        fail(urlError(kURLErrorBadURL, "the request cannot be sent"));
        return;
    }
    stream->setShouldAttemptPersistentConnection(true);
    bool reuses;
    {
        std::lock_guard lock(mutex_);
        reuses = reusesConnections_;
    }
    // Kept connections are shared only among loads that keep theirs.
    if (reuses) stream->setProperty(kReusedConnectionsProperty, true);
    std::weak_ptr<URLConnection> weak = weak_from_this();
    int mask = static_cast<int>(StreamEvent::HasBytesAvailable) | static_cast<int>(StreamEvent::ErrorOccurred) |
               static_cast<int>(StreamEvent::EndEncountered) | static_cast<int>(StreamEvent::BodyBytesSent);
    // The client is set before the stream is scheduled and opened, so the first event finds it in
    // place. It holds the connection weakly, so an open stream does not keep its load alive.
    stream->setClient(mask, [weak, generation](HTTPReadStream&, StreamEvent event) {
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            if (self->done_ || self->generation_ != generation) return;
        }
        self->onEvent(static_cast<int>(event));
    });
    EventTarget target;
    {
        std::lock_guard lock(mutex_);
        target = target_;
    }
    stream->scheduleWithTarget(target);
    if (!stream->open()) {
        fail(urlErrorForStreamError(stream->copyError(), current_->URL()));
        return;
    }
    armTimeout();
}

// Arms one timer for the moment the load would have been idle for the whole timeout. With a
// timeout of 60, last activity at 100 and the time now 130, it waits 30 seconds. The timer fires
// on a global queue, and the check itself is posted to the load's target.
void URLConnection::armTimeout() {
    double timeout;
    double remaining;
    unsigned long generation;
    {
        std::lock_guard lock(mutex_);
        if (done_ || timeoutArmed_) return;
        timeout = current_->timeoutInterval();
        // Written as a negation so that NaN, like 0 and negative values, means no timeout.
        if (!(timeout > 0)) return;
        remaining = std::max(0.0, lastActivity_ + timeout - Clock::current().now());
        timeoutArmed_ = true;
        generation = generation_;
    }
    std::weak_ptr<URLConnection> weak = weak_from_this();
    DispatchQueue::global().after(remaining, [weak, generation] {
        if (auto self = weak.lock()) self->post([generation](URLConnection& c) { c.checkTimeout(generation); });
    });
}

// Arriving data does not move the timer; the check finds out later whether there was any. With a
// timeout of 60 and activity at 100 and 140, the check at 160 sees a limit of 200 and arms again
// for 40 seconds.
void URLConnection::checkTimeout(unsigned long generation) {
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        stream = stream_;
    }
    // Body bytes still going out are activity: a long upload to a slow peer is not idle.
    const double lastBodyWrite = stream ? stream->requestLastBodyWriteTime() : 0;
    bool expired;
    {
        std::lock_guard lock(mutex_);
        timeoutArmed_ = false;
        if (done_) return;
        lastActivity_ = std::max(lastActivity_, lastBodyWrite);
        // A timer armed for an earlier stream cannot fail the present one. It goes on to
        // armTimeout(), which arms with the current generation.
        expired = generation == generation_ && Clock::current().now() >= lastActivity_ + current_->timeoutInterval();
    }
    if (expired)
        fail(urlError(kURLErrorTimedOut, "The request timed out."));
    else
        armTimeout();
}

// Sorts the stream's events. Upload progress is passed straight on; an error or end before the
// reply head may be retried; otherwise the head is handled once and the body read.
void URLConnection::onEvent(int event) {
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        stream = stream_;
    }
    if (!stream) return;
    if (event == static_cast<int>(StreamEvent::BodyBytesSent)) {
        if (auto d = liveDelegate()) d->didSendBodyData(*this, stream->requestBytesWrittenCount());
        return;
    }
    bool headSeen;
    {
        std::lock_guard lock(mutex_);
        headSeen = headSeen_;
    }
    if (event == static_cast<int>(StreamEvent::ErrorOccurred)) {
        // Once the head has been seen the delegate may already have the response, so a later error
        // ends the load and is not retried.
        if (!headSeen && retryStale(stream)) return;
        fail(urlErrorForStreamError(stream->copyError(), current_->URL()));
        return;
    }
    if (!headSeen) {
        if (!stream->responseHeader()) {
            // An end with no head means the server closed without replying. If retryStale()
            // returns true, a new attempt has already been made and there is nothing to report.
            if (event == static_cast<int>(StreamEvent::EndEncountered) && !retryStale(stream))
                fail(urlError(kURLErrorNetworkConnectionLost, "The network connection was lost."));
            return;
        }
        onHead();
        {
            std::lock_guard lock(mutex_);
            if (done_ || stream_ != stream) return;  // cancelled, failed or redirected
        }
    }
    // The body is read before the end is acted on, so bytes that arrive along with the end still
    // reach the delegate. If the delegate cancels meanwhile, finish() sees done_ and returns.
    readBody();
    if (event == static_cast<int>(StreamEvent::EndEncountered)) finish();
}

// Replaces a stream that failed on a reused connection and returns true if it did; on false the
// caller must report the failure.
bool URLConnection::retryStale(const std::shared_ptr<HTTPReadStream>& stream) {
    if (!stream->reusedConnection()) return false;
    {
        std::lock_guard lock(mutex_);
        const auto& method = current_->HTTPMethod();
        // Only GET and HEAD go again, since the server may have acted on the lost request and
        // repeating another method could do its work twice. The retry count is not reset by a
        // redirect.
        if (done_ || !reusesConnections_ || stream_ != stream || staleRetries_ >= kStaleRetries ||
            (method != "GET" && method != "HEAD"))
            return false;
        ++staleRetries_;
        // Cleared under the lock, so that ending the load before the next attempt does not close
        // this stream a second time.
        stream_.reset();
    }
    stream->setClient(0, nullptr);
    stream->close();
    openStream();
    return true;
}

// Handles the reply head, once for each stream: either follows a redirect with a new stream or
// gives the response to the delegate. After a redirect stream_ is no longer the caller's stream,
// which is how onEvent() knows to stop.
void URLConnection::onHead() {
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        headSeen_ = true;
        lastActivity_ = Clock::current().now();
        stream = stream_;
    }
    auto head = stream->responseHeader();
    long status = head->responseStatusCode();
    auto location = head->headerFieldValue("Location");
    // A redirect status without a Location header cannot be followed and is delivered as a normal
    // response.
    if (isRedirect(status) && location) {
        // A relative Location is resolved against the current URL: "/b" received for path "/a/x"
        // leads to "/b" on the same host. Other schemes end the load.
        auto next = URL::URLWithString(*location, current_->URL());
        if (!next || !next->scheme() || (*next->scheme() != "http" && *next->scheme() != "https")) {
            fail(urlError(kURLErrorBadServerResponse, "bad redirect"));
            return;
        }
        // Counted over the whole load, so a loop of redirects ends once the count passes
        // kMaximumRedirects.
        if (++redirects_ > kMaximumRedirects) {
            fail(urlError(kURLErrorHTTPTooManyRedirects, "too many HTTP redirects"));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // The change is made on a copy, because currentRequest() may have handed out the
            // present one and original_ may still share it.
            auto request = current_->copy();
            request->setURL(next->absoluteURL());
            // A POST answered with 302 goes on as a GET without its body, while a PUT answered
            // with 302, or any method with 307 or 308, is sent again as it was. HEAD stays HEAD
            // even after 303.
            if (status == 303 || ((status == 301 || status == 302) && request->HTTPMethod() == "POST")) {
                if (request->HTTPMethod() != "HEAD") request->setHTTPMethod("GET");
                request->setHTTPBody({});
                bodyFile_.clear();
                bodyStream_ = nullptr;
                // openStream() copies the request's headers, so a Content-Length left here would
                // announce a body that is no longer sent.
                request->setValueForHTTPHeaderField(std::nullopt, "Content-Length");
                request->setValueForHTTPHeaderField(std::nullopt, "Content-Type");
            }
            current_ = request;
            stream_.reset();
        }
        stream->setClient(0, nullptr);
        stream->close();
        openStream();
        return;
    }
    auto response = std::make_shared<HTTPURLResponse>(current_->URL(), status, head->headerFields());
    {
        std::lock_guard lock(mutex_);
        response_ = response;
        auto control = response->valueForHTTPHeaderField("Cache-Control");
        // The body is gathered for the cache only when the reply may be stored with a lifetime;
        // other loads pass their chunks on without holding the whole body in memory.
        keepBody_ = status == 200 && current_->HTTPMethod() == "GET" && control &&
                    control->find("max-age") != std::string::npos;
    }
    if (auto d = liveDelegate()) d->didReceiveResponse(*this, response);
}

// Reads until nothing more has arrived, giving each chunk to the delegate. The local stream
// pointer keeps the stream alive even if a delegate call cancels the load.
void URLConnection::readBody() {
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        stream = stream_;
    }
    if (!stream) return;
    // Each thread reads into one buffer it keeps, so a body is not allocated
    // and zeroed again for every read: the bytes read are copied into the
    // chunk handed on, which keeps its capacity. A read nested in a
    // delegate's call on this thread (one that runs a loop) takes buffers of
    // its own.
    struct Buffers {
        std::unique_ptr<std::uint8_t[]> raw = std::make_unique_for_overwrite<std::uint8_t[]>(kReadSize);
        Data chunk;
    };
    thread_local Buffers reused;
    thread_local bool reusedBusy = false;
    std::unique_ptr<Buffers> nested;
    // True for the outermost read on this thread, which owns the shared buffers and is the one to
    // release them.
    const bool holdsReused = !reusedBusy;
    if (!holdsReused) nested = std::make_unique<Buffers>();
    Buffers& buffers = holdsReused ? reused : *nested;
    Data& chunk = buffers.chunk;
    // Clears the flag on every way out, an exception included. A nested read leaves it set, as the
    // outer read is still using the buffers.
    struct Release {
        bool holds;
        ~Release() {
            if (holds) reusedBusy = false;
        }
    } release{holdsReused};
    reusedBusy = true;
    while (stream->hasBytesAvailable()) {
        long n = stream->read(buffers.raw.get(), kReadSize);
        if (n <= 0) return;  // end or error: the stream's event follows
        chunk.assign(buffers.raw.get(), buffers.raw.get() + n);
        {
            std::lock_guard lock(mutex_);
            // The load may have been cancelled since the last chunk; what was just read is then
            // dropped.
            if (done_) return;
            lastActivity_ = Clock::current().now();
            // Copied, not moved, because the same chunk still goes to the delegate below.
            if (keepBody_) body_.insert(body_.end(), chunk.begin(), chunk.end());
        }
        if (auto d = liveDelegate()) d->didReceiveData(*this, chunk);
    }
}

// Ends the load successfully. The state is moved into locals under the lock, and the closing,
// caching and delegate calls follow without it.
void URLConnection::finish() {
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<HTTPReadStream> stream;
    CachedURLResponsePtr cached;
    bool reuses;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        delegate = std::move(delegate_);
        stream = std::move(stream_);
        reuses = reusesConnections_;
        if (keepBody_) cached = std::make_shared<CachedURLResponse>(CachedURLResponse{response_, std::move(body_)});
    }
    if (stream) {
        stream->setClient(0, nullptr);
        if (reuses) {
            // The stream is taken off its target but left open, so that its connection stays
            // available to later loads for as long as KeptStreams holds it.
            stream->unschedule();
            KeptStreams::shared().keep(std::move(stream));
        } else {
            stream->close();
        }
    }
    if (!delegate) return;
    if (cached) {
        // The delegate may return null to keep the response out of the cache. It is stored under
        // the URL reached after redirects, and before didFinishLoading(), so a load started from
        // that call can already find it.
        if (auto kept = delegate->willCacheResponse(*this, cached))
            URLCache::sharedURLCache().storeCachedResponse(std::move(kept), *current_);
    }
    delegate->didFinishLoading(*this);
}

// Ends the load with an error. The first ending wins: if the load has already finished, failed or
// been cancelled, the error is dropped and the delegate hears nothing more.
void URLConnection::fail(ErrorPtr error) {
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        delegate = std::move(delegate_);
        stream = std::move(stream_);
    }
    if (stream) {
        stream->setClient(0, nullptr);
        stream->close();
    }
    if (delegate) delegate->didFailWithError(*this, error);
}

// Only the path is kept here; the file is opened and measured at each openStream(), so it must
// still exist then.
void URLConnection::setHTTPBodyFile(std::string path) {
    std::lock_guard lock(mutex_);
    bodyFile_ = std::move(path);
}

// Takes precedence over a body file and the request's own body. A redirect that drops the body
// clears the provider as well.
void URLConnection::setHTTPBodyStream(std::function<InputStreamPtr()> provider) {
    std::lock_guard lock(mutex_);
    bodyStream_ = std::move(provider);
}

// Ends the load without telling the delegate. Events and tasks still on their way find done_ set
// and do nothing.
void URLConnection::cancel() {
    std::shared_ptr<URLConnectionDelegate> delegate;
    std::shared_ptr<HTTPReadStream> stream;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        // Moved to a local so that, if this was the last reference, the delegate is destroyed
        // after mutex_ is released and its destructor may call this connection.
        delegate = std::move(delegate_);
        stream = std::move(stream_);
    }
    if (stream) {
        stream->setClient(0, nullptr);
        stream->close();
    }
}

}  // namespace pf
