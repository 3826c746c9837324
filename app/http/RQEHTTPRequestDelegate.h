#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Value.h"

class RQEHTTPRequest;

// The messages the engine sends to a delegate or queue, by selector.
inline constexpr const char* kRQERequestStartedSelector = "requestStarted:";
inline constexpr const char* kRQERequestDidReceiveResponseHeadersSelector = "request:didReceiveResponseHeaders:";
inline constexpr const char* kRQERequestWillRedirectToURLSelector = "request:willRedirectToURL:";
inline constexpr const char* kRQERequestFinishedSelector = "requestFinished:";
inline constexpr const char* kRQERequestFailedSelector = "requestFailed:";
inline constexpr const char* kRQERequestRedirectedSelector = "requestRedirected:";
inline constexpr const char* kRQERequestDidReceiveDataSelector = "request:didReceiveData:";
inline constexpr const char* kRQEAuthenticationNeededSelector = "authenticationNeededForRequest:";
inline constexpr const char* kRQEProxyAuthenticationNeededSelector = "proxyAuthenticationNeededForRequest:";

/// A receiver of the request engine's messages: every message is optional,
/// and the engine sends one only to a receiver that answers its selector.
/// Handlers are registered by selector name, so a caller can also answer the
/// selectors it set on a request (`setDidFinishSelector("myRequestDone:")`).
/// The argument is the message's second object: the headers dictionary, the
/// new URL or the body data; none for one-argument messages.
class RQEHTTPRequestDelegate {
public:
    using Handler = std::function<void(const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& argument)>;

    virtual ~RQEHTTPRequestDelegate() = default;

    /// Answers `selector` with `handler` (an empty one stops answering it).
    void setHandler(const std::string& selector, Handler handler);
    virtual bool respondsToSelector(const std::string& selector) const;
    /// Sends the message when it is answered; false when it is not.
    virtual bool perform(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                         const pf::Value& argument = {}) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
};

using RQEHTTPRequestDelegatePtr = std::shared_ptr<RQEHTTPRequestDelegate>;
