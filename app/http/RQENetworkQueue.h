#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEProgressDelegate.h"
#include "platform/foundation/OperationQueue.h"

/// What adding an operation that is not a request raises.
class RQEInvalidRequestException : public std::invalid_argument {
public:
    static constexpr const char* kName = "AttemptToAddInvalidRequest";
    RQEInvalidRequestException()
        : std::invalid_argument("Attempted to add an object that was not an RQEHTTPRequest to an RQENetworkQueue") {}
    std::string name() const { return kName; }
};

/// A queue that runs requests as one batch: it counts the requests not yet
/// ended, sums their sizes and bytes into one upload and one download
/// progress, passes their events to its delegate by the selectors the owner
/// sets, says when the batch is done and, by default, cancels the rest of the
/// batch when one request fails. A new queue is suspended until `go`; the
/// GET requests added before then are measured first by HEAD requests when
/// the queue shows accurate progress.
///
/// The counts and sums change on the main thread, where requests send
/// their calls.
class RQENetworkQueue : public pf::OperationQueue, public RQEHTTPRequestDelegate {
public:
    static std::shared_ptr<RQENetworkQueue> queue();
    RQENetworkQueue();
    ~RQENetworkQueue() override;
    /// A new queue with this one's receivers, selectors and settings.
    std::shared_ptr<RQENetworkQueue> copy() const;

    void go();
    /// Cancels everything, forgets the receivers and all selectors but the
    /// redirect one, and suspends the queue.
    void reset();
    /// The byte sums go to 0, then every operation is cancelled.
    void cancelAllOperations() override;
    /// Adds a request (anything else raises RQEInvalidRequestException).
    void addOperation(std::shared_ptr<pf::Operation> operation) override;
    /// Makes the request a HEAD request at priority 10 with accurate progress, and adds it.
    void addHEADOperation(const std::shared_ptr<pf::Operation>& operation);

    std::shared_ptr<RQEHTTPRequestDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<RQEHTTPRequestDelegate>& delegate);
    std::shared_ptr<RQEProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver);
    std::shared_ptr<RQEProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver);

    // The selectors sent to the delegate; empty sends nothing.
    std::string requestDidStartSelector;
    std::string requestDidReceiveResponseHeadersSelector;
    std::string requestWillRedirectSelector;
    std::string requestDidFinishSelector;
    std::string requestDidFailSelector;
    std::string queueDidFinishSelector;

    unsigned long long bytesUploadedSoFar() const { return bytesUploadedSoFar_; }
    unsigned long long totalBytesToUpload() const { return totalBytesToUpload_; }
    unsigned long long bytesDownloadedSoFar() const { return bytesDownloadedSoFar_; }
    unsigned long long totalBytesToDownload() const { return totalBytesToDownload_; }
    long long requestsCount() const { return requestsCount_; }
    bool shouldCancelAllRequestsOnFailure() const { return shouldCancelAllRequestsOnFailure_; }
    void setShouldCancelAllRequestsOnFailure(bool v) { shouldCancelAllRequestsOnFailure_ = v; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool v) { showAccurateProgress_ = v; }
    const pf::Value& userInfo() const { return userInfo_; }
    void setUserInfo(pf::Value v) { userInfo_ = std::move(v); }

    bool respondsToSelector(const std::string& selector) const override;

private:
    using Field = std::weak_ptr<RQEProgressDelegate> RQENetworkQueue::*;
    void resetProgressDelegate(Field field);
    RQEHTTPRequest::ReceiverField receiverField(Field field);
    std::shared_ptr<RQENetworkQueue> self();
    void tellDelegate(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                      const pf::Value& argument = {});
    static long long amountOf(const pf::Value& argument);
    static void addSigned(unsigned long long& sum, long long amount);

    void requestStarted(const std::shared_ptr<RQEHTTPRequest>& request);
    void requestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void requestFailed(const std::shared_ptr<RQEHTTPRequest>& request);

    mutable std::mutex receiversLock_;
    std::weak_ptr<RQEHTTPRequestDelegate> delegate_;
    std::weak_ptr<RQEProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<RQEProgressDelegate> downloadProgressDelegate_;

    unsigned long long bytesUploadedSoFar_ = 0;
    unsigned long long totalBytesToUpload_ = 0;
    unsigned long long bytesDownloadedSoFar_ = 0;
    unsigned long long totalBytesToDownload_ = 0;
    long long requestsCount_ = 0;
    bool shouldCancelAllRequestsOnFailure_ = true;
    bool showAccurateProgress_ = false;
    pf::Value userInfo_;
};

using RQENetworkQueuePtr = std::shared_ptr<RQENetworkQueue>;
