// Progress: byte counts, expected sizes and fractions for the queue and the
// four receivers, delivered on the main thread; the HEAD request that
// measures a download for a queue.

#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"

using rqe::detail::engine;

// ---- Receivers ----

std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::uploadProgressDelegate() const {
    // The upload receivers are held weakly, so the request does not keep them alive, and the
    // result is null once the receiver is gone.
    std::lock_guard lock(cancelledLock_);
    return uploadProgressDelegate_.lock();
}
void RQEHTTPRequest::setUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver) {
    std::lock_guard lock(cancelledLock_);
    uploadProgressDelegate_ = receiver;
}
std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::secondUploadProgressDelegate() const {
    std::lock_guard lock(cancelledLock_);
    return secondUploadProgressDelegate_.lock();
}
void RQEHTTPRequest::setSecondUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver) {
    std::lock_guard lock(cancelledLock_);
    secondUploadProgressDelegate_ = receiver;
}
std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::downloadProgressDelegate() const {
    std::lock_guard lock(cancelledLock_);
    // The download receivers are held strongly, unlike the upload ones: the object stays alive
    // until it is replaced, cleared or the request goes.
    return downloadProgressDelegate_;
}
void RQEHTTPRequest::setDownloadProgressDelegate(std::shared_ptr<RQEProgressDelegate> receiver) {
    std::lock_guard lock(cancelledLock_);
    downloadProgressDelegate_ = std::move(receiver);
}
std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::secondDownloadProgressDelegate() const {
    std::lock_guard lock(cancelledLock_);
    return secondDownloadProgressDelegate_;
}
void RQEHTTPRequest::setSecondDownloadProgressDelegate(std::shared_ptr<RQEProgressDelegate> receiver) {
    std::lock_guard lock(cancelledLock_);
    secondDownloadProgressDelegate_ = std::move(receiver);
}

// No receiver there now: none to read again at delivery, and nothing is
// made for it (most requests have none, and each report asks several times).
RQEHTTPRequest::ReceiverField RQEHTTPRequest::field(std::weak_ptr<RQEProgressDelegate> RQEHTTPRequest::*member) {
    {
        std::lock_guard lock(cancelledLock_);
        if ((this->*member).expired()) return {};
    }
    // The closure owns the request, so a report still waiting for the main thread can lock and
    // read the member after other owners have let go. It ends with the block that carries it.
    auto me = self();
    return [me, member]() -> std::shared_ptr<RQEProgressDelegate> {
        std::lock_guard lock(me->cancelledLock_);
        return ((*me).*member).lock();
    };
}

// The same for the members held strongly. There is no expiry here, so an empty pointer is the sign
// that no one listens.
RQEHTTPRequest::ReceiverField RQEHTTPRequest::field(std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::*member) {
    {
        std::lock_guard lock(cancelledLock_);
        if (!(this->*member)) return {};
    }
    auto me = self();
    return [me, member]() -> std::shared_ptr<RQEProgressDelegate> {
        std::lock_guard lock(me->cancelledLock_);
        return (*me).*member;
    };
}

// ---- Delivery ----

void RQEHTTPRequest::performBlockOnMainThread(std::function<void()> block) {
    rqe::detail::performOnMain(std::move(block));
}

// Checks the receiver twice: here, on the calling thread, so that no block is queued for one that
// is missing or does not take the selector, and again on delivery.
void RQEHTTPRequest::performSelector(const std::string& selector, ReceiverField field,
                                     std::shared_ptr<RQEHTTPRequest> object, pf::Value amount,
                                     std::shared_ptr<const void> callerToRetain) {
    // An empty function is what field() gives for a missing receiver; calling it would throw.
    if (!field) return;
    auto now = field();
    if (!now || !now->respondsToSelector(selector)) return;
    // The reference taken for the check is dropped at once. The queued block carries a way to find
    // the receiver, not the receiver itself.
    now.reset();
    // The receiver is read again at delivery: one cleared meanwhile gets nothing.
    performBlockOnMainThread([selector, field = std::move(field), object = std::move(object),
                              amount = std::move(amount), retained = std::move(callerToRetain)] {
        auto receiver = field();
        if (receiver) receiver->perform(selector, object, amount);
    });
}

