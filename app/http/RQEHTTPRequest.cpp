#include "app/http/RQEHTTPRequest.h"

#include <exception>
#include <typeinfo>

#include "app/http/RQEDataDecompressor.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

using rqe::detail::engine;

void RQEHTTPRequestDelegate::setHandler(const std::string& selector, Handler handler) {
    std::lock_guard lock(mutex_);
    if (handler) {
        handlers_[selector] = std::move(handler);
    } else {
        handlers_.erase(selector);
    }
}

bool RQEHTTPRequestDelegate::respondsToSelector(const std::string& selector) const {
    std::lock_guard lock(mutex_);
    return handlers_.count(selector) > 0;
}

bool RQEHTTPRequestDelegate::perform(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                                     const pf::Value& argument) const {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(selector);
        if (it == handlers_.end()) return false;
        handler = it->second;
    }
    handler(request, argument);
    return true;
}

// ---- Creating ----

RQEHTTPRequest::RQEHTTPRequest(pf::URLPtr url)
    : timeOutSeconds_(rqe::detail::defaultTimeOut()),
      runLoopMode_(pf::RunLoop::kDefaultMode),
      blocks_(std::make_unique<Blocks>()) {
    (void)engine();
    setURL(std::move(url));
    downloadCache_ = defaultCache();
}

RQEHTTPRequest::~RQEHTTPRequest() {
    destroying_ = true;
    authenticationNeeded_ = 0;
    request_.reset();
    clientCertificateIdentity_.reset();
    cancelLoad();
    stopPACWork();
    if (statusTimer_) statusTimer_->invalidate();
    statusTimer_.reset();
    // Blocks die on the main thread.
    auto blocks = std::make_shared<std::unique_ptr<Blocks>>(std::move(blocks_));
    rqe::detail::performOnMain([blocks] { blocks->reset(); });
}

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::requestWithURL(pf::URLPtr url) {
    return std::make_shared<RQEHTTPRequest>(std::move(url));
}

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::requestWithURL(pf::URLPtr url, const RQECacheDelegatePtr& cache) {
    return requestWithURL(std::move(url), cache, RQECachePolicyDefault);
}

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::requestWithURL(pf::URLPtr url, const RQECacheDelegatePtr& cache,
                                                               int cachePolicy) {
    auto r = requestWithURL(std::move(url));
    r->setDownloadCache(cache);
    r->setCachePolicy(cachePolicy);
    return r;
}

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::self() {
    return std::static_pointer_cast<RQEHTTPRequest>(shared_from_this());
}

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::copy() const {
    auto other = std::make_shared<RQEHTTPRequest>(url());
    copyConfigurationTo(*other);
    return other;
}

