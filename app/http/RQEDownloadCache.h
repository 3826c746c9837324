#pragma once

// The request engine's on-disk store of HTTP responses: session and
// permanent stores keyed by the MD5 of the URL, headers in XML property
// lists beside the bodies, answers by the request's cache policy, and
// conditional requests (ETag, Last-Modified) for revalidation.
//
// Stored headers never include cookies, and the files are readable by their
// owner only.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/http/RQECacheDelegate.h"
#include "platform/foundation/Date.h"

/// Storage policy of a request (`cacheStoragePolicy`).
inline constexpr int RQECacheStorageSession = 0;
inline constexpr int RQECacheStoragePermanent = 1;

/// The stored expiry among a cached response's headers.
inline constexpr const char* kRQEExpiresCacheHeader = "X-RQEHTTPRequest-Expires";

/// A store that cannot be set up or emptied: a programming error, named as the platform names it.
class RQEDownloadCacheException : public std::runtime_error {
public:
    RQEDownloadCacheException(std::string name, const std::string& reason)
        : std::runtime_error(reason), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class RQEDownloadCache : public RQECacheDelegate, public std::enable_shared_from_this<RQEDownloadCache> {
public:
    RQEDownloadCache();

    /// The one shared cache, in "RQEHTTPRequestCache" in the user's caches folder.
    static std::shared_ptr<RQEDownloadCache> sharedCache();

    std::optional<std::string> storagePath() const;
    /// Empties the session store of the old and of the new root; creates the folders.
    void setStoragePath(const std::optional<std::string>& path);
    int defaultCachePolicy() const override;
    /// 0 is taken as RQECachePolicyRevalidateStale.
    void setDefaultCachePolicy(int policy);
    bool shouldRespectCacheControlHeaders() const;
    void setShouldRespectCacheControlHeaders(bool respect);

    void storeResponseForRequest(RQEHTTPRequest& request, double maxAge) override;
    void updateExpiryForRequest(RQEHTTPRequest& request, double maxAge) override;
    std::optional<pf::Date> expiryDateForRequest(RQEHTTPRequest& request, double maxAge);
    std::optional<pf::Dictionary> cachedResponseHeadersForURL(const pf::URL& url) override;
    std::optional<pf::Data> cachedResponseDataForURL(const pf::URL& url) override;
    std::optional<std::string> pathToCachedResponseHeadersForURL(const pf::URL& url);
    std::optional<std::string> pathToCachedResponseDataForURL(const pf::URL& url) override;
    std::optional<std::string> pathToStoreCachedResponseHeadersForRequest(RQEHTTPRequest& request);
    std::optional<std::string> pathToStoreCachedResponseDataForRequest(RQEHTTPRequest& request);
    std::optional<std::string> pathToFile(const std::string& fileName);
    void removeCachedDataForURL(const pf::URL& url);
    void removeCachedDataForRequest(RQEHTTPRequest& request);
    bool isCachedDataCurrentForRequest(RQEHTTPRequest& request);
    bool canUseCachedDataForRequest(RQEHTTPRequest& request) override;
    void clearCachedResponsesForStoragePolicy(int storagePolicy);

    static bool serverAllowsResponseCachingForRequest(const RQEHTTPRequest& request);
    /// 32 upper-case hexadecimal digits of the MD5 of the URL (without one trailing "/"); none for an empty URL.
    static std::optional<std::string> keyForURL(const pf::URL& url);
    static const std::vector<std::string>& fileExtensionsToHandleAsHTML();

private:
    std::optional<std::string> bodyFileName(const pf::URL& url) const;
    std::optional<std::string> storeFolder(int storagePolicy) const;

    mutable std::recursive_mutex accessLock_;
    int defaultCachePolicy_ = 4;
    std::optional<std::string> storagePath_;
    bool shouldRespectCacheControlHeaders_ = true;
};