// Turns counts into a fraction: 300 of 1200 gives 0.25. The object passed along is null, since a
// progress indicator needs the number and not the request.
void RQEHTTPRequest::updateProgressIndicator(ReceiverField field, unsigned long long progress, unsigned long long total,
                                             bool complete) {
    // Never NaN: nothing to move is all done once the request is complete.
    double fraction = total == 0 ? (complete ? 1.0 : 0.0) : static_cast<double>(progress) / static_cast<double>(total);
    // handleStreamComplete already holds this lock when it gets here through
    // updateProgressIndicators, so the lock has to be one that the same thread can take again.
    std::lock_guard lock(engine().progressLock);
    performSelector(kRQESetProgressSelector, std::move(field), nullptr, pf::Value(fraction));
}

// Sends one amount to the queue, if asked, and to each of the given receivers, with this request
// as the object. Empty fields are passed over by performSelector, so callers need not test them.
void RQEHTTPRequest::sendProgress(const char* selector, long long amount, bool toQueue,
                                  std::initializer_list<ReceiverField> fields) {
    if (toQueue) {
        performSelector(selector, field(&RQEHTTPRequest::queue_), self(), pf::Value(amount));
    }
    for (const auto& f : fields) performSelector(selector, f, self(), pf::Value(amount));
}

// ---- Reports ----

void RQEHTTPRequest::updateProgressIndicators() {
    // The two updates below take cancelledLock_ again on the same thread, which works because it
    // is recursive. Holding it here keeps both reports on one state of the counts.
    std::lock_guard lock(cancelledLock_);
    if (isHEADForMainRequest()) return;
    // Without accurate progress there is one report, at completion: the updates set
    // updatedProgress_, which stops later calls here.
    if (!showAccurateProgress_ && (!complete_ || updatedProgress_)) return;
    updateUploadProgress();
    updateDownloadProgress();
}

void RQEHTTPRequest::updateDownloadProgress() {
    std::lock_guard lock(cancelledLock_);
    // A redirect's own body is not the download, and an unknown length gives no fraction until the
    // request is complete.
    if (!responseHeaders_ || needsRedirect_ || (contentLength_ == 0 && !complete_)) return;
    // Bytes kept from an earlier attempt count as received: with 4000 on disk and 1000 read now,
    // soFar is 5000.
    const unsigned long long soFar = totalBytesRead_ + partialDownloadSize_;
    long long amount = 1;
    if (showAccurateProgress_ && contentLength_ > 0) {
        // The difference since the last report. The first one of a resumed download includes the
        // part on disk, just as the size announced in readResponseHeaders does, so the sums agree.
        amount = static_cast<long long>(soFar) - static_cast<long long>(lastBytesRead_);
        if (amount == 0) return;
    } else {
        updatedProgress_ = true;
    }
    const unsigned long long total = contentLength_ + partialDownloadSize_;
    sendProgress(kRQEDidReceiveBytesSelector, amount, true, {field(&RQEHTTPRequest::downloadProgressDelegate_)});
    const bool done = complete_;
    updateProgressIndicator(field(&RQEHTTPRequest::downloadProgressDelegate_), soFar, total, done);
    updateProgressIndicator(field(&RQEHTTPRequest::secondDownloadProgressDelegate_), soFar, total, done);
    // The block is copied out under the lock, so delivery on the main thread does not go back to
    // blocks_.
    if (auto block = blocks_->bytesReceived) {
        performBlockOnMainThread([block, amount, total] { block(amount, total); });
    }
    lastBytesRead_ = soFar;
}

