/*
 * Runs HTTP requests as operations and sits between them and one delegate: requests report to the
 * queue by fixed selectors, and it passes their events on under the names its owner chose. The
 * same reports feed shared byte sums, from which one upload and one download indicator are updated
 * for the whole batch. A queue starts suspended, so receivers are set and requests added first,
 * then go() lets them run. requestsCount_ rises in addOperation and falls on every finish or
 * failure report; at zero the delegate gets the queue's own finish message.
 */
#include "app/http/RQENetworkQueue.h"

#include "app/http/detail/RQEThreads.h"

namespace {
// A HEAD request runs before everything of normal priority.
constexpr long kHEADPriority = 10;
constexpr long kWidth = 4;
}  // namespace

std::shared_ptr<RQENetworkQueue> RQENetworkQueue::queue() {
    return std::make_shared<RQENetworkQueue>();
}

// Starting suspended matters to addOperation, which creates a size-finding HEAD request only while
// the queue has not been let go.
RQENetworkQueue::RQENetworkQueue() {
    setMaxConcurrentOperationCount(kWidth);
    pf::OperationQueue::setSuspended(true);
    using Request = std::shared_ptr<RQEHTTPRequest>;
    // The handlers capture a plain this because the queue itself holds them; a shared pointer here
    // would keep the queue alive for good. self() could not be used at this point anyway, since no
    // shared pointer owns the object during construction.
    setHandler(kRQERequestStartedSelector, [this](const Request& r, const pf::Value&) { requestStarted(r); });
    setHandler(kRQERequestDidReceiveResponseHeadersSelector, [this](const Request& r, const pf::Value& headers) {
        tellDelegate(requestDidReceiveResponseHeadersSelector, r, headers);
    });
    setHandler(kRQERequestWillRedirectToURLSelector, [this](const Request& r, const pf::Value& newURL) {
        tellDelegate(requestWillRedirectSelector, r, newURL);
    });
    setHandler(kRQERequestFinishedSelector, [this](const Request& r, const pf::Value&) { requestFinished(r); });
    setHandler(kRQERequestFailedSelector, [this](const Request& r, const pf::Value&) { requestFailed(r); });
    setHandler(kRQEDidReceiveBytesSelector, [this](const Request&, const pf::Value& amount) {
        addSigned(bytesDownloadedSoFar_, amountOf(amount));
        RQEHTTPRequest::updateProgressIndicator(receiverField(&RQENetworkQueue::downloadProgressDelegate_),
                                                bytesDownloadedSoFar_, totalBytesToDownload_);
    });
    setHandler(kRQEDidSendBytesSelector, [this](const Request&, const pf::Value& amount) {
        addSigned(bytesUploadedSoFar_, amountOf(amount));
        RQEHTTPRequest::updateProgressIndicator(receiverField(&RQENetworkQueue::uploadProgressDelegate_),
                                                bytesUploadedSoFar_, totalBytesToUpload_);
    });
    // Expected sizes are adjusted while requests run, and an amount may be negative, hence
    // addSigned.
    setHandler(kRQEIncrementDownloadSizeBySelector,
               [this](const Request&, const pf::Value& amount) { addSigned(totalBytesToDownload_, amountOf(amount)); });
    setHandler(kRQEIncrementUploadSizeBySelector,
               [this](const Request&, const pf::Value& amount) { addSigned(totalBytesToUpload_, amountOf(amount)); });
    // These two messages keep their own names on the way to the delegate, unlike the events above,
    // which are renamed.
    for (const char* selector : {kRQEAuthenticationNeededSelector, kRQEProxyAuthenticationNeededSelector}) {
        std::string name = selector;
        setHandler(name, [this, name](const Request& r, const pf::Value& argument) {
            if (auto d = delegate()) d->perform(name, r, argument);
        });
    }
}

RQENetworkQueue::~RQENetworkQueue() {
    // No request calls a queue that is gone.
    for (const auto& operation : operations()) {
        if (auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation)) request->setQueue(nullptr);
    }
}

// Works only while a shared pointer owns the queue, so create queues with queue() and never call
// this from the constructor or destructor.
std::shared_ptr<RQENetworkQueue> RQENetworkQueue::self() {
    return std::static_pointer_cast<RQENetworkQueue>(pf::OperationQueue::shared_from_this());
}

