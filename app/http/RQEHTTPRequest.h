#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/http/RQEAuthentication.h"
#include "app/http/RQECacheDelegate.h"
#include "app/http/RQEConstants.h"
#include "app/http/RQEHTTPRequestDelegate.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/http/detail/RQEBodyPieces.h"
#include "app/http/detail/RQERequestLock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/URLCredentialStorage.h"

class RQEDataDecompressor;

namespace rqe::detail {
class RequestLoop;
class RepeatingTimer;
struct ConnectionRecord;
}  // namespace rqe::detail

/// One HTTP exchange, run on one of the engine's shared queues (asynchronous)
/// or on the calling thread (synchronous). Every callback arrives on the main
/// thread, in the order delegate, block, queue. A request reports at most one
/// failure and keeps the first error; a cancelled request reports code 4.
///
/// Asynchronous requests run on the engine's one network thread. Connections
/// are kept for later requests to the same scheme, host and port. Redirects
/// (301, 302, 303, 307) are followed up to 5 times; credentials given for one
/// origin never go to another one after a redirect.
class RQEHTTPRequest : public pf::Operation {
public:
    using Block = std::function<void()>;
    using HeadersBlock = std::function<void(const pf::Dictionary&)>;
    using DataBlock = std::function<void(const pf::Data&)>;
    using SizeBlock = std::function<void(long long)>;
    /// Bytes moved since the last report (negative when upload progress is taken back), and the expected total.
    using ProgressBlock = std::function<void(long long amount, unsigned long long total)>;

    // Creating.
    explicit RQEHTTPRequest(pf::URLPtr url);
    ~RQEHTTPRequest() override;
    static std::shared_ptr<RQEHTTPRequest> requestWithURL(pf::URLPtr url);
    static std::shared_ptr<RQEHTTPRequest> requestWithURL(pf::URLPtr url, const RQECacheDelegatePtr& cache);
    static std::shared_ptr<RQEHTTPRequest> requestWithURL(pf::URLPtr url, const RQECacheDelegatePtr& cache,
                                                          int cachePolicy);
    /// A new request configured like this one, without queue, blocks, queue-kind
    /// flags or response and retry state.
    virtual std::shared_ptr<RQEHTTPRequest> copy() const;

    // The class queues and the network thread's loop.
    static std::shared_ptr<pf::OperationQueue> sharedQueue();
    static std::shared_ptr<pf::OperationQueue> sharedUploadQueue();
    static std::shared_ptr<pf::OperationQueue> sharedFirmwareUploadQueue();
    static std::shared_ptr<pf::OperationQueue> sharedFileOperationQueue();
    static std::shared_ptr<pf::OperationQueue> sharedFirmwareDownloadQueue();
    /// Asked once, when the engine is first used: whether the app talks to a
    /// remote storage device, which halves the shared queue's width. The app
    /// installs the connection manager's answer here before its first request.
    static void setRemoteNASQuery(std::function<bool()> query);

    // Running and stopping.
    void startAsynchronous();
    void startSynchronous();
    void start() override;
    void main() override;
    void cancel() override;
    /// Clears every receiver (delegate, queue, progress receivers, blocks), then cancels.
    void clearDelegatesAndCancel();
    bool isConcurrent() const override { return true; }
    bool isAsynchronous() const override { return true; }
    // Starting hands the request to the network thread, or prepares and
    // sends a small one on the starting thread: the queue may do it on its
    // own thread, unless that thread holds a request's lock.
    bool startsOnSchedulingThread() const override;
    bool isExecuting() const override;
    bool isFinished() const override;
    bool isCancelled() const override;
    /// Continues a redirect that the delegate or queue was asked to confirm.
    void redirectToURL(pf::URLPtr newURL);

