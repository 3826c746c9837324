#pragma once

// What a delegate-based URL session tells its delegate, one call at a time
// on the session's delegate queue.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLCredentialStorage.h"
#include "platform/net/URLResponse.h"

namespace pf {

class URLSession;
class URLSessionTask;
class URLSessionDownloadTask;

enum class URLSessionAuthChallengeDisposition : int {
    UseCredential = 0,
    PerformDefaultHandling = 1,
    CancelAuthenticationChallenge = 2,
    RejectProtectionSpace = 3,
};

/// A server's request for credentials (a 401 with a Basic or Digest challenge).
struct URLAuthenticationChallenge {
    URLProtectionSpace protectionSpace;
    long previousFailureCount = 0;
    HTTPURLResponsePtr failureResponse;
};

using URLSessionChallengeCompletion =
    std::function<void(URLSessionAuthChallengeDisposition, const std::optional<URLCredential>&)>;

class URLSessionDelegate {
public:
    virtual ~URLSessionDelegate() = default;

    virtual void didBecomeInvalidWithError(URLSession& /*session*/, const ErrorPtr& /*error*/) {}
    /// The task waits until the completion is called. Default handling uses
    /// the stored default credential of the space, once.
    virtual void didReceiveChallenge(URLSession& /*session*/, const URLAuthenticationChallenge& /*challenge*/,
                                     URLSessionChallengeCompletion completion) {
        completion(URLSessionAuthChallengeDisposition::PerformDefaultHandling, std::nullopt);
    }
    /// Every event a background session kept for this process has been delivered.
    virtual void didFinishEventsForBackgroundURLSession(URLSession& /*session*/) {}

    // Tasks.
    virtual void didCompleteWithError(URLSession& /*session*/, URLSessionTask& /*task*/, const ErrorPtr& /*error*/) {}
    virtual void didSendBodyData(URLSession& /*session*/, URLSessionTask& /*task*/, std::int64_t /*sent*/,
                                 std::int64_t /*totalSent*/, std::int64_t /*expectedToSend*/) {}
    /// An upload's response and its body.
    virtual void didReceiveResponse(URLSession& /*session*/, URLSessionTask& /*task*/,
                                    const HTTPURLResponsePtr& /*response*/) {}
    virtual void didReceiveData(URLSession& /*session*/, URLSessionTask& /*task*/, const Data& /*data*/) {}

    // Downloads.
    /// Written counts are coalesced while the delegate is busy.
    virtual void didWriteData(URLSession& /*session*/, URLSessionDownloadTask& /*task*/, std::int64_t /*written*/,
                              std::int64_t /*totalWritten*/, std::int64_t /*expectedToWrite*/) {}
    /// The file exists only until the call returns.
    virtual void didFinishDownloadingToURL(URLSession& /*session*/, URLSessionDownloadTask& /*task*/,
                                           const URLPtr& /*location*/) {}
    virtual void didResumeAtOffset(URLSession& /*session*/, URLSessionDownloadTask& /*task*/,
                                   std::int64_t /*fileOffset*/, std::int64_t /*expectedTotal*/) {}
};

}  // namespace pf