// Copies receivers and settings but no operations, request count or byte sums: the result is an
// empty, suspended queue. Locking the source is enough, as nobody else can see the new queue yet.
std::shared_ptr<RQENetworkQueue> RQENetworkQueue::copy() const {
    auto other = queue();
    {
        std::lock_guard lock(receiversLock_);
        other->delegate_ = delegate_;
        other->uploadProgressDelegate_ = uploadProgressDelegate_;
        other->downloadProgressDelegate_ = downloadProgressDelegate_;
    }
    other->requestDidStartSelector = requestDidStartSelector;
    other->requestDidReceiveResponseHeadersSelector = requestDidReceiveResponseHeadersSelector;
    other->requestWillRedirectSelector = requestWillRedirectSelector;
    other->requestDidFinishSelector = requestDidFinishSelector;
    other->requestDidFailSelector = requestDidFailSelector;
    other->queueDidFinishSelector = queueDidFinishSelector;
    other->shouldCancelAllRequestsOnFailure_ = shouldCancelAllRequestsOnFailure_;
    other->showAccurateProgress_ = showAccurateProgress_;
    other->userInfo_ = userInfo_;
    return other;
}

// ---- Running ----

void RQENetworkQueue::go() {
    pf::OperationQueue::setSuspended(false);
}

// Leaves the queue suspended, so go() is needed again before newly added requests run. The
// progress and cancel-on-failure flags keep their values.
void RQENetworkQueue::reset() {
    cancelAllOperations();
    {
        std::lock_guard lock(receiversLock_);
        delegate_.reset();
        uploadProgressDelegate_.reset();
        downloadProgressDelegate_.reset();
    }
    requestDidStartSelector.clear();
    requestDidReceiveResponseHeadersSelector.clear();
    requestDidFailSelector.clear();
    requestDidFinishSelector.clear();
    queueDidFinishSelector.clear();
    pf::OperationQueue::setSuspended(true);
}

// Progress starts again from nothing, but requestsCount_ is not touched: it falls only as requests
// report their end.
void RQENetworkQueue::cancelAllOperations() {
    bytesUploadedSoFar_ = 0;
    totalBytesToUpload_ = 0;
    bytesDownloadedSoFar_ = 0;
    totalBytesToDownload_ = 0;
    pf::OperationQueue::cancelAllOperations();
}

// Skips anything that is not an HTTP request, where addOperation throws. The request is not added
// to requestsCount_ or to the upload total.
void RQENetworkQueue::addHEADOperation(const std::shared_ptr<pf::Operation>& operation) {
    auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
    if (!request) return;
    request->setRequestMethod("HEAD");
    request->setQueuePriority(kHEADPriority);
    request->setShowAccurateProgress(true);
    request->setQueue(self());
    pf::OperationQueue::addOperation(request);
}

void RQENetworkQueue::addOperation(std::shared_ptr<pf::Operation> operation) {
    auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
    if (!request) throw RQEInvalidRequestException();
    ++requestsCount_;
    if (showAccurateProgress_) {
        // The body must be built before postLength() is read below.
        request->buildPostBody();
        if (request->requestMethod() == "GET" && isSuspended()) {
            auto head = request->HEADRequest();
            addHEADOperation(head);
            // The GET waits for its HEAD, so the size can be known before the download begins.
            request->addDependency(head);
            if (request->shouldResetDownloadProgress()) {
                resetProgressDelegate(&RQENetworkQueue::downloadProgressDelegate_);
                request->setShouldResetDownloadProgress(false);
            }
        }
        totalBytesToUpload_ += request->postLength();
    } else {
        // Without accurate progress each request weighs one unit whatever its size: three requests
        // make both totals 3.
        ++totalBytesToDownload_;
        ++totalBytesToUpload_;
    }
    if (request->shouldResetUploadProgress()) {
        resetProgressDelegate(&RQENetworkQueue::uploadProgressDelegate_);
        request->setShouldResetUploadProgress(false);
    }
    request->setShowAccurateProgress(showAccurateProgress_);
    // The queue is set before the request is handed over, because a running queue may start it at
    // once.
    request->setQueue(self());
    pf::OperationQueue::addOperation(request);
}

// ---- Receivers ----