    // Request description.
    pf::URLPtr url() const;
    void setURL(pf::URLPtr url);
    pf::URLPtr originalURL() const { return originalURL_; }
    pf::URLPtr redirectURL() const { return redirectURL_; }
    std::string requestMethod() const;
    void setRequestMethod(std::string method);
    const std::optional<pf::Dictionary>& requestHeaders() const { return requestHeaders_; }
    void setRequestHeaders(std::optional<pf::Dictionary> headers) { requestHeaders_ = std::move(headers); }
    /// Sets one extra header. Names and values with CR or LF are refused when
    /// the request is built (it fails with code 6).
    void addRequestHeader(const std::string& name, const std::string& value);
    bool haveBuiltRequestHeaders() const { return haveBuiltRequestHeaders_; }
    bool useHTTPVersionOne() const { return useHTTPVersionOne_; }
    void setUseHTTPVersionOne(bool v) { useHTTPVersionOne_ = v; }
    std::optional<std::string> userAgentString() const { return userAgentString_; }
    void setUserAgentString(std::optional<std::string> v) { userAgentString_ = std::move(v); }
    double timeOutSeconds() const { return timeOutSeconds_; }
    void setTimeOutSeconds(double v) { timeOutSeconds_ = v; }
    long numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
    void setNumberOfTimesToRetryOnTimeout(long v) { numberOfTimesToRetryOnTimeout_ = v; }
    long retryCount() const { return retryCount_; }
    bool shouldRedirect() const { return shouldRedirect_; }
    void setShouldRedirect(bool v) { shouldRedirect_ = v; }
    bool shouldUseRFC2616RedirectBehaviour() const { return shouldUseRFC2616RedirectBehaviour_; }
    void setShouldUseRFC2616RedirectBehaviour(bool v) { shouldUseRFC2616RedirectBehaviour_ = v; }
    long redirectCount() const { return redirectCount_; }
    bool needsRedirect() const { return needsRedirect_; }
    bool allowCompressedResponse() const { return allowCompressedResponse_; }
    void setAllowCompressedResponse(bool v) { allowCompressedResponse_ = v; }
    /// This request's own limit on a response kept in memory (bytes, inflated);
    /// none: the engine's, maximumResponseSizeInMemory. Copies keep it.
    std::optional<unsigned long long> responseSizeLimitInMemory() const { return responseSizeLimitInMemory_; }
    void setResponseSizeLimitInMemory(std::optional<unsigned long long> bytes) { responseSizeLimitInMemory_ = bytes; }
    bool shouldWaitToInflateCompressedResponses() const { return shouldWaitToInflateCompressedResponses_; }
    void setShouldWaitToInflateCompressedResponses(bool v) { shouldWaitToInflateCompressedResponses_ = v; }
    bool shouldCompressRequestBody() const { return shouldCompressRequestBody_; }
    void setShouldCompressRequestBody(bool v) { shouldCompressRequestBody_ = v; }
    pf::StringEncoding defaultResponseEncoding() const { return defaultResponseEncoding_; }
    void setDefaultResponseEncoding(pf::StringEncoding v) { defaultResponseEncoding_ = v; }
    std::optional<pf::StringEncoding> responseEncoding() const { return responseEncoding_; }
    void setResponseEncoding(std::optional<pf::StringEncoding> v) { responseEncoding_ = v; }
    const pf::Value& userInfo() const { return userInfo_; }
    void setUserInfo(pf::Value v) { userInfo_ = std::move(v); }
    long tag() const { return tag_; }
    void setTag(long v) { tag_ = v; }
    const std::string& runLoopMode() const { return runLoopMode_; }
    void setRunLoopMode(std::string v) { runLoopMode_ = std::move(v); }
    bool isSynchronous() const { return isSynchronous_; }
    void setSynchronous(bool v) { isSynchronous_ = v; }
    bool shouldContinueWhenAppEntersBackground() const { return shouldContinueWhenAppEntersBackground_; }
    void setShouldContinueWhenAppEntersBackground(bool v) { shouldContinueWhenAppEntersBackground_ = v; }
    /// The application's background task begun for this request; 0 (invalid) when none runs.
    unsigned long backgroundTask() const { return backgroundTask_.load(); }

    // Queue-kind flags: the first one set, in this order, picks the queue.
    bool isUploadRequest() const { return isUploadRequest_; }
    void setIsUploadRequest(bool v) { isUploadRequest_ = v; }
    bool isFirmwareUploadRequest() const { return isFirmwareUploadRequest_; }
    void setIsFirmwareUploadRequest(bool v) { isFirmwareUploadRequest_ = v; }
    bool isFileOperationRequest() const { return isFileOperationRequest_; }
    void setIsFileOperationRequest(bool v) { isFileOperationRequest_ = v; }
    bool isFirmwareDownloadRequest() const { return isFirmwareDownloadRequest_; }
    void setIsFirmwareDownloadRequest(bool v) { isFirmwareDownloadRequest_ = v; }
    /// The queue `startAsynchronous` adds the request to.
    std::shared_ptr<pf::OperationQueue> queueForKind() const;

    // Body.
    std::shared_ptr<pf::Data> postBody() const { return postBody_; }
    void setPostBody(std::shared_ptr<pf::Data> body);
    std::shared_ptr<const pf::Data> compressedPostBody() const { return compressedPostBody_; }
    bool shouldStreamPostDataFromDisk() const { return shouldStreamPostDataFromDisk_; }
    void setShouldStreamPostDataFromDisk(bool v) { shouldStreamPostDataFromDisk_ = v; }
    std::optional<std::string> postBodyFilePath() const { return postBodyFilePath_; }
    void setPostBodyFilePath(std::optional<std::string> path);
    std::optional<std::string> compressedPostBodyFilePath() const { return compressedPostBodyFilePath_; }
    bool didCreateTemporaryPostDataFile() const { return didCreateTemporaryPostDataFile_; }
    unsigned long long postLength() const { return postLength_; }
    void setPostLength(unsigned long long v) { postLength_ = v; }
    bool haveBuiltPostBody() const { return haveBuiltPostBody_; }
    void setHaveBuiltPostBody(bool v) { haveBuiltPostBody_ = v; }
    void setupPostBody();
    void appendPostData(const pf::Data& data);
    void appendPostDataFromFile(const std::string& path);
    /// Appends an asset's bytes in pieces; a failed copy fails the request.
    void appendPostDataFromAssetRepresentation(const pf::AssetRepresentationPtr& asset);
    virtual void buildPostBody();
    /// Whether buildPostBody has parts of its own to assemble (a form's values and files).
    virtual bool hasBodyPartsToBuild() const { return false; }
    /// Removes the body files that requests of processes no longer running left behind.
    static void removeAbandonedPostBodyFiles();

