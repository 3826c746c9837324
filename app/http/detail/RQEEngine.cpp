/*
 * Sets up the one Engine that requests share, with its errors and queues, and holds the few
 * process-wide settings kept outside it. The remote-access query is asked once, while the Engine
 * is built, so it has to be installed before the first call of engine().
 */
#include "app/http/detail/RQEEngine.h"

#include "app/http/RQEConstants.h"

namespace rqe::detail {

namespace {

std::mutex& queryLock() {
    static std::mutex lock;
    return lock;
}

// Kept for the life of the process: the network thread may ask it at exit.
std::function<bool()>& remoteNASQuery() {
    static auto* query = new std::function<bool()>;
    return *query;
}

pf::ErrorPtr sharedError(long code, const char* description) {
    return pf::Error::withDescription(RQEHTTPRequestErrorDomain, code, description);
}

// The shared queue runs 4 requests at once, 2 over the remote-access services.
constexpr long kSharedQueueWidth = 4;
constexpr long kRemoteSharedQueueWidth = 2;

}  // namespace

Engine::Engine() {
    requestTimedOutError = sharedError(RQEErrorCodeTimedOut, "The request timed out");
    authenticationError = sharedError(RQEErrorCodeAuthentication, "Authentication needed");
    requestCancelledError = sharedError(RQEErrorCodeCancelled, "The request was cancelled");
    unableToCreateRequestError = sharedError(RQEErrorCodeBadRequest, "Unable to create request (bad url?)");
    tooMuchRedirectionError =
        sharedError(RQEErrorCodeTooManyRedirects, "The request failed because it redirected too many times");

    // Copied under the lock but called after its release, as the mutex is not recursive and the
    // query may itself call setRemoteNASQuery. Without a query the wider limit applies.
    std::function<bool()> query;
    {
        std::lock_guard lock(queryLock());
        query = remoteNASQuery();
    }
    sharedQueue = pf::OperationQueue::create();
    sharedQueue->setName("RQEHTTPRequest shared queue");
    sharedQueue->setMaxConcurrentOperationCount(query && query() ? kRemoteSharedQueueWidth : kSharedQueueWidth);
    // A limit of one makes the operations of each of these queues run one at a time.
    auto single = [](const char* name) {
        auto q = pf::OperationQueue::create();
        q->setName(name);
        q->setMaxConcurrentOperationCount(1);
        return q;
    };
    sharedUploadQueue = single("RQEHTTPRequest upload queue");
    sharedFirmwareUploadQueue = single("RQEHTTPRequest firmware upload queue");
    sharedFileOperationQueue = single("RQEHTTPRequest file operation queue");
    sharedFirmwareDownloadQueue = single("RQEHTTPRequest firmware download queue");
}

Engine& engine() {
    // Lives as long as the process: requests may still end while it exits.
    static Engine* e = new Engine;
    return *e;
}

void setRemoteNASQuery(std::function<bool()> query) {
    std::lock_guard lock(queryLock());
    remoteNASQuery() = std::move(query);
}

std::string originOf(const pf::URL& url) {
    auto lower = [](std::string s) {
        // The cast matters: tolower is undefined for negative values, which a plain char can hold.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    std::string scheme = lower(url.scheme().value_or(""));
    // An https URL without a port and one naming 443 thus give the same origin on the same host.
    // Schemes other than http and https get port 0 when none is named.
    long port = url.port().value_or(scheme == "https" ? 443 : scheme == "http" ? 80 : 0);
    return scheme + "://" + lower(url.host().value_or("")) + ":" + std::to_string(port);
}

// In seconds. Callers change it by assigning through the reference.
double& defaultTimeOut() {
    static double seconds = 10.0;
    return seconds;
}

}  // namespace rqe::detail