void RQEHTTPRequest::copyConfigurationTo(RQEHTTPRequest& o) const {
    std::lock_guard lock(cancelledLock_);
    o.delegate_ = delegate_;
    o.requestMethod_ = requestMethod_;
    o.postBody_ = postBody_;
    o.shouldStreamPostDataFromDisk_ = shouldStreamPostDataFromDisk_;
    o.postBodyFilePath_ = postBodyFilePath_;
    o.postBodyFileInserts_ = postBodyFileInserts_;
    o.postBodyPieces_ = postBodyPieces_;
    o.requestHeaders_ = requestHeaders_;
    o.useCookiePersistence_ = useCookiePersistence_;
    o.useKeychainPersistence_ = useKeychainPersistence_;
    o.useSessionPersistence_ = useSessionPersistence_;
    o.allowCompressedResponse_ = allowCompressedResponse_;
    o.downloadDestinationPath_ = downloadDestinationPath_;
    o.temporaryFileDownloadPath_ = temporaryFileDownloadPath_;
    o.username_ = username_;
    o.password_ = password_;
    o.domain_ = domain_;
    o.credentialsOrigin_ = credentialsOrigin_;
    o.proxyHost_ = proxyHost_;
    o.proxyPort_ = proxyPort_;
    o.proxyType_ = proxyType_;
    o.PACurl_ = PACurl_;
    o.proxyUsername_ = proxyUsername_;
    o.proxyPassword_ = proxyPassword_;
    o.proxyDomain_ = proxyDomain_;
    o.shouldPresentAuthenticationDialog_ = shouldPresentAuthenticationDialog_;
    o.shouldPresentProxyAuthenticationDialog_ = shouldPresentProxyAuthenticationDialog_;
    o.postLength_ = postLength_;
    o.haveBuiltPostBody_ = haveBuiltPostBody_;
    o.didStartSelector_ = didStartSelector_;
    o.didFinishSelector_ = didFinishSelector_;
    o.didFailSelector_ = didFailSelector_;
    o.timeOutSeconds_ = timeOutSeconds_;
    o.shouldResetDownloadProgress_ = shouldResetDownloadProgress_;
    o.shouldResetUploadProgress_ = shouldResetUploadProgress_;
    o.showAccurateProgress_ = showAccurateProgress_;
    o.defaultResponseEncoding_ = defaultResponseEncoding_;
    o.allowResumeForFileDownloads_ = allowResumeForFileDownloads_;
    o.userInfo_ = userInfo_;
    o.tag_ = tag_;
    o.useHTTPVersionOne_ = useHTTPVersionOne_;
    o.shouldRedirect_ = shouldRedirect_;
    o.clientCertificateIdentity_ = clientCertificateIdentity_;
    o.shouldPresentCredentialsBeforeChallenge_ = shouldPresentCredentialsBeforeChallenge_;
    o.numberOfTimesToRetryOnTimeout_ = numberOfTimesToRetryOnTimeout_;
    o.responseSizeLimitInMemory_ = responseSizeLimitInMemory_;
    o.shouldUseRFC2616RedirectBehaviour_ = shouldUseRFC2616RedirectBehaviour_;
    o.shouldAttemptPersistentConnection_ = shouldAttemptPersistentConnection_;
    o.persistentConnectionTimeoutSeconds_ = persistentConnectionTimeoutSeconds_;
    o.authenticationScheme_ = authenticationScheme_;
}

// ---- Class queues ----

std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::sharedQueue() {
    return engine().sharedQueue;
}
std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::sharedUploadQueue() {
    return engine().sharedUploadQueue;
}
std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::sharedFirmwareUploadQueue() {
    return engine().sharedFirmwareUploadQueue;
}
std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::sharedFileOperationQueue() {
    return engine().sharedFileOperationQueue;
}
std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::sharedFirmwareDownloadQueue() {
    return engine().sharedFirmwareDownloadQueue;
}
void RQEHTTPRequest::setRemoteNASQuery(std::function<bool()> query) {
    rqe::detail::setRemoteNASQuery(std::move(query));
}

std::shared_ptr<pf::OperationQueue> RQEHTTPRequest::queueForKind() const {
    if (isUploadRequest_) return sharedUploadQueue();
    if (isFirmwareUploadRequest_) return sharedFirmwareUploadQueue();
    if (isFileOperationRequest_) return sharedFileOperationQueue();
    if (isFirmwareDownloadRequest_) return sharedFirmwareDownloadQueue();
    return sharedQueue();
}

// ---- Running ----

void RQEHTTPRequest::startAsynchronous() {
    queueForKind()->addOperation(self());
}

bool RQEHTTPRequest::startsOnSchedulingThread() const {
    return !rqe::detail::holdsRequestLock();
}

void RQEHTTPRequest::start() {
    willChangeValueForKey(pf::kOperationIsExecutingKey);
    inProgress_ = true;
    didChangeValueForKey(pf::kOperationIsExecutingKey);
    auto me = self();
    // Only where what it tells the main thread goes as its lock is let go:
    // the network thread's reports, which take the lock after it, follow.
    const bool deferring = rqe::detail::defersHandOvers();
    bool here;
    {
        std::lock_guard lock(cancelledLock_);
        loop_ = rqe::detail::RequestLoop::network();
        here = !deferring && preparesOnStartingThread();
    }
    // Prepared here, the request goes out from this thread on a free
    // connection, and the network thread wakes only for the reply: one
    // hand-over between threads fewer for each request.
    if (here) {
        rqe::detail::runWithHandOversQueued([&me] { me->main(); });
        return;
    }
    loop_->perform([me] { me->main(); });
}

bool RQEHTTPRequest::preparesOnStartingThread() const {
    // A cancel on its way to the network thread goes first there.
    if (loop_->isCurrent() || cancelAsked_.load()) return false;
    // What reads files, or waits for a script, keeps off the starting thread.
    if (isPACFileRequest_ || measuresMainRequest_ || PACurl_) return false;
    if (requestMethod_ != "GET" && requestMethod_ != "HEAD") return false;
    if (postBody_ || postBodyFilePath_ || postBodyReadStream_ || postLength_ > 0 || hasBodyPartsToBuild()) return false;
    return downloadCache_.expired();
}