    // Response.
    const std::optional<pf::Dictionary>& responseHeaders() const { return responseHeaders_; }
    /// A header of the response, by name regardless of case.
    std::optional<std::string> responseHeader(std::string_view name) const;
    /// A header of `headers`, by name regardless of case.
    static std::optional<std::string> headerIn(const pf::Dictionary& headers, std::string_view name);
    /// The answer's status and headers as they stand, read under the request's
    /// lock: for a thread other than the network's while the request runs (a
    /// retry may be replacing them).
    std::pair<long, pf::Dictionary> responseSnapshot() const;
    long responseStatusCode() const { return responseStatusCode_; }
    std::optional<std::string> responseStatusMessage() const { return responseStatusMessage_; }
    const std::vector<pf::HTTPCookiePtr>& responseCookies() const { return responseCookies_; }
    std::shared_ptr<const pf::Data> rawResponseData() const { return rawResponseData_; }
    unsigned long long contentLength() const { return contentLength_; }
    unsigned long long totalBytesRead() const { return totalBytesRead_.load(std::memory_order_relaxed); }
    unsigned long long partialDownloadSize() const { return partialDownloadSize_; }
    std::optional<std::string> downloadDestinationPath() const { return downloadDestinationPath_; }
    void setDownloadDestinationPath(std::optional<std::string> v) { downloadDestinationPath_ = std::move(v); }
    std::optional<std::string> temporaryFileDownloadPath() const { return temporaryFileDownloadPath_; }
    void setTemporaryFileDownloadPath(std::optional<std::string> v) { temporaryFileDownloadPath_ = std::move(v); }
    std::optional<std::string> temporaryUncompressedDataDownloadPath() const {
        return temporaryUncompressedDataDownloadPath_;
    }
    void setTemporaryUncompressedDataDownloadPath(std::optional<std::string> v) {
        temporaryUncompressedDataDownloadPath_ = std::move(v);
    }
    bool allowResumeForFileDownloads() const { return allowResumeForFileDownloads_; }
    void setAllowResumeForFileDownloads(bool v) { allowResumeForFileDownloads_ = v; }
    bool downloadComplete() const { return downloadComplete_; }
    /// The body, inflated first when it came compressed and was kept so.
    std::optional<pf::Data> responseData() const;
    /// The body decoded with `responseEncoding`; none without body.
    std::optional<std::string> responseString() const;
    bool isResponseCompressed() const;
    pf::ErrorPtr error() const;
    bool complete() const { return complete_; }
    bool inProgress() const { return inProgress_; }
    bool didUseCachedResponse() const { return didUseCachedResponse_; }

