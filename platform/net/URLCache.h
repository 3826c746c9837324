#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace pf {

/// An in-memory cache of GET responses for URL loading. It keeps 200
/// responses that allow storing, drops the least recently used ones past its
/// capacity, and answers a request only while the response is fresh by its
/// Cache-Control max-age (on the platform clock).
class URLCache {
public:
    explicit URLCache(std::size_t memoryCapacity);
    static URLCache& sharedURLCache();

    /// The fresh stored response for the request's URL, or none.
    CachedURLResponsePtr cachedResponseForRequest(const URLRequest& request);
    /// Stores it when the request and response allow it.
    void storeCachedResponse(CachedURLResponsePtr cached, const URLRequest& request);
    void removeCachedResponseForRequest(const URLRequest& request);
    void removeAllCachedResponses();

    std::size_t memoryCapacity() const;
    void setMemoryCapacity(std::size_t capacity);
    std::size_t currentMemoryUsage() const;

private:
    struct Entry {
        std::string key;
        CachedURLResponsePtr cached;
        double expiresAt;
    };
    void trimLocked();

    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::size_t usage_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace pf