void RQEHTTPRequest::startSynchronous() {
    auto me = self();
    {
        std::lock_guard lock(cancelledLock_);
        isSynchronous_ = true;
        runLoopMode_ = RQEHTTPRequestRunLoopMode;
        loop_ = rqe::detail::RequestLoop::current(runLoopMode_);
    }
    inProgress_ = true;
    if (!isCancelled() && !complete_) {
        main();
        while (!complete_) loop_->runOnce();
    }
    inProgress_ = false;
}

void RQEHTTPRequest::performOnRequestLoop(std::function<void()> task) {
    std::shared_ptr<rqe::detail::RequestLoop> loop;
    {
        std::lock_guard lock(cancelledLock_);
        loop = loop_;
    }
    if (!loop) loop = rqe::detail::RequestLoop::network();
    loop->perform(std::move(task));
}

void RQEHTTPRequest::performOnRequestLoopAfter(double delay, std::function<void()> task) {
    std::shared_ptr<rqe::detail::RequestLoop> loop;
    {
        std::lock_guard lock(cancelledLock_);
        loop = loop_;
    }
    if (!loop) loop = rqe::detail::RequestLoop::network();
    loop->performAfter(delay, std::move(task));
}

void RQEHTTPRequest::main() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    try {
        if (isMultitaskingSupported() && shouldContinueWhenAppEntersBackground_ && !backgroundTaskAsked_) {
            backgroundTaskAsked_ = true;
            beginBackgroundTask();
        }
        if (error_) {
            complete_ = true;
            markAsFinished();
            return;
        }
        complete_ = false;
        didUseCachedResponse_ = false;
        if (!url_) {
            failWithError(unableToCreateRequestError());
            return;
        }
        buildPostBody();
        if (error_) {
            if (!complete_) failWithError(error_);
            // Nothing of a body that could not be built stays behind.
            if (postBodyWriteStream_) postBodyWriteStream_->close();
            postBodyWriteStream_.reset();
            cancelLoad();
            return;
        }
        if (requestMethod_ != "GET") downloadCache_.reset();
        // With the parsed URL, which the transport then need not parse again.
        request_ = pf::HTTPMessage::createRequest(requestMethod_, url_,
                                                  useHTTPVersionOne_ ? pf::kHTTPVersion1_0 : pf::kHTTPVersion1_1);
        if (!request_) {
            failWithError(unableToCreateRequestError());
            return;
        }
        buildRequestHeaders();
        if (error_) return;
        // Credentials belong to the origin of the first URL.
        if (!credentialsOrigin_ && redirectCount_ == 0) credentialsOrigin_ = rqe::detail::originOf(*url_);
        if (auto cache = downloadCache()) {
            if (cachePolicy_ == RQECachePolicyDefault) cachePolicy_ = cache->defaultCachePolicy();
            if (cache->canUseCachedDataForRequest(*this)) {
                useDataFromCache();
                return;
            }
            if (cachePolicy_ & (RQECachePolicyRevalidateStale | RQECachePolicyRevalidate)) {
                if (auto stored = cache->cachedResponseHeadersForURL(*url_)) {
                    if (auto etag = (*stored)["Etag"].string()) addRequestHeader("If-None-Match", *etag);
                    if (auto modified = (*stored)["Last-Modified"].string()) {
                        addRequestHeader("If-Modified-Since", *modified);
                    }
                }
            }
        }
        applyAuthorizationHeader();
        if (requestHeaders_) {
            for (const auto& [name, value] : *requestHeaders_) {
                if (!request_->setHeaderFieldValue(name, value.stringValue())) {
                    failWithError(pf::Error::withDescription(
                        RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                        "Unable to create request (header names and values cannot contain line breaks)"));
                    return;
                }
            }
        }
        if (configureProxies()) startRequest();
    } catch (const std::exception& e) {
        pf::Dictionary details{{pf::kLocalizedDescriptionKey, std::string(typeid(e).name())},
                               {pf::kLocalizedFailureReasonErrorKey, std::string(e.what())}};
        auto underlying = pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeUnhandledException, details);
        details.set(pf::kUnderlyingErrorKey, underlying);
        failWithError(pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeUnhandledException, details));
    }
}

