#include "app/http/RQEDownloadCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PropertyList.h"

namespace {

constexpr const char* kSessionStore = "SessionStore";
constexpr const char* kPermanentStore = "PermanentStore";

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Cache files hold what the server sent: readable by their owner only.
bool writePrivateFile(const std::string& path, const pf::Data& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    (void)::fchmod(fd, 0600);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

std::optional<std::string> headerValue(const pf::Dictionary& headers, const std::string& name) {
    for (const auto& [key, value] : headers) {
        if (asciiLowercase(key) == asciiLowercase(name)) return value.stringValue();
    }
    return std::nullopt;
}

// Headers that are secrets of the session, not facts of the resource.
bool isNeverStored(const std::string& name) {
    std::string n = asciiLowercase(name);
    return n == "set-cookie" || n == "set-cookie2";
}

[[noreturn]] void raise(std::unique_lock<std::recursive_mutex>& lock, const char* name, const std::string& reason) {
    lock.unlock();
    throw RQEDownloadCacheException(name, reason);
}

}  // namespace

RQEDownloadCache::RQEDownloadCache() = default;

std::shared_ptr<RQEDownloadCache> RQEDownloadCache::sharedCache() {
    static std::mutex lock;
    // Kept for the life of the process: the network thread may store a
    // response while static objects are destroyed at exit.
    static auto& cache = *new std::shared_ptr<RQEDownloadCache>;
    std::lock_guard guard(lock);
    if (!cache) {
        cache = std::make_shared<RQEDownloadCache>();
        auto folders = pf::SearchPathForDirectoriesInDomains(pf::SearchPathDirectory::Caches,
                                                             pf::SearchPathDomainMask::User, true);
        if (!folders.empty())
            cache->setStoragePath(pf::stringByAppendingPathComponent(folders.front(), "RQEHTTPRequestCache"));
    }
    return cache;
}

const std::vector<std::string>& RQEDownloadCache::fileExtensionsToHandleAsHTML() {
    static const auto* list = new std::vector<std::string>{"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
    return *list;
}

std::optional<std::string> RQEDownloadCache::storagePath() const {
    std::lock_guard lock(accessLock_);
    return storagePath_;
}

int RQEDownloadCache::defaultCachePolicy() const {
    std::lock_guard lock(accessLock_);
    return defaultCachePolicy_;
}

void RQEDownloadCache::setDefaultCachePolicy(int policy) {
    std::lock_guard lock(accessLock_);
    defaultCachePolicy_ = policy == RQECachePolicyDefault ? RQECachePolicyRevalidateStale : policy;
}

bool RQEDownloadCache::shouldRespectCacheControlHeaders() const {
    std::lock_guard lock(accessLock_);
    return shouldRespectCacheControlHeaders_;
}

void RQEDownloadCache::setShouldRespectCacheControlHeaders(bool respect) {
    std::lock_guard lock(accessLock_);
    shouldRespectCacheControlHeaders_ = respect;
}

void RQEDownloadCache::setStoragePath(const std::optional<std::string>& path) {
    std::unique_lock lock(accessLock_);
    if (storagePath_) clearCachedResponsesForStoragePolicy(RQECacheStorageSession);
    storagePath_ = path;
    if (!storagePath_) return;
    auto files = pf::FileManager::defaultManager();
    for (const std::string& folder : {*storagePath_, pf::stringByAppendingPathComponent(*storagePath_, kSessionStore),
                                      pf::stringByAppendingPathComponent(*storagePath_, kPermanentStore)}) {
        bool isDirectory = false;
        bool exists = files->fileExistsAtPath(folder, &isDirectory);
        if (exists && !isDirectory) {
            raise(lock, "FileExistsAtCachePath",
                  pf::format("Cannot create a directory for the cache at '%@', because a file already exists", folder));
        }
        if (!exists) {
            (void)files->createDirectoryAtPath(folder, false, {}, nullptr);
            if (!files->fileExistsAtPath(folder, &isDirectory) || !isDirectory) {
                raise(lock, "FailedToCreateCacheDirectory",
                      pf::format("Failed to create a directory for the cache at '%@'", folder));
            }
        }
    }
    clearCachedResponsesForStoragePolicy(RQECacheStorageSession);
}

std::optional<std::string> RQEDownloadCache::keyForURL(const pf::URL& url) {
    std::string text = url.absoluteString();
    if (text.empty()) return std::nullopt;
    if (text.back() == '/') text.pop_back();
    return pf::Digest::hex(pf::DigestAlgorithm::MD5, text, true);
}

std::optional<std::string> RQEDownloadCache::bodyFileName(const pf::URL& url) const {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    std::string extension = pf::pathExtension(url.path());
    const auto& html = fileExtensionsToHandleAsHTML();
    if (extension.empty() || std::find(html.begin(), html.end(), asciiLowercase(extension)) != html.end()) {
        extension = "html";
    }
    return *key + "." + extension;
}

std::optional<std::string> RQEDownloadCache::storeFolder(int storagePolicy) const {
    if (!storagePath_) return std::nullopt;
    return pf::stringByAppendingPathComponent(
        *storagePath_, storagePolicy == RQECacheStorageSession ? kSessionStore : kPermanentStore);
}

std::optional<std::string> RQEDownloadCache::pathToFile(const std::string& fileName) {
    std::lock_guard lock(accessLock_);
    if (!storagePath_) return std::nullopt;
    auto files = pf::FileManager::defaultManager();
    for (int policy : {RQECacheStorageSession, RQECacheStoragePermanent}) {
        auto path = pf::stringByAppendingPathComponent(*storeFolder(policy), fileName);
        if (files->fileExistsAtPath(path)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> RQEDownloadCache::pathToCachedResponseHeadersForURL(const pf::URL& url) {
    auto key = keyForURL(url);
    if (!key) return std::nullopt;
    return pathToFile(*key + ".cachedheaders");
}

std::optional<std::string> RQEDownloadCache::pathToCachedResponseDataForURL(const pf::URL& url) {
    auto name = bodyFileName(url);
    if (!name) return std::nullopt;
    return pathToFile(*name);
}

std::optional<std::string> RQEDownloadCache::pathToStoreCachedResponseHeadersForRequest(RQEHTTPRequest& request) {
    std::lock_guard lock(accessLock_);
    auto url = request.url();
    auto key = url ? keyForURL(*url) : std::nullopt;
    auto folder = storeFolder(request.cacheStoragePolicy());
    if (!key || !folder) return std::nullopt;
    return pf::stringByAppendingPathComponent(*folder, *key + ".cachedheaders");
}

std::optional<std::string> RQEDownloadCache::pathToStoreCachedResponseDataForRequest(RQEHTTPRequest& request) {
    std::lock_guard lock(accessLock_);
    auto url = request.url();
    auto name = url ? bodyFileName(*url) : std::nullopt;
    auto folder = storeFolder(request.cacheStoragePolicy());
    if (!name || !folder) return std::nullopt;
    return pf::stringByAppendingPathComponent(*folder, *name);
}

std::optional<pf::Dictionary> RQEDownloadCache::cachedResponseHeadersForURL(const pf::URL& url) {
    std::lock_guard lock(accessLock_);
    auto path = pathToCachedResponseHeadersForURL(url);
    if (!path) return std::nullopt;
    auto plist = pf::PropertyList::propertyListWithContentsOfFile(*path);
    if (auto d = plist.dictionary()) return *d;
    return std::nullopt;
}

std::optional<pf::Data> RQEDownloadCache::cachedResponseDataForURL(const pf::URL& url) {
    std::lock_guard lock(accessLock_);
    auto path = pathToCachedResponseDataForURL(url);
    if (!path) return std::nullopt;
    return pf::FileManager::defaultManager()->contentsAtPath(*path);
}

std::optional<pf::Date> RQEDownloadCache::expiryDateForRequest(RQEHTTPRequest& request, double maxAge) {
    return RQEHTTPRequest::expiryDateForRequest(request, maxAge);
}

bool RQEDownloadCache::serverAllowsResponseCachingForRequest(const RQEHTTPRequest& request) {
    // Any no-store or no-cache directive forbids storing, wherever it stands in the list.
    if (auto cacheControl = request.responseHeader("Cache-Control")) {
        std::string value = asciiLowercase(*cacheControl);
        std::size_t start = 0;
        while (start <= value.size()) {
            auto comma = value.find(',', start);
            std::string directive =
                trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            directive = trim(directive.substr(0, directive.find('=')));
            if (directive == "no-store" || directive == "no-cache") return false;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (auto pragma = request.responseHeader("Pragma"); pragma && trim(asciiLowercase(*pragma)) == "no-cache")
        return false;
    return true;
}

void RQEDownloadCache::storeResponseForRequest(RQEHTTPRequest& request, double maxAge) {
    std::lock_guard lock(accessLock_);
    if (request.error() || !request.responseHeaders() || (request.cachePolicy() & RQECachePolicyNoWrite)) return;
    static const long kStored[] = {200, 301, 302, 303, 307};
    if (std::find(std::begin(kStored), std::end(kStored), request.responseStatusCode()) == std::end(kStored)) return;
    if (shouldRespectCacheControlHeaders_ && !serverAllowsResponseCachingForRequest(request)) return;
    auto headersPath = pathToStoreCachedResponseHeadersForRequest(request);
    auto dataPath = pathToStoreCachedResponseDataForRequest(request);
    if (!headersPath || !dataPath) return;

    pf::Dictionary headers;
    bool compressed = request.isResponseCompressed();
    for (const auto& [name, value] : *request.responseHeaders()) {
        if (isNeverStored(name)) continue;
        if (compressed && asciiLowercase(name) == "content-encoding") continue;
        headers.set(name, value);
    }
    if (auto expires = expiryDateForRequest(request, maxAge)) {
        headers.set(kRQEExpiresCacheHeader, expires->timeIntervalSince1970());
    }
    headers.set(kRQEResponseStatusCodeCacheHeader, static_cast<long long>(request.responseStatusCode()));
    if (auto bytes = pf::PropertyList::dataWithPropertyList(pf::Value(headers), pf::PropertyList::Format::XML)) {
        (void)writePrivateFile(*headersPath, *bytes);
    }
    auto files = pf::FileManager::defaultManager();
    if (auto destination = request.downloadDestinationPath()) {
        if (*destination != *dataPath) {
            (void)files->removeItemAtPath(*dataPath, nullptr);
            if (files->copyItemAtPath(*destination, *dataPath, nullptr)) (void)::chmod(dataPath->c_str(), 0600);
        }
    } else if (auto body = request.responseData()) {
        (void)writePrivateFile(*dataPath, *body);
    }
}

void RQEDownloadCache::updateExpiryForRequest(RQEHTTPRequest& request, double maxAge) {
    std::lock_guard lock(accessLock_);
    auto path = pathToStoreCachedResponseHeadersForRequest(request);
    if (!path) return;
    auto plist = pf::PropertyList::propertyListWithContentsOfFile(*path);
    auto stored = plist.dictionary();
    if (!stored) return;
    auto expires = expiryDateForRequest(request, maxAge);
    if (!expires) return;
    pf::Dictionary headers = *stored;
    headers.set(kRQEExpiresCacheHeader, expires->timeIntervalSince1970());
    if (auto bytes = pf::PropertyList::dataWithPropertyList(pf::Value(headers), pf::PropertyList::Format::XML)) {
        (void)writePrivateFile(*path, *bytes);
    }
}

void RQEDownloadCache::removeCachedDataForURL(const pf::URL& url) {
    std::lock_guard lock(accessLock_);
    auto files = pf::FileManager::defaultManager();
    if (auto p = pathToCachedResponseHeadersForURL(url)) (void)files->removeItemAtPath(*p, nullptr);
    if (auto p = pathToCachedResponseDataForURL(url)) (void)files->removeItemAtPath(*p, nullptr);
}

void RQEDownloadCache::removeCachedDataForRequest(RQEHTTPRequest& request) {
    if (auto url = request.url()) removeCachedDataForURL(*url);
}

bool RQEDownloadCache::isCachedDataCurrentForRequest(RQEHTTPRequest& request) {
    std::lock_guard lock(accessLock_);
    auto url = request.url();
    if (!storagePath_ || !url) return false;
    auto stored = cachedResponseHeadersForURL(*url);
    if (!stored || !pathToCachedResponseDataForURL(*url)) return false;
    if (request.responseStatusCode() == 304) return true;
    if (request.responseHeaders() && request.complete()) {
        for (const char* name : {"Etag", "Last-Modified"}) {
            auto mine = request.responseHeader(name);
            auto theirs = headerValue(*stored, name);
            if (!mine || !theirs || *mine != *theirs) return false;
        }
    }
    if (!shouldRespectCacheControlHeaders_) return true;
    const pf::Value* expires = stored->find(kRQEExpiresCacheHeader);
    if (!expires || expires->isNone()) return false;
    return pf::Date::dateWithTimeIntervalSince1970(expires->doubleValue()).timeIntervalSinceDate(pf::Date::now()) >= 0;
}

bool RQEDownloadCache::canUseCachedDataForRequest(RQEHTTPRequest& request) {
    std::lock_guard lock(accessLock_);
    int policy = request.cachePolicy();
    if (policy & RQECachePolicyNoRead) return false;
    if (policy & RQECachePolicyOffline) return true;
    auto url = request.url();
    if (!url || !cachedResponseHeadersForURL(*url) || !pathToCachedResponseDataForURL(*url)) return false;
    if (policy & RQECachePolicyStoredFirst) return true;
    if (request.complete() && (policy & RQECachePolicyFallback)) return true;
    if (policy & RQECachePolicyRevalidateStale) return isCachedDataCurrentForRequest(request);
    if (policy & RQECachePolicyRevalidate) {
        if (!request.responseHeaders()) return false;
        return isCachedDataCurrentForRequest(request);
    }
    return false;
}

void RQEDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
    std::unique_lock lock(accessLock_);
    auto folder = storeFolder(storagePolicy);
    if (!folder) return;
    auto files = pf::FileManager::defaultManager();
    bool isDirectory = false;
    if (!files->fileExistsAtPath(*folder, &isDirectory) || !isDirectory) return;
    pf::ErrorPtr error;
    auto entries = files->contentsOfDirectoryAtPath(*folder, &error);
    if (!entries)
        raise(lock, "FailedToTraverseCacheDirectory",
              pf::format("Listing cache directory failed at path '%@'", *folder));
    for (const auto& name : *entries) {
        if (!files->removeItemAtPath(pf::stringByAppendingPathComponent(*folder, name), nullptr)) {
            raise(lock, "FailedToRemoveCacheFile", pf::format("Failed to remove cached data at path '%@'", *folder));
        }
    }
}