void RQEHTTPRequest::updateUploadProgress() {
    std::lock_guard lock(cancelledLock_);
    if (cancelled_ || totalBytesSent_ == 0) return;
    // The first count is what the platform buffered at once, not what went:
    // it is left out of the fractions and of the expected upload.
    if (uploadBufferSize_ == 0 && totalBytesSent_ != postLength_) {
        uploadBufferSize_ = totalBytesSent_;
        // Takes the buffered part off the announced size. With accurate progress, a body of 500000
        // and a first count of 32768, the expected upload becomes 467232. A body counted whole at
        // once skips this and is reported in full.
        incrementUploadSizeBy(-static_cast<long long>(uploadBufferSize_));
    }
    long long amount = 1;
    if (showAccurateProgress_) {
        // Until there is an earlier count to compare with, a partial count is not reported. A
        // complete one is, since no later count would bring it.
        if (totalBytesSent_ != postLength_ && lastBytesSent_ == 0) return;
        amount = static_cast<long long>(totalBytesSent_) - static_cast<long long>(lastBytesSent_);
        if (amount == 0) return;
    } else {
        updatedProgress_ = true;
    }
    // The running sum is what removeUploadProgressSoFar gives back, so each amount sent below has
    // to be added here.
    uploadBytesReported_ += amount;
    sendProgress(
        kRQEDidSendBytesSelector, amount, true,
        {field(&RQEHTTPRequest::uploadProgressDelegate_), field(&RQEHTTPRequest::secondUploadProgressDelegate_)});
    // Both counts are unsigned, so the comparison prevents a wrap below zero. In the example
    // above, a count of 132768 gives 100000 of 467232, about 0.21.
    const unsigned long long sent = totalBytesSent_ > uploadBufferSize_ ? totalBytesSent_ - uploadBufferSize_ : 0;
    const unsigned long long total = postLength_ > uploadBufferSize_ ? postLength_ - uploadBufferSize_ : 0;
    // This matters when total is 0, as with a body no longer than the first buffer: the fraction
    // is then 1 and not 0.
    const bool done = complete_ || totalBytesSent_ >= postLength_;
    updateProgressIndicator(field(&RQEHTTPRequest::uploadProgressDelegate_), sent, total, done);
    updateProgressIndicator(field(&RQEHTTPRequest::secondUploadProgressDelegate_), sent, total, done);
    if (auto block = blocks_->bytesSent) {
        // The block gets the full body length, without the first buffer taken off, and as a copy
        // made under the lock.
        const unsigned long long length = postLength_;
        performBlockOnMainThread([block, amount, length] { block(amount, length); });
    }
}

// The amount may be negative: handleBytesAvailable takes back the part on disk when the server
// sends the whole body again.
void RQEHTTPRequest::incrementDownloadSizeBy(long long amount) {
    std::lock_guard lock(cancelledLock_);
    sendProgress(kRQEIncrementDownloadSizeBySelector, amount, true,
                 {field(&RQEHTTPRequest::downloadProgressDelegate_)});
    if (auto block = blocks_->downloadSizeIncremented) {
        performBlockOnMainThread([block, amount] { block(amount); });
    }
}

void RQEHTTPRequest::incrementUploadSizeBy(long long amount) {
    std::lock_guard lock(cancelledLock_);
    // Keeps the net of all announcements, corrections included, for takeBackUploadProgressIfAny.
    uploadSizeAnnounced_ += amount;
    sendProgress(
        kRQEIncrementUploadSizeBySelector, amount, true,
        {field(&RQEHTTPRequest::uploadProgressDelegate_), field(&RQEHTTPRequest::secondUploadProgressDelegate_)});
    if (auto block = blocks_->uploadSizeIncremented) {
        performBlockOnMainThread([block, amount] { block(amount); });
    }
}

void RQEHTTPRequest::removeUploadProgressSoFar() {
    std::lock_guard lock(cancelledLock_);
    // Exactly what was reported goes back (the first buffer never was), and
    // the counting starts again from nothing.
    const long long amount = -uploadBytesReported_;
    // After 100000 reported bytes the amount is -100000, which brings the receivers' sums back to
    // where they were before this request sent anything.
    if (amount != 0) {
        sendProgress(kRQEDidSendBytesSelector, amount, true, {field(&RQEHTTPRequest::uploadProgressDelegate_)});
    }
    updateProgressIndicator(field(&RQEHTTPRequest::uploadProgressDelegate_), 0, postLength_);
    updateProgressIndicator(field(&RQEHTTPRequest::secondUploadProgressDelegate_), 0, postLength_);
    if (auto block = blocks_->bytesSent) {
        const unsigned long long length = postLength_;
        performBlockOnMainThread([block, amount, length] { block(amount, length); });
    }
    // Cleared after the reports, which needed the old sum. uploadSizeAnnounced_ stays as it is,
    // because the announced size is a separate account.
    uploadBytesReported_ = 0;
    totalBytesSent_ = 0;
    lastBytesSent_ = 0;
    uploadBufferSize_ = 0;
}