void RQEHTTPRequest::markAsFinished() {
    auto keep = self();
    request_.reset();
    bool wasInProgress = inProgress_;
    bool wasFinished = finished_;
    if (!wasFinished) willChangeValueForKey(pf::kOperationIsFinishedKey);
    if (wasInProgress) willChangeValueForKey(pf::kOperationIsExecutingKey);
    inProgress_ = false;
    finished_ = true;
    if (wasInProgress) didChangeValueForKey(pf::kOperationIsExecutingKey);
    if (!wasFinished) didChangeValueForKey(pf::kOperationIsFinishedKey);
    if (isMultitaskingSupported() && shouldContinueWhenAppEntersBackground_ && backgroundTaskAsked_) {
        backgroundTaskAsked_ = false;
        // After the begin on the main thread, which was handed over first.
        rqe::detail::performOnMain([keep] { keep->endBackgroundTask(); });
    }
}

void RQEHTTPRequest::beginBackgroundTask() {
    std::weak_ptr<RQEHTTPRequest> weak = self();
    rqe::detail::performOnMain([weak] {
        auto me = weak.lock();
        if (!me || me->backgroundTask_.load() != pf::kBackgroundTaskInvalid) return;
        me->backgroundTask_ = pf::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([weak] {
            auto request = weak.lock();
            if (!request) return;
            // Time is up: the task ends here, and the request is cancelled.
            request->endBackgroundTask();
            request->cancel();
        });
    });
}

void RQEHTTPRequest::endBackgroundTask() {
    auto task = backgroundTask_.exchange(pf::kBackgroundTaskInvalid);
    if (task != pf::kBackgroundTaskInvalid) pf::Application::sharedApplication()->endBackgroundTask(task);
}

bool RQEHTTPRequest::isExecuting() const {
    return inProgress_;
}
bool RQEHTTPRequest::isFinished() const {
    return finished_;
}
// Not under the request's lock: queues ask it while holding their own, and a
// request announces its end to its queue while holding the request's lock.
bool RQEHTTPRequest::isCancelled() const {
    return cancelled_;
}

void RQEHTTPRequest::cancel() {
    cancelAsked_ = true;
    auto me = self();
    performOnRequestLoop([me] { me->cancelOnRequestThread(); });
}

void RQEHTTPRequest::cancelOnRequestThread() {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    if (cancelled_ || (complete_ && !awaitingRedirectConfirmation_)) return;
    awaitingRedirectConfirmation_ = false;
    failWithError(requestCancelledError());
    complete_ = true;
    cancelLoad();
    stopPACWork();
    willChangeValueForKey(pf::kOperationIsCancelledKey);
    cancelled_ = true;
    didChangeValueForKey(pf::kOperationIsCancelledKey);
}

void RQEHTTPRequest::clearDelegatesAndCancel() {
    {
        std::lock_guard lock(cancelledLock_);
        delegate_.reset();
        queue_.reset();
        uploadProgressDelegate_.reset();
        secondUploadProgressDelegate_.reset();
        downloadProgressDelegate_.reset();
        secondDownloadProgressDelegate_.reset();
        releaseBlocksOnMainThread();
    }
    cancel();
}

void RQEHTTPRequest::releaseBlocksOnMainThread() {
    auto old = std::make_shared<std::unique_ptr<Blocks>>(std::move(blocks_));
    blocks_ = std::make_unique<Blocks>();
    rqe::detail::performOnMain([old] { old->reset(); });
}

// ---- Failure and success ----

pf::ErrorPtr RQEHTTPRequest::requestTimedOutError() {
    return engine().requestTimedOutError;
}
pf::ErrorPtr RQEHTTPRequest::authenticationError() {
    return engine().authenticationError;
}
pf::ErrorPtr RQEHTTPRequest::requestCancelledError() {
    return engine().requestCancelledError;
}
pf::ErrorPtr RQEHTTPRequest::unableToCreateRequestError() {
    return engine().unableToCreateRequestError;
}
pf::ErrorPtr RQEHTTPRequest::tooMuchRedirectionError() {
    return engine().tooMuchRedirectionError;
}

