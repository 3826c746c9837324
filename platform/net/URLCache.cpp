/*
 * Keeps GET responses in a list ordered by last use, with a map from absolute URL to list position
 * so that lookups need no search. A store replaces the URL's older entry, stamps an expiry time
 * taken from Cache-Control and then trims from the back of the list. The list, the map and the
 * byte count change together under one mutex, and usage_ stays the sum of the stored body sizes.
 */
#include "platform/net/URLCache.h"

#include <cctype>

#include "platform/foundation/Clock.h"
#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

// Seconds the response stays fresh; 0 when it must not be reused.
double freshnessLifetime(const HTTPURLResponse& response) {
    if (auto control = response.valueForHTTPHeaderField("Cache-Control")) {
        std::string c = detail::asciiLowercase(*control);
        if (c.find("no-store") != std::string::npos || c.find("no-cache") != std::string::npos) return 0;
        auto at = c.find("max-age=");
        // The digits right after the equals sign are read up to the first other character:
        // "max-age=60, public" gives 60, while "max-age=" with no digit gives 0.
        if (at != std::string::npos) {
            std::size_t i = at + 8;
            double seconds = 0;
            bool digits = false;
            while (i < c.size() && std::isdigit(static_cast<unsigned char>(c[i]))) {
                seconds = seconds * 10 + (c[i++] - '0');
                digits = true;
            }
            return digits ? seconds : 0;
        }
    }
    return 0;
}

// A no-cache response passes here, but its lifetime of 0 makes the store drop the URL's older
// entry and add nothing.
bool storable(const HTTPURLResponse& response) {
    if (response.statusCode() != 200) return false;
    if (auto control = response.valueForHTTPHeaderField("Cache-Control"))
        if (detail::asciiLowercase(*control).find("no-store") != std::string::npos) return false;
    return true;
}

}  // namespace

URLCache::URLCache(std::size_t memoryCapacity) : capacity_(memoryCapacity) {}

URLCache& URLCache::sharedURLCache() {
    static URLCache cache(4 * 1024 * 1024);
    return cache;
}

CachedURLResponsePtr URLCache::cachedResponseForRequest(const URLRequest& request) {
    if (!request.URL() || request.HTTPMethod() != "GET") return nullptr;
    std::lock_guard lock(mutex_);
    auto it = index_.find(request.URL()->absoluteString());
    if (it == index_.end()) return nullptr;
    // A stale entry is not erased here: it counts towards usage_ until it is replaced, removed or
    // trimmed.
    if (Clock::current().now() >= it->second->expiresAt) return nullptr;
    // splice moves the node without invalidating iterators, so the one held in index_ stays right.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->cached;
}

void URLCache::storeCachedResponse(CachedURLResponsePtr cached, const URLRequest& request) {
    if (!cached || !cached->response || !request.URL() || request.HTTPMethod() != "GET") return;
    if (!storable(*cached->response)) return;
    double lifetime = freshnessLifetime(*cached->response);
    std::lock_guard lock(mutex_);
    std::string key = request.URL()->absoluteString();
    if (auto it = index_.find(key); it != index_.end()) {
        usage_ -= it->second->cached->data.size();
        entries_.erase(it->second);
        index_.erase(it);
    }
    // A body larger than the whole capacity is turned away here, as trimming for it would empty
    // the cache.
    if (lifetime <= 0 || cached->data.size() > capacity_) return;
    entries_.push_front({key, cached, Clock::current().now() + lifetime});
    index_[key] = entries_.begin();
    usage_ += cached->data.size();
    trimLocked();
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
    if (!request.URL()) return;
    std::lock_guard lock(mutex_);
    auto it = index_.find(request.URL()->absoluteString());
    if (it == index_.end()) return;
    usage_ -= it->second->cached->data.size();
    entries_.erase(it->second);
    index_.erase(it);
}

void URLCache::removeAllCachedResponses() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    usage_ = 0;
}

std::size_t URLCache::memoryCapacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

void URLCache::setMemoryCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
    trimLocked();
}

std::size_t URLCache::currentMemoryUsage() const {
    std::lock_guard lock(mutex_);
    return usage_;
}

// Call with mutex_ held. With capacity 100 and bodies of 50, 30 and 60 from newest to oldest,
// usage 140 drops the 60 and stops at 80.
void URLCache::trimLocked() {
    while (usage_ > capacity_ && !entries_.empty()) {
        usage_ -= entries_.back().cached->data.size();
        // The index entry goes first, because the key is read from the list node that pop_back
        // destroys.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

}  // namespace pf