void RQEHTTPRequest::takeBackUploadProgressIfAny() {
    // Nothing reported, announced or counted means nothing to undo, so a first start sends no
    // needless negative amounts.
    if (uploadBytesReported_ == 0 && uploadSizeAnnounced_ == 0 && lastBytesSent_ == 0) return;
    removeUploadProgressSoFar();
    // The start announces the size again (or a queue counted it): what this
    // request announced before, the first-buffer correction included, goes back.
    if (uploadSizeAnnounced_ != 0) incrementUploadSizeBy(-uploadSizeAnnounced_);
}

void RQEHTTPRequest::resetProgressAtStart() {
    if (isHEADForMainRequest()) return;
    if (shouldResetUploadProgress_) {
        // The unit must match the one updateUploadProgress counts in: bytes with accurate
        // progress, otherwise a single 1 for the whole request.
        incrementUploadSizeBy(showAccurateProgress_ ? static_cast<long long>(postLength_) : 1);
        updateProgressIndicator(field(&RQEHTTPRequest::uploadProgressDelegate_), 0, 1);
        updateProgressIndicator(field(&RQEHTTPRequest::secondUploadProgressDelegate_), 0, 1);
    }
    // A resumed download does not fall back to zero, since part of it is already there.
    if (shouldResetDownloadProgress_ && partialDownloadSize_ == 0) {
        updateProgressIndicator(field(&RQEHTTPRequest::downloadProgressDelegate_), 0, 1);
        updateProgressIndicator(field(&RQEHTTPRequest::secondDownloadProgressDelegate_), 0, 1);
    }
}

// ---- HEAD request ----

std::shared_ptr<RQEHTTPRequest> RQEHTTPRequest::HEADRequest() {
    auto head = std::make_shared<RQEHTTPRequest>(url());
    // Covers the reads from this request. The new one is not yet known to another thread, so its
    // fields are written without its own lock.
    std::lock_guard lock(cancelledLock_);
    head->requestHeaders_ = requestHeaders_;
    head->requestCookies_ = requestCookies_;
    head->useCookiePersistence_ = useCookiePersistence_;
    head->useKeychainPersistence_ = useKeychainPersistence_;
    head->useSessionPersistence_ = useSessionPersistence_;
    head->allowCompressedResponse_ = allowCompressedResponse_;
    head->username_ = username_;
    head->password_ = password_;
    head->domain_ = domain_;
    // Goes with the credentials, so that a redirect of the HEAD request is held to the same origin
    // by credentialsMayGoTo.
    head->credentialsOrigin_ = credentialsOrigin_;
    head->proxyHost_ = proxyHost_;
    head->proxyPort_ = proxyPort_;
    head->proxyType_ = proxyType_;
    head->timeOutSeconds_ = timeOutSeconds_;
    head->useHTTPVersionOne_ = useHTTPVersionOne_;
    head->clientCertificateIdentity_ = clientCertificateIdentity_;
    head->shouldPresentCredentialsBeforeChallenge_ = shouldPresentCredentialsBeforeChallenge_;
    head->numberOfTimesToRetryOnTimeout_ = numberOfTimesToRetryOnTimeout_;
    head->shouldUseRFC2616RedirectBehaviour_ = shouldUseRFC2616RedirectBehaviour_;
    head->shouldAttemptPersistentConnection_ = shouldAttemptPersistentConnection_;
    head->persistentConnectionTimeoutSeconds_ = persistentConnectionTimeoutSeconds_;
    head->authenticationScheme_ = authenticationScheme_;
    // Through this link readResponseHeaders puts the measured length on the main request, and
    // applyCookieHeader sends the main request's cookies. The reference is strong if the member
    // is, so the field decides how long the two stay tied.
    head->mainRequest_ = self();
    head->measuresMainRequest_ = true;
    head->requestMethod_ = "HEAD";
    head->downloadCache_.reset();
    return head;
}