void RQEHTTPRequest::failWithError(pf::ErrorPtr theError) {
    auto keep = self();
    std::lock_guard lock(cancelledLock_);
    complete_ = true;
    if (theError && theError->code() != RQEErrorCodeAuthentication &&
        theError->code() != RQEErrorCodeTooManyRedirects) {
        {
            std::lock_guard pool(engine().connectionsLock);
            if (connectionInfo_) {
                connectionInfo_->request.reset();
                auto& records = engine().persistentConnectionsPool;
                records.erase(std::remove(records.begin(), records.end(), connectionInfo_), records.end());
            }
        }
        destroyReadStream();
    }
    if (connectionCanBeReused_ && connectionInfo_) {
        std::lock_guard pool(engine().connectionsLock);
        connectionInfo_->expires = pf::Date::now().dateByAddingTimeInterval(persistentConnectionTimeoutSeconds_);
    }
    if (cancelled_ || error_) return;
    if (auto cache = downloadCache();
        cache && (cachePolicy_ & RQECachePolicyFallback) && cache->canUseCachedDataForRequest(*this)) {
        useDataFromCache();
        return;
    }
    error_ = std::move(theError);
    if (auto main = mainRequest()) {
        // A HEAD request's failure is its main request's.
        main->failWithError(error_);
        if (inProgress_) markAsFinished();
        return;
    }
    reportFailed();
    if (inProgress_) markAsFinished();
}

void RQEHTTPRequest::requestFinished() {
    if (error_) return;
    reportFinished();
}

pf::ErrorPtr RQEHTTPRequest::error() const {
    std::lock_guard lock(cancelledLock_);
    return error_;
}

// ---- Callbacks ----

namespace {

struct Receivers {
    std::shared_ptr<RQEHTTPRequestDelegate> delegate;
    std::shared_ptr<RQEHTTPRequestDelegate> queue;
};

}  // namespace

bool RQEHTTPRequest::hasReceiverFor(Block Blocks::*block) const {
    return !delegate_.expired() || queue_ || (blocks_.get()->*block);
}

void RQEHTTPRequest::reportStarted() {
    // Nobody would hear it: no hand-over to the main thread.
    if (error_ || !hasReceiverFor(&Blocks::started) || isHEADForMainRequest()) return;
    auto me = self();
    rqe::detail::performOnMain([me] {
        Block block;
        Receivers r;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            if (me->error_) return;
            r = {me->delegate_.lock(), me->queue_};
            block = me->blocks_->started;
            selector = me->didStartSelector_;
        }
        if (r.delegate) r.delegate->perform(selector, me);
        if (block) block();
        if (r.queue) r.queue->perform(kRQERequestStartedSelector, me);
    });
}

void RQEHTTPRequest::reportReceivedResponseHeaders(const pf::Dictionary& headers) {
    if (error_ || (delegate_.expired() && !queue_ && !blocks_->headersReceived) || isHEADForMainRequest()) return;
    auto me = self();
    rqe::detail::performOnMain([me, headers] {
        HeadersBlock block;
        Receivers r;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            if (me->error_) return;
            r = {me->delegate_.lock(), me->queue_};
            block = me->blocks_->headersReceived;
            selector = me->didReceiveResponseHeadersSelector_;
        }
        if (r.delegate) r.delegate->perform(selector, me, headers);
        if (block) block(headers);
        if (r.queue) r.queue->perform(kRQERequestDidReceiveResponseHeadersSelector, me, headers);
    });
}

void RQEHTTPRequest::reportRedirected() {
    if (error_ || !hasReceiverFor(&Blocks::requestRedirected) || isHEADForMainRequest()) return;
    auto me = self();
    rqe::detail::performOnMain([me] {
        Block block;
        std::shared_ptr<RQEHTTPRequestDelegate> delegate;
        {
            std::lock_guard lock(me->cancelledLock_);
            if (me->error_) return;
            delegate = me->delegate_.lock();
            block = me->blocks_->requestRedirected;
        }
        if (delegate) delegate->perform(kRQERequestRedirectedSelector, me);
        if (block) block();
    });
}

void RQEHTTPRequest::reportWillRedirect(pf::URLPtr newURL) {
    if (error_) return;
    auto me = self();
    rqe::detail::performOnMain([me, newURL] {
        Receivers r;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            if (me->error_) return;
            r = {me->delegate_.lock(), me->queue_};
            selector = me->willRedirectSelector_;
        }
        if (r.delegate) r.delegate->perform(selector, me, pf::Value(newURL));
        if (r.queue) r.queue->perform(kRQERequestWillRedirectToURLSelector, me, pf::Value(newURL));
    });
}