    // Receivers.
    std::shared_ptr<RQEHTTPRequestDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<RQEHTTPRequestDelegate>& delegate);
    std::shared_ptr<RQEHTTPRequestDelegate> queue() const;
    void setQueue(std::shared_ptr<RQEHTTPRequestDelegate> queue);
    const std::string& didStartSelector() const { return didStartSelector_; }
    void setDidStartSelector(std::string s) { didStartSelector_ = std::move(s); }
    const std::string& didReceiveResponseHeadersSelector() const { return didReceiveResponseHeadersSelector_; }
    void setDidReceiveResponseHeadersSelector(std::string s) { didReceiveResponseHeadersSelector_ = std::move(s); }
    const std::string& willRedirectSelector() const { return willRedirectSelector_; }
    void setWillRedirectSelector(std::string s) { willRedirectSelector_ = std::move(s); }
    const std::string& didFinishSelector() const { return didFinishSelector_; }
    void setDidFinishSelector(std::string s) { didFinishSelector_ = std::move(s); }
    const std::string& didFailSelector() const { return didFailSelector_; }
    void setDidFailSelector(std::string s) { didFailSelector_ = std::move(s); }
    const std::string& didReceiveDataSelector() const { return didReceiveDataSelector_; }
    void setDidReceiveDataSelector(std::string s) { didReceiveDataSelector_ = std::move(s); }
    void setStartedBlock(Block b);
    void setHeadersReceivedBlock(HeadersBlock b);
    void setCompletionBlock(Block b);
    void setFailedBlock(Block b);
    void setBytesReceivedBlock(ProgressBlock b);
    void setBytesSentBlock(ProgressBlock b);
    void setDownloadSizeIncrementedBlock(SizeBlock b);
    void setUploadSizeIncrementedBlock(SizeBlock b);
    void setDataReceivedBlock(DataBlock b);
    void setAuthenticationNeededBlock(Block b);
    void setProxyAuthenticationNeededBlock(Block b);
    void setRequestRedirectedBlock(Block b);

    // Progress (RQEHTTPRequest+Progress.cpp). Every delivery runs on the main
    // thread and reads the receiver field again there, so a receiver cleared
    // before then gets nothing. The upload receivers are not held.
    std::shared_ptr<RQEProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver);
    std::shared_ptr<RQEProgressDelegate> secondUploadProgressDelegate() const;
    void setSecondUploadProgressDelegate(const std::shared_ptr<RQEProgressDelegate>& receiver);
    std::shared_ptr<RQEProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(std::shared_ptr<RQEProgressDelegate> receiver);
    std::shared_ptr<RQEProgressDelegate> secondDownloadProgressDelegate() const;
    void setSecondDownloadProgressDelegate(std::shared_ptr<RQEProgressDelegate> receiver);
    /// The upload report, then the download report, when they are due.
    void updateProgressIndicators();
    void updateDownloadProgress();
    void updateUploadProgress();
    void incrementDownloadSizeBy(long long amount);
    void incrementUploadSizeBy(long long amount);
    /// Takes back the upload progress reported so far (a transfer starting again).
    void removeUploadProgressSoFar();
    /// Reads a receiver field at the moment of delivery.
    using ReceiverField = std::function<std::shared_ptr<RQEProgressDelegate>()>;
    /// Delivers progress of total as a fraction to the receiver in `field`. A
    /// zero total gives 1 when `complete`, else 0.
    static void updateProgressIndicator(ReceiverField field, unsigned long long progress, unsigned long long total,
                                        bool complete = false);
    /// Sends `selector` on the main thread to the receiver then in `field`, when
    /// it answers it, with `object` as the request argument and `amount` as the
    /// value; `callerToRetain` stays alive until then.
    static void performSelector(const std::string& selector, ReceiverField field,
                                std::shared_ptr<RQEHTTPRequest> object, pf::Value amount,
                                std::shared_ptr<const void> callerToRetain = nullptr);
    /// Runs the block on the main thread, waiting for it only when already there.
    static void performBlockOnMainThread(std::function<void()> block);
    /// A HEAD request for this request's URL and settings, which learns its
    /// download size for it and reports nothing of its own.
    std::shared_ptr<RQEHTTPRequest> HEADRequest();
    /// Set on a HEAD request: the request it measures.
    std::shared_ptr<RQEHTTPRequest> mainRequest() const { return mainRequest_.lock(); }
    bool updatedProgress() const { return updatedProgress_; }
    unsigned long long uploadBufferSize() const { return uploadBufferSize_; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool v) { showAccurateProgress_ = v; }
    bool shouldResetUploadProgress() const { return shouldResetUploadProgress_; }
    void setShouldResetUploadProgress(bool v) { shouldResetUploadProgress_ = v; }
    bool shouldResetDownloadProgress() const { return shouldResetDownloadProgress_; }
    void setShouldResetDownloadProgress(bool v) { shouldResetDownloadProgress_ = v; }
    unsigned long long totalBytesSent() const { return totalBytesSent_; }

    // Cookies (RQEHTTPRequest+Cookies.cpp).
    std::vector<pf::HTTPCookiePtr> requestCookies() const;
    void setRequestCookies(std::vector<pf::HTTPCookiePtr> cookies);
    /// Sets "Cookie" from the shared storage's cookies for the URL (with
    /// `useCookiePersistence`) and the request's own, or the main request's.
    void applyCookieHeader();
    /// Every cookie that responses of this session put into the shared storage.
    static std::vector<pf::HTTPCookiePtr> sessionCookies();
    /// Removes the current session cookies from the shared storage, then keeps `cookies`.
    static void setSessionCookies(std::vector<pf::HTTPCookiePtr> cookies);
    /// Replaces the session cookie of the same domain, path and name, at the end.
    static void addSessionCookie(const pf::HTTPCookiePtr& cookie);
    /// Ends the session: its cookies leave the shared storage, and the server
    /// credentials and the default download cache's session responses go.
    static void clearSession();

    // Bandwidth throttling (RQEHTTPRequest+Throttling.cpp), process-wide.
    static constexpr unsigned long long kWWANBandwidthLimit = 14800;
    static bool isBandwidthThrottled();
    static unsigned long long maxBandwidthPerSecond();
    static void setMaxBandwidthPerSecond(unsigned long long bytes);
    static unsigned long long averageBandwidthUsedPerSecond();
    static unsigned long long bandwidthUsedInLastSecond();
    static std::optional<pf::Date> throttleWakeUpTime();
    static void incrementBandwidthUsedInLastSecond(unsigned long long bytes);
    static void measureBandwidthUsage();
    /// Body bytes that may be handed to the network now.
    static unsigned long long maxUploadReadLength();
    static void setShouldThrottleBandwidthForWWAN(bool throttle);
    static void throttleBandwidthForWWANUsingLimit(unsigned long long limit);
    static bool isNetworkReachableViaWWAN();
    /// Follows the internet connection's reachability (WWAN-only throttling).
    static void reachabilityChanged();
    /// The response read size for `normal` under the current limit (at least 1).
    static std::size_t throttledReadSize(std::size_t normal);
    /// Puts the read stream to sleep while the allowance is overspent, and wakes it.
    void performThrottling();
    /// Whether the throttle has taken the read stream off its loop.
    bool isSleepingForThrottle() const;

    // Connection.
    bool shouldAttemptPersistentConnection() const { return shouldAttemptPersistentConnection_; }
    void setShouldAttemptPersistentConnection(bool v) { shouldAttemptPersistentConnection_ = v; }
    double persistentConnectionTimeoutSeconds() const { return persistentConnectionTimeoutSeconds_; }
    void setPersistentConnectionTimeoutSeconds(double v) { persistentConnectionTimeoutSeconds_ = v; }
    bool connectionCanBeReused() const { return connectionCanBeReused_; }
    /// The id of the connection the request runs on; none without a persistent connection.
    std::optional<long> connectionID() const;
    std::optional<unsigned long> requestID() const { return requestID_; }
    void setClientCertificateIdentity(std::optional<pf::TLSClientIdentity> identity);
    /// The stream of the current transfer (tests look at it from the main
    /// thread while the network thread replaces it).
    pf::HTTPReadStreamPtr readStream() const;

    // Credentials sent before a challenge.
    std::optional<std::string> username() const { return username_; }
    void setUsername(std::optional<std::string> v) { username_ = std::move(v); }
    std::optional<std::string> password() const { return password_; }
    void setPassword(std::optional<std::string> v) { password_ = std::move(v); }
    std::optional<std::string> domain() const { return domain_; }
    void setDomain(std::optional<std::string> v) { domain_ = std::move(v); }
    bool shouldPresentCredentialsBeforeChallenge() const { return shouldPresentCredentialsBeforeChallenge_; }
    void setShouldPresentCredentialsBeforeChallenge(bool v) { shouldPresentCredentialsBeforeChallenge_ = v; }
    std::optional<std::string> authenticationScheme() const { return authenticationScheme_; }
    void setAuthenticationScheme(std::optional<std::string> v) { authenticationScheme_ = std::move(v); }
    int authenticationNeeded() const { return authenticationNeeded_; }
    /// Sets "Authorization" to Basic with these credentials (for this origin only).
    void addBasicAuthenticationHeader(const std::string& username, const std::string& password);
    bool useSessionPersistence() const { return useSessionPersistence_; }
    void setUseSessionPersistence(bool v) { useSessionPersistence_ = v; }
    bool useKeychainPersistence() const { return useKeychainPersistence_; }
    void setUseKeychainPersistence(bool v) { useKeychainPersistence_ = v; }
    bool useCookiePersistence() const { return useCookiePersistence_; }
    void setUseCookiePersistence(bool v) { useCookiePersistence_ = v; }

    // Challenges and credentials (server and proxy).
    std::optional<std::string> proxyUsername() const { return proxyUsername_; }
    void setProxyUsername(std::optional<std::string> v) { proxyUsername_ = std::move(v); }
    std::optional<std::string> proxyPassword() const { return proxyPassword_; }
    void setProxyPassword(std::optional<std::string> v) { proxyPassword_ = std::move(v); }
    std::optional<std::string> proxyDomain() const { return proxyDomain_; }
    void setProxyDomain(std::optional<std::string> v) { proxyDomain_ = std::move(v); }
    std::optional<std::string> proxyAuthenticationScheme() const { return proxyAuthenticationScheme_; }
    void setProxyAuthenticationScheme(std::optional<std::string> v) { proxyAuthenticationScheme_ = std::move(v); }
    std::optional<std::string> authenticationRealm() const { return authenticationRealm_; }
    void setAuthenticationRealm(std::optional<std::string> v) { authenticationRealm_ = std::move(v); }
    std::optional<std::string> proxyAuthenticationRealm() const { return proxyAuthenticationRealm_; }
    void setProxyAuthenticationRealm(std::optional<std::string> v) { proxyAuthenticationRealm_ = std::move(v); }
    pf::HTTPAuthenticationPtr requestAuthentication() const { return requestAuthentication_; }
    pf::HTTPAuthenticationPtr proxyAuthentication() const { return proxyAuthentication_; }
    RQECredentials requestCredentials() const { return requestCredentials_; }
    RQECredentials proxyCredentials() const { return proxyCredentials_; }
    long long authenticationRetryCount() const { return authenticationRetryCount_; }
    long long proxyAuthenticationRetryCount() const { return proxyAuthenticationRetryCount_; }
    bool shouldPresentAuthenticationDialog() const { return shouldPresentAuthenticationDialog_; }
    void setShouldPresentAuthenticationDialog(bool v) { shouldPresentAuthenticationDialog_ = v; }
    bool shouldPresentProxyAuthenticationDialog() const { return shouldPresentProxyAuthenticationDialog_; }
    void setShouldPresentProxyAuthenticationDialog(bool v) { shouldPresentProxyAuthenticationDialog_ = v; }
    /// Its credentials come first (see mainRequest()).
    void setMainRequest(const std::shared_ptr<RQEHTTPRequest>& r) { mainRequest_ = r; }

    /// The delegate or dialog has set credentials: the request goes on with them.
    void retryUsingSuppliedCredentials();
    /// The delegate or dialog gives up: the request fails with code 3.
    void cancelAuthentication();
    RQECredentials findCredentials();
    RQECredentials findProxyCredentials();
    bool applyCredentials(const RQECredentials& credentials);
    bool applyProxyCredentials(const RQECredentials& credentials);
    RQESessionCredentialsPtr findSessionAuthenticationCredentials();
    RQESessionCredentialsPtr findSessionProxyAuthenticationCredentials();
    void saveCredentialsToKeychain(const RQECredentials& credentials);
    void saveProxyCredentialsToKeychain(const RQECredentials& credentials);
    bool willAskDelegateForCredentials();
    bool willAskDelegateForProxyCredentials();
    bool showAuthenticationDialog();
    bool showProxyAuthenticationDialog();

    // The process-wide credential stores (oldest entry first).
    static std::vector<RQESessionCredentialsPtr> sessionCredentialsStore();
    static std::vector<RQESessionCredentialsPtr> sessionProxyCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(const RQESessionCredentialsPtr& entry);
    static void storeProxyAuthenticationCredentialsInSessionStore(const RQESessionCredentialsPtr& entry);
    static void removeAuthenticationCredentialsFromSessionStore(const RQECredentials& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const RQECredentials& credentials);
    static void saveCredentials(const pf::URLCredential& credential, const std::string& host, long port,
                                const std::string& protocol, const std::string& realm);
    static void saveCredentialsForProxy(const pf::URLCredential& credential, const std::string& host, long port,
                                        const std::string& realm);
    static std::optional<pf::URLCredential> savedCredentialsForHost(const std::string& host, long port,
                                                                    const std::string& protocol,
                                                                    const std::string& realm);
    static std::optional<pf::URLCredential> savedCredentialsForProxy(const std::string& host, long port,
                                                                     const std::string& protocol,
                                                                     const std::string& realm);
    static void removeCredentialsForHost(const std::string& host, long port, const std::string& protocol,
                                         const std::string& realm);
    static void removeCredentialsForProxy(const std::string& host, long port, const std::string& realm);

    // Proxies.
    std::optional<std::string> proxyHost() const { return proxyHost_; }
    void setProxyHost(std::optional<std::string> v) { proxyHost_ = std::move(v); }
    long proxyPort() const { return proxyPort_; }
    void setProxyPort(long v) { proxyPort_ = v; }
    std::optional<std::string> proxyType() const { return proxyType_; }
    void setProxyType(std::optional<std::string> v) { proxyType_ = std::move(v); }
    /// Where the proxy auto-configuration script is (a file or an http(s) URL).
    pf::URLPtr PACurl() const { return PACurl_; }
    void setPACurl(pf::URLPtr v) { PACurl_ = std::move(v); }
    /// This request fetches a PAC script for another one and never looks for a proxy itself.
    bool isPACFileRequest() const { return isPACFileRequest_; }
    void setIsPACFileRequest(bool v) { isPACFileRequest_ = v; }
    /// The PAC download this request waits for, if any.
    std::shared_ptr<RQEHTTPRequest> PACFileRequest() const;
    /// Chooses the proxy before the transfer: true when it can start now,
    /// false when it waits for a PAC script (or has failed).
    bool configureProxies();
    /// Runs a PAC script for the URL and takes the first proxy it names.
    void runPACScript(const std::optional<std::string>& script);

    // Cache.
    RQECacheDelegatePtr downloadCache() const { return downloadCache_.lock(); }
    void setDownloadCache(const RQECacheDelegatePtr& cache) { downloadCache_ = cache; }
    int cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(int v) { cachePolicy_ = v; }
    int cacheStoragePolicy() const { return cacheStoragePolicy_; }
    void setCacheStoragePolicy(int v) { cacheStoragePolicy_ = v; }
    double secondsToCache() const { return secondsToCache_; }
    void setSecondsToCache(double v) { secondsToCache_ = v; }

    // Engine utilities.
    static std::optional<std::string> defaultUserAgentString();
    static void setDefaultUserAgentString(std::optional<std::string> agent);
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);
    static std::string base64forData(const pf::Data& data);
    static std::optional<pf::Date> dateFromRFC1123String(const std::string& string);
    static std::optional<pf::Date> expiryDateForRequest(const RQEHTTPRequest& request, double maxAge);
    static void parseMimeTypeAndResponseEncodingFromContentType(std::string* mimeType, pf::StringEncoding* encoding,
                                                                const std::optional<std::string>& contentType);
    static bool isNetworkInUse();
    static void setShouldUpdateNetworkActivityIndicator(bool update);
    static void showNetworkActivityIndicator();
    static void hideNetworkActivityIndicator();
    static void hideNetworkActivityIndicatorAfterDelay();
    static void hideNetworkActivityIndicatorIfNeeeded();
    /// Whether the status-bar indicator shows (what the engine last set).
    static bool networkActivityIndicatorVisible();
    /// Receives every change of the indicator, on the main thread (the app's status bar).
    static void setNetworkActivityIndicatorHandler(std::function<void(bool)> handler);
    static RQECacheDelegatePtr defaultCache();
    static void setDefaultCache(RQECacheDelegatePtr cache);
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);
    /// The most bytes a response kept in memory may take (inflated, for a
    /// gzip body); past it the request fails with RQEErrorCodeResponseTooLarge.
    /// Bodies written to a file or handed to the delegate have no such limit.
    static unsigned long long maximumResponseSizeInMemory();
    /// The error of a response past `limit` bytes in memory (RQEErrorCodeResponseTooLarge).
    static pf::ErrorPtr responseTooLargeError(unsigned long long limit);
    static void setMaximumResponseSizeInMemory(unsigned long long bytes);
    static bool isMultitaskingSupported();
    /// Closes and drops the free connections whose time is up.
    static void expirePersistentConnections();
    /// Removes a file; true when none is there or it went. Code 8 otherwise.
    static bool removeFileAtPath(const std::string& path, pf::ErrorPtr* error);

    // Errors of the failure path and of the parts of the engine.
    void failWithError(pf::ErrorPtr error);
    static pf::ErrorPtr requestTimedOutError();
    static pf::ErrorPtr authenticationError();
    static pf::ErrorPtr requestCancelledError();
    static pf::ErrorPtr unableToCreateRequestError();
    static pf::ErrorPtr tooMuchRedirectionError();
    /// The description of a connection failure over `underlying`: the SSL
    /// wording for secure-transport errors.
    static std::string connectionFailureDescription(const pf::ErrorPtr& underlying);

    std::string description() const override;

