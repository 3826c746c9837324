#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

class RQEHTTPRequest;

/// A download cache as the request engine uses it: asked before a request is
/// sent and when its headers arrive, and handed the finished response.
class RQECacheDelegate {
public:
    virtual ~RQECacheDelegate() = default;

    /// The policy of requests whose own `cachePolicy` is RQECachePolicyDefault.
    virtual int defaultCachePolicy() const = 0;
    /// Whether the stored response may answer the request now.
    virtual bool canUseCachedDataForRequest(RQEHTTPRequest& request) = 0;
    virtual void storeResponseForRequest(RQEHTTPRequest& request, double maxAge) = 0;
    virtual void updateExpiryForRequest(RQEHTTPRequest& request, double maxAge) = 0;
    virtual std::optional<pf::Dictionary> cachedResponseHeadersForURL(const pf::URL& url) = 0;
    virtual std::optional<pf::Data> cachedResponseDataForURL(const pf::URL& url) = 0;
    virtual std::optional<std::string> pathToCachedResponseDataForURL(const pf::URL& url) = 0;
};

using RQECacheDelegatePtr = std::shared_ptr<RQECacheDelegate>;