void RQEHTTPRequest::reportData(pf::Data data) {
    auto me = self();
    auto shared = std::make_shared<pf::Data>(std::move(data));
    rqe::detail::performOnMain([me, shared] {
        DataBlock block;
        std::shared_ptr<RQEHTTPRequestDelegate> delegate;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            delegate = me->delegate_.lock();
            block = me->blocks_->dataReceived;
            selector = me->didReceiveDataSelector_;
        }
        if (delegate) delegate->perform(selector, me, pf::Value(*shared));
        if (block) block(*shared);
    });
}

void RQEHTTPRequest::reportFinished() {
    if (isHEADForMainRequest()) return;
    auto me = self();
    rqe::detail::performOnMain([me] {
        Block block;
        Receivers r;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            if (me->error_) return;
            r = {me->delegate_.lock(), me->queue_};
            block = me->blocks_->completion;
            selector = me->didFinishSelector_;
        }
        if (r.delegate) r.delegate->perform(selector, me);
        if (block) block();
        if (r.queue) r.queue->perform(kRQERequestFinishedSelector, me);
    });
}

void RQEHTTPRequest::reportFailed() {
    auto me = self();
    rqe::detail::performOnMain([me] {
        Block block;
        Receivers r;
        std::string selector;
        {
            std::lock_guard lock(me->cancelledLock_);
            r = {me->delegate_.lock(), me->queue_};
            block = me->blocks_->failure;
            selector = me->didFailSelector_;
        }
        if (r.delegate) r.delegate->perform(selector, me);
        if (block) block();
        if (r.queue) r.queue->perform(kRQERequestFailedSelector, me);
    });
}

// ---- Fields ----

pf::URLPtr RQEHTTPRequest::url() const {
    std::lock_guard lock(cancelledLock_);
    return url_;
}

void RQEHTTPRequest::setURL(pf::URLPtr newURL) {
    std::lock_guard lock(cancelledLock_);
    if (newURL && url_ && newURL->isEqual(*url_)) return;
    if (!newURL && !url_) return;
    url_ = std::move(newURL);
    request_.reset();
    redirectURL_.reset();
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
}

std::string RQEHTTPRequest::requestMethod() const {
    std::lock_guard lock(cancelledLock_);
    return requestMethod_;
}

void RQEHTTPRequest::setRequestMethod(std::string method) {
    std::lock_guard lock(cancelledLock_);
    if (method == requestMethod_) return;
    requestMethod_ = std::move(method);
    if (requestMethod_ == "POST" || requestMethod_ == "PUT" || (postBody_ && !postBody_->empty()) ||
        postBodyFilePath_) {
        shouldAttemptPersistentConnection_ = false;
    }
}

void RQEHTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    if (!requestHeaders_) requestHeaders_ = pf::Dictionary{};
    requestHeaders_->set(name, value);
}

std::shared_ptr<RQEHTTPRequestDelegate> RQEHTTPRequest::delegate() const {
    std::lock_guard lock(cancelledLock_);
    return delegate_.lock();
}

void RQEHTTPRequest::setDelegate(const std::shared_ptr<RQEHTTPRequestDelegate>& delegate) {
    std::lock_guard lock(cancelledLock_);
    delegate_ = delegate;
}

std::shared_ptr<RQEHTTPRequestDelegate> RQEHTTPRequest::queue() const {
    std::lock_guard lock(cancelledLock_);
    return queue_;
}

void RQEHTTPRequest::setQueue(std::shared_ptr<RQEHTTPRequestDelegate> queue) {
    std::lock_guard lock(cancelledLock_);
    queue_ = std::move(queue);
}

#define RQE_BLOCK_SETTER(Name, field, Type)            \
    void RQEHTTPRequest::Name(Type b) {                \
        std::lock_guard lock(cancelledLock_);          \
        auto old = std::move(blocks_->field);          \
        blocks_->field = std::move(b);                 \
        if (old) rqe::detail::performOnMain([old] {}); \
    }