std::shared_ptr<RQEHTTPRequestDelegate> RQENetworkQueue::delegate() const {
    std::lock_guard lock(receiversLock_);
    return delegate_.lock();
}
void RQENetworkQueue::setDelegate(const std::shared_ptr<RQEHTTPRequestDelegate>& delegate) {
    std::lock_guard lock(receiversLock_);
    delegate_ = delegate;
}
std::shared_ptr<RQEProgressDelegate> RQENetworkQueue::uploadProgressDelegate() const {
    std::lock_guard lock(receiversLock_);
    return uploadProgressDelegate_.lock();
}
void RQENetworkQueue::setUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver) {
    {
        std::lock_guard lock(receiversLock_);
        uploadProgressDelegate_ = receiver;
    }
    // Done after the lock is released, since looking up the receiver takes receiversLock_ again.
    resetProgressDelegate(&RQENetworkQueue::uploadProgressDelegate_);
}
std::shared_ptr<RQEProgressDelegate> RQENetworkQueue::downloadProgressDelegate() const {
    std::lock_guard lock(receiversLock_);
    return downloadProgressDelegate_.lock();
}
void RQENetworkQueue::setDownloadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver) {
    {
        std::lock_guard lock(receiversLock_);
        downloadProgressDelegate_ = receiver;
    }
    resetProgressDelegate(&RQENetworkQueue::downloadProgressDelegate_);
}

// Returns a lookup, not the receiver: the field is read at the moment of use, so a replaced
// receiver is honoured, and a vanished queue or receiver gives null.
RQEHTTPRequest::ReceiverField RQENetworkQueue::receiverField(Field field) {
    std::weak_ptr<RQENetworkQueue> weak = self();
    return [weak, field]() -> std::shared_ptr<RQEProgressDelegate> {
        auto me = weak.lock();
        if (!me) return nullptr;
        std::lock_guard lock(me->receiversLock_);
        return ((*me).*field).lock();
    };
}

void RQENetworkQueue::resetProgressDelegate(Field field) {
    RQEHTTPRequest::performSelector(kRQESetProgressSelector, receiverField(field), nullptr, pf::Value(0.0));
}

// Handlers for authentication and redirects are always registered, so the plain lookup would say
// yes even with no delegate to decide. For these the answer depends on the delegate instead.
bool RQENetworkQueue::respondsToSelector(const std::string& selector) const {
    if (selector == kRQEAuthenticationNeededSelector || selector == kRQEProxyAuthenticationNeededSelector) {
        auto d = delegate();
        return d && d->respondsToSelector(selector);
    }
    if (selector == kRQERequestWillRedirectToURLSelector) {
        // A request asks its queue about a redirect only when someone will decide it.
        auto d = delegate();
        return !requestWillRedirectSelector.empty() && d && d->respondsToSelector(requestWillRedirectSelector);
    }
    return RQEHTTPRequestDelegate::respondsToSelector(selector);
}

// ---- Request events (main thread) ----

void RQENetworkQueue::tellDelegate(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                                   const pf::Value& argument) {
    if (selector.empty()) return;
    if (auto d = delegate()) d->perform(selector, request, argument);
}

void RQENetworkQueue::requestStarted(const std::shared_ptr<RQEHTTPRequest>& request) {
    tellDelegate(requestDidStartSelector, request);
}

// The count falls before the delegate is told and is tested afterwards. If the delegate adds a
// request while handling the last finish, the count goes 1, 0, 1 and the queue's finish message
// waits for the new request.
void RQENetworkQueue::requestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    --requestsCount_;
    tellDelegate(requestDidFinishSelector, request);
    if (requestsCount_ == 0 && !queueDidFinishSelector.empty()) {
        // This message belongs to no request, so the request is null and the queue travels as the
        // argument.
        if (auto d = delegate()) d->perform(queueDidFinishSelector, nullptr, pf::Value(pf::ObjectPtr(self())));
    }
}

void RQENetworkQueue::requestFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    --requestsCount_;
    tellDelegate(requestDidFailSelector, request);
    if (requestsCount_ == 0 && !queueDidFinishSelector.empty()) {
        if (auto d = delegate()) d->perform(queueDidFinishSelector, nullptr, pf::Value(pf::ObjectPtr(self())));
    }
    // Cancelling comes after the delegate has heard of the failure, and only if other requests are
    // still counted.
    if (shouldCancelAllRequestsOnFailure_ && requestsCount_ > 0) cancelAllOperations();
}

long long RQENetworkQueue::amountOf(const pf::Value& argument) {
    return argument.integerValue();
}

void RQENetworkQueue::addSigned(unsigned long long& sum, long long amount) {
    // A sum taken back below nothing stays at nothing.
    if (amount < 0 && static_cast<unsigned long long>(-amount) > sum) {
        sum = 0;
    } else {
        // A negative amount converts to a huge unsigned value, and the wrapping addition then
        // subtracts: 100 with -30 gives 70. With -130 the branch above gives 0 instead of wrapping
        // round.
        sum += static_cast<unsigned long long>(amount);
    }
}