protected:
    /// The stream events of the current transfer.
    void handleNetworkEvent(pf::StreamEvent event);

    /// Gives `other` this request's configuration (what `copy` keeps).
    void copyConfigurationTo(RQEHTTPRequest& other) const;

private:
    std::shared_ptr<RQEHTTPRequest> self();

    // Lifecycle.
    void markAsFinished();
    // The application's background task of a request that continues in the background.
    void beginBackgroundTask();
    void endBackgroundTask();
    void cancelOnRequestThread();
    void releaseBlocksOnMainThread();
    void performOnRequestLoop(std::function<void()> task);
    void performOnRequestLoopAfter(double delay, std::function<void()> task);
    void requestFinished();
    void applyAuthorizationHeader();
    bool credentialsMayGoTo(const pf::URL& url) const;

    // Callbacks, on the main thread.
    void reportStarted();
    void reportReceivedResponseHeaders(const pf::Dictionary& headers);
    void reportRedirected();
    void reportWillRedirect(pf::URLPtr url);
    void reportData(pf::Data data);
    void reportFinished();
    void reportFailed();

    // Connection.
    void buildRequestHeaders();
    void updatePartialDownloadSize();
    void startRequest();
    void checkRequestStatus();
    bool shouldTimeOut() const;
    void handleStreamError();
    bool retryUsingNewConnection();
    void cancelLoad();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    void releaseConnection();
    void applyKeepAliveRule(const pf::HTTPMessage& response);
    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();
    bool removeTemporaryFile(std::optional<std::string>& field);
    void setStatusTimer(std::shared_ptr<rqe::detail::RepeatingTimer> timer);

    // Response.
    void readResponseHeaders();
    void parseStringEncodingFromHeaders();
    bool willRedirect();
    bool willAskDelegateToConfirmRedirect();
    void performRedirect();
    void handleBytesAvailable();
    void handleStreamComplete();
    void useDataFromCache();
    void failForAuthentication();
    // Proxy choice and PAC scripts (on the request's thread).
    void fetchPACFile();
    void readPACFile();
    void timeOutPACRead();
    void endPACFileRead(bool atEnd);
    void finishedDownloadingPACFile(const std::shared_ptr<RQEHTTPRequest>& pacRequest);
    void adjustQueueWidthsForPACDownload(int delta);
    /// Stops a PAC read or download under way (the request is cancelled).
    void stopPACWork();
    void applyProxyToReadStream();
    // Challenge handling (on the request's thread).
    void attemptToApplyCredentialsAndResume();
    // Answers the challenge of the server or of the proxy (the request's lock held).
    struct ChallengeSide;
    void answerChallenge(const ChallengeSide& side);
    void keepPreemptiveBasicCredentials();
    void waitForCredentialAnswer();
    void askDelegateForCredentials(bool proxy);
    void failAuthentication();
    bool credentialsHeldForThisOrigin() const;

    // Progress.
    void resetProgressAtStart();
    void takeBackUploadProgressIfAny();
    bool isHEADForMainRequest() const { return measuresMainRequest_ && !mainRequest_.expired(); }
    /// Whether `main` may run on the thread that starts the request (the lock held).
    bool preparesOnStartingThread() const;
    // A message to the queue and the receivers, on the main thread.
    void sendProgress(const char* selector, long long amount, bool toQueue,
                      std::initializer_list<ReceiverField> fields);
    ReceiverField field(std::weak_ptr<RQEProgressDelegate> RQEHTTPRequest::*member);
    ReceiverField field(std::shared_ptr<RQEProgressDelegate> RQEHTTPRequest::*member);

    // Cookies of the response (when its headers are read).
    void storeResponseCookies(const pf::HTTPMessage& response);
    // The body stream: counted, and limited while throttled.
    pf::InputStreamPtr throttledBodyStream(pf::InputStreamPtr body);
    void sleepForThrottle();
    void wakeFromThrottle();
    friend class RQEInputStream;

    mutable rqe::detail::RequestLock cancelledLock_;

    pf::URLPtr url_;
    pf::URLPtr originalURL_;
    pf::URLPtr redirectURL_;
    std::string requestMethod_ = "GET";
    std::optional<pf::Dictionary> requestHeaders_;
    bool haveBuiltRequestHeaders_ = false;
    bool useHTTPVersionOne_ = false;
    std::optional<std::string> userAgentString_;
    double timeOutSeconds_;
    long numberOfTimesToRetryOnTimeout_ = 0;
    long retryCount_ = 0;
    bool shouldRedirect_ = true;
    bool shouldUseRFC2616RedirectBehaviour_ = false;
    long redirectCount_ = 0;
    bool needsRedirect_ = false;
    bool allowCompressedResponse_ = true;
    bool shouldWaitToInflateCompressedResponses_ = true;
    std::optional<unsigned long long> responseSizeLimitInMemory_;
    bool shouldCompressRequestBody_ = false;
    pf::StringEncoding defaultResponseEncoding_ = pf::kISOLatin1StringEncoding;
    std::optional<pf::StringEncoding> responseEncoding_;
    pf::Value userInfo_;
    long tag_ = 0;
    std::string runLoopMode_;
    bool isSynchronous_ = false;
    bool shouldContinueWhenAppEntersBackground_ = false;
    std::atomic<unsigned long> backgroundTask_{0};  // set and ended on the main thread
    bool backgroundTaskAsked_ = false;              // a begin is on its way and no end yet
    bool isUploadRequest_ = false;
    bool isFirmwareUploadRequest_ = false;
    bool isFileOperationRequest_ = false;
    bool isFirmwareDownloadRequest_ = false;

    std::shared_ptr<pf::Data> postBody_;
    std::shared_ptr<const pf::Data> compressedPostBody_;
    bool shouldStreamPostDataFromDisk_ = false;
    std::optional<std::string> postBodyFilePath_;
    std::optional<std::string> compressedPostBodyFilePath_;
    bool didCreateTemporaryPostDataFile_ = false;
    pf::OutputStreamPtr postBodyWriteStream_;
    pf::InputStreamPtr postBodyReadStream_;
    // Files appended to a body streamed from disk: read in place when it is sent.
    std::vector<rqe::detail::BodyFileInsert> postBodyFileInserts_;
    // The body file with those files, in order, as it was built; none without them.
    std::shared_ptr<const rqe::detail::BodyPieces> postBodyPieces_;
    unsigned long long postLength_ = 0;
    bool haveBuiltPostBody_ = false;

    std::optional<pf::Dictionary> responseHeaders_;
    long responseStatusCode_ = 0;
    std::optional<std::string> responseStatusMessage_;
    std::vector<pf::HTTPCookiePtr> responseCookies_;
    std::vector<pf::HTTPCookiePtr> requestCookies_;
    std::shared_ptr<pf::Data> rawResponseData_;
    unsigned long long contentLength_ = 0;
    // Written on the request's thread, read from any (progress displays).
    std::atomic<unsigned long long> totalBytesRead_{0};
    unsigned long long partialDownloadSize_ = 0;
    std::optional<std::string> downloadDestinationPath_;
    std::optional<std::string> temporaryFileDownloadPath_;
    std::optional<std::string> temporaryUncompressedDataDownloadPath_;
    pf::OutputStreamPtr fileDownloadOutputStream_;
    pf::OutputStreamPtr inflatedFileDownloadOutputStream_;
    bool allowResumeForFileDownloads_ = false;
    std::shared_ptr<RQEDataDecompressor> dataDecompressor_;
    unsigned long long inflatedSize_ = 0;  // of a gzip body kept compressed in memory, as checked so far
    bool downloadComplete_ = false;
    bool appendingDownload_ = false;
    std::unique_ptr<std::uint8_t[]> readBuffer_;
    // A redirect waits for the delegate's or queue's redirectToURL.
    bool awaitingRedirectConfirmation_ = false;

    std::weak_ptr<RQEHTTPRequestDelegate> delegate_;
    std::shared_ptr<RQEHTTPRequestDelegate> queue_;
    std::string didStartSelector_ = kRQERequestStartedSelector;
    std::string didReceiveResponseHeadersSelector_ = kRQERequestDidReceiveResponseHeadersSelector;
    std::string willRedirectSelector_ = kRQERequestWillRedirectToURLSelector;
    std::string didFinishSelector_ = kRQERequestFinishedSelector;
    std::string didFailSelector_ = kRQERequestFailedSelector;
    std::string didReceiveDataSelector_ = kRQERequestDidReceiveDataSelector;
    struct Blocks {
        Block started;
        HeadersBlock headersReceived;
        Block completion;
        Block failure;
        ProgressBlock bytesReceived;
        ProgressBlock bytesSent;
        SizeBlock downloadSizeIncremented;
        SizeBlock uploadSizeIncremented;
        DataBlock dataReceived;
        Block authenticationNeeded;
        Block proxyAuthenticationNeeded;
        Block requestRedirected;
    };
    std::unique_ptr<Blocks> blocks_;
    bool hasReceiverFor(Block Blocks::*block) const;

    bool showAccurateProgress_ = true;
    bool shouldResetUploadProgress_ = true;
    bool shouldResetDownloadProgress_ = true;
    unsigned long long totalBytesSent_ = 0;
    unsigned long long lastBytesSent_ = 0;
    unsigned long long lastBytesRead_ = 0;
    unsigned long long uploadBufferSize_ = 0;
    bool updatedProgress_ = false;
    // What this request told its receivers about the current upload, so that
    // a transfer starting again can take exactly that back.
    long long uploadBytesReported_ = 0;
    long long uploadSizeAnnounced_ = 0;
    std::weak_ptr<RQEProgressDelegate> uploadProgressDelegate_;
    std::weak_ptr<RQEProgressDelegate> secondUploadProgressDelegate_;
    std::shared_ptr<RQEProgressDelegate> downloadProgressDelegate_;
    std::shared_ptr<RQEProgressDelegate> secondDownloadProgressDelegate_;
    std::weak_ptr<RQEHTTPRequest> mainRequest_;
    bool measuresMainRequest_ = false;  // made by HEADRequest(): reports nothing of its own
    bool sleepingForThrottle_ = false;  // the throttle took the read stream off its loop

    std::atomic<bool> inProgress_{false};
    std::atomic<bool> complete_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    pf::ErrorPtr error_;
    std::shared_ptr<rqe::detail::RepeatingTimer> statusTimer_;
    std::optional<pf::Date> lastActivityTime_;
    bool willRetryRequest_ = false;
    bool destroying_ = false;  // no failure can be reported any more
    bool didUseCachedResponse_ = false;

    std::shared_ptr<pf::HTTPMessage> request_;
    pf::HTTPReadStreamPtr readStream_;
    bool readStreamIsScheduled_ = false;
    bool shouldAttemptPersistentConnection_ = true;
    double persistentConnectionTimeoutSeconds_ = 60.0;
    bool connectionCanBeReused_ = false;
    std::shared_ptr<rqe::detail::ConnectionRecord> connectionInfo_;
    std::optional<unsigned long> requestID_;
    std::optional<pf::TLSClientIdentity> clientCertificateIdentity_;
    std::shared_ptr<rqe::detail::RequestLoop> loop_;
    std::atomic<bool> cancelAsked_{false};  // cancel was called

    std::optional<std::string> username_;
    std::optional<std::string> password_;
    std::optional<std::string> domain_;
    bool shouldPresentCredentialsBeforeChallenge_ = true;
    std::optional<std::string> authenticationScheme_;
    int authenticationNeeded_ = 0;
    bool useSessionPersistence_ = true;
    bool useKeychainPersistence_ = false;
    bool useCookiePersistence_ = true;
    // The origin (scheme, host, port) the credentials were given for.
    std::optional<std::string> credentialsOrigin_;

    std::optional<std::string> proxyUsername_;
    std::optional<std::string> proxyPassword_;
    std::optional<std::string> proxyDomain_;
    std::optional<std::string> proxyAuthenticationScheme_;
    std::optional<std::string> authenticationRealm_;
    std::optional<std::string> proxyAuthenticationRealm_;
    pf::HTTPAuthenticationPtr requestAuthentication_;
    pf::HTTPAuthenticationPtr proxyAuthentication_;
    RQECredentials requestCredentials_;
    RQECredentials proxyCredentials_;
    long long authenticationRetryCount_ = 0;
    long long proxyAuthenticationRetryCount_ = 0;
    bool shouldPresentAuthenticationDialog_ = false;
    bool shouldPresentProxyAuthenticationDialog_ = true;

    std::optional<std::string> proxyHost_;
    long proxyPort_ = 0;
    std::optional<std::string> proxyType_;
    pf::URLPtr PACurl_;
    bool isPACFileRequest_ = false;
    std::shared_ptr<RQEHTTPRequest> PACFileRequest_;
    std::shared_ptr<RQEHTTPRequestDelegate> PACFileRequestDelegate_;
    int PACFileDescriptor_ = -1;
    std::shared_ptr<pf::Data> PACFileData_;
    std::shared_ptr<rqe::detail::RepeatingTimer> PACReadTimer_;
    std::shared_ptr<rqe::detail::RepeatingTimer> PACTimeOutTimer_;

    std::weak_ptr<RQECacheDelegate> downloadCache_;
    int cachePolicy_ = 0;
    int cacheStoragePolicy_ = 0;
    double secondsToCache_ = 0;
};

using RQEHTTPRequestPtr = std::shared_ptr<RQEHTTPRequest>;
