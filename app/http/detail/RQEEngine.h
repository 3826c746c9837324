#pragma once

// The request engine's class-wide state: the shared queues, the pool of
// persistent connections and its counters, the shared errors and the locks.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/http/RQECacheDelegate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPReadStream.h"

namespace rqe::detail {

/// One connection that requests may share.
struct ConnectionRecord {
    long id = 0;
    std::string host;
    long port = 0;  // 0 when the URL names none
    std::string scheme;
    std::optional<unsigned long> request;  // the request using it now
    pf::HTTPReadStreamPtr stream;          // the last stream that ran on it
    std::optional<pf::Date> expires;
};

struct Engine {
    Engine();

    std::recursive_mutex connectionsLock;  // guards the pool, the counters and the indicator
    std::vector<std::shared_ptr<ConnectionRecord>> persistentConnectionsPool;
    long nextConnectionNumberToCreate = 0;
    unsigned long nextRequestID = 0;
    long runningRequestCount = 0;
    bool shouldUpdateNetworkActivityIndicator = true;
    bool networkActivityIndicatorVisible = false;
    long indicatorHidesQueued = 0;  // hides handed to the main thread, not yet run
    // When the one delayed look at whether the indicator can go is due, and
    // when the last request stopped (the look moves on to 0.5 s after that).
    std::optional<double> indicatorLookDue;
    double lastRequestStopTime = 0;
    std::function<void(bool)> networkActivityIndicatorHandler;

    std::recursive_mutex progressLock;

    pf::ErrorPtr requestTimedOutError;
    pf::ErrorPtr authenticationError;
    pf::ErrorPtr requestCancelledError;
    pf::ErrorPtr unableToCreateRequestError;
    pf::ErrorPtr tooMuchRedirectionError;

    std::shared_ptr<pf::OperationQueue> sharedQueue;
    std::shared_ptr<pf::OperationQueue> sharedUploadQueue;
    std::shared_ptr<pf::OperationQueue> sharedFirmwareUploadQueue;
    std::shared_ptr<pf::OperationQueue> sharedFileOperationQueue;
    std::shared_ptr<pf::OperationQueue> sharedFirmwareDownloadQueue;

    std::mutex settingsLock;  // the user agent and the default cache
    std::optional<std::string> defaultUserAgent;
    bool defaultUserAgentBuilt = false;
    RQECacheDelegatePtr defaultCache;
};

/// "scheme://host:port" of a URL, lower case, with the scheme's default port.
std::string originOf(const pf::URL& url);

/// The engine, set up on first use.
Engine& engine();
/// What the engine asks at set-up to choose the shared queue's width.
void setRemoteNASQuery(std::function<bool()> query);
/// The default time-out of new requests (read without a lock, as it is set before requests exist).
double& defaultTimeOut();

}  // namespace rqe::detail