RQE_BLOCK_SETTER(setStartedBlock, started, Block)
RQE_BLOCK_SETTER(setHeadersReceivedBlock, headersReceived, HeadersBlock)
RQE_BLOCK_SETTER(setCompletionBlock, completion, Block)
RQE_BLOCK_SETTER(setFailedBlock, failure, Block)
RQE_BLOCK_SETTER(setBytesReceivedBlock, bytesReceived, ProgressBlock)
RQE_BLOCK_SETTER(setBytesSentBlock, bytesSent, ProgressBlock)
RQE_BLOCK_SETTER(setDownloadSizeIncrementedBlock, downloadSizeIncremented, SizeBlock)
RQE_BLOCK_SETTER(setUploadSizeIncrementedBlock, uploadSizeIncremented, SizeBlock)
RQE_BLOCK_SETTER(setDataReceivedBlock, dataReceived, DataBlock)
RQE_BLOCK_SETTER(setAuthenticationNeededBlock, authenticationNeeded, Block)
RQE_BLOCK_SETTER(setProxyAuthenticationNeededBlock, proxyAuthenticationNeeded, Block)
RQE_BLOCK_SETTER(setRequestRedirectedBlock, requestRedirected, Block)

#undef RQE_BLOCK_SETTER

void RQEHTTPRequest::setClientCertificateIdentity(std::optional<pf::TLSClientIdentity> identity) {
    clientCertificateIdentity_ = std::move(identity);
}

std::optional<std::string> RQEHTTPRequest::responseHeader(std::string_view name) const {
    if (!responseHeaders_) return std::nullopt;
    return headerIn(*responseHeaders_, name);
}

std::pair<long, pf::Dictionary> RQEHTTPRequest::responseSnapshot() const {
    std::lock_guard lock(cancelledLock_);
    return {responseStatusCode_, responseHeaders_.value_or(pf::Dictionary{})};
}

std::optional<std::string> RQEHTTPRequest::headerIn(const pf::Dictionary& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return value.stringValue();
        }
    }
    return std::nullopt;
}

bool RQEHTTPRequest::isResponseCompressed() const {
    auto encoding = responseHeader("Content-Encoding");
    return encoding && encoding->find("gzip") != std::string::npos;
}

std::optional<pf::Data> RQEHTTPRequest::responseData() const {
    if (!rawResponseData_) return std::nullopt;
    if (isResponseCompressed() && shouldWaitToInflateCompressedResponses_) {
        if (rawResponseData_->empty()) return std::nullopt;
        // Never more than a response kept in memory may take.
        const unsigned long long limit = responseSizeLimitInMemory_.value_or(maximumResponseSizeInMemory());
        auto decompressor = RQEDataDecompressor::decompressor();
        pf::Data out;
        bool fits = decompressor->uncompressBytes(
            rawResponseData_->data(), rawResponseData_->size(),
            [&](const std::uint8_t* bytes, std::size_t length) {
                if (out.size() + length > limit) return false;
                out.insert(out.end(), bytes, bytes + length);
                return true;
            },
            nullptr);
        if (!fits || decompressor->closeStream()) return std::nullopt;
        return out;
    }
    return *rawResponseData_;
}

std::optional<std::string> RQEHTTPRequest::responseString() const {
    auto data = responseData();
    if (!data || data->empty()) return std::nullopt;
    return pf::decodeString(*data, responseEncoding_.value_or(defaultResponseEncoding_));
}

std::string RQEHTTPRequest::description() const {
    auto u = url();
    // The path only: queries may carry secrets.
    return pf::format("<RQEHTTPRequest %@ %@>", requestMethod(), u ? u->path() : std::string("(no url)"));
}

void RQEHTTPRequest::redirectToURL(pf::URLPtr newURL) {
    auto me = self();
    {
        std::lock_guard lock(cancelledLock_);
        redirectURL_ = std::move(newURL);
    }
    performOnRequestLoop([me] { me->performRedirect(); });
}

// ---- Credentials before the challenge ----

void RQEHTTPRequest::addBasicAuthenticationHeader(const std::string& user, const std::string& pass) {
    std::string credentials = user + ":" + pass;
    addRequestHeader("Authorization", "Basic " + base64forData(pf::Data(credentials.begin(), credentials.end())));
    authenticationScheme_ = kRQEAuthenticationSchemeBasic;
}

// applyAuthorizationHeader: with the challenge handling (RQEHTTPRequest+Authentication.cpp).
