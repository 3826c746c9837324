/*
 * Runs real requests against a local nginx and checks what the disk cache keeps, when it answers
 * in place of the network, and how it reports bad paths. The folder in an address picks the
 * caching headers of the reply. A test usually fetches an address once to fill the cache and again
 * to see, from didUseCachedResponse and the server's access log, where the second answer came
 * from. Below its root the cache has a SessionStore and a PermanentStore with different lifetimes,
 * and each test starts with a root of its own.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/http/RQEDownloadCache.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/PropertyList.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;
namespace fs = std::filesystem;

// nginx serving files with ETag and Last-Modified, plus caching headers by folder; every request logged.
class CacheServer {
public:
    // "expires 1h" makes nginx send both Expires and a max-age of 3600 seconds, so those replies
    // are current for the whole test. The plain and gzip folders get no caching headers, so their
    // copies are stale at once. In the nostore folder the directive comes second in its list, so
    // looking at the first entry alone would miss it.
    CacheServer()
        : nginx_("    access_log " + files_.file("access.log") +
                 ";\n"
                 "    location /maxage/ { expires 1h; }\n"
                 "    location /nostore/ { add_header Cache-Control \"private, no-store\"; }\n"
                 "    location /cookie/ { add_header Set-Cookie \"session=s3cret\"; expires 1h; }\n") {
        for (const char* folder : {"plain", "maxage", "nostore", "cookie", "gzip"}) {
            fs::create_directories(nginx_.root() + "/" + folder);
            writeFile(nginx_.root() + "/" + folder + "/a.txt", std::string(folder) + " body, long enough to gzip\n");
        }
    }
    std::string url(const std::string& path) const { return nginx_.url(path); }
    std::string log() const { return readFile(files_.file("access.log")); }

private:
    // Must stay before nginx_: members are built in this order, and the configuration passed to
    // nginx_ already uses this folder's path for the log. It also outlives nginx_, so the log's
    // folder is there as long as the server object is.
    TempDir files_;
    Nginx nginx_;
};

class RQEDownloadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache_ = std::make_shared<RQEDownloadCache>();
        cache_->setStoragePath(dir_.file("cache"));
    }

    // Makes a new request each time, so only the cache carries anything from one fetch to the
    // next. Errors are left for the caller to check.
    std::shared_ptr<RQEHTTPRequest> fetch(const std::string& u, int policy = RQECachePolicyDefault) {
        auto r = RQEHTTPRequest::requestWithURL(url(u), cache_, policy);
        runToEnd(r);
        return r;
    }

    TempDir dir_;
    std::shared_ptr<RQEDownloadCache> cache_;
};

TEST_F(RQEDownloadCacheTest, KeysAndBodyFileNames) {
    auto a = RQEDownloadCache::keyForURL(*url("http://h.test/dir/"));
    auto b = RQEDownloadCache::keyForURL(*url("http://h.test/dir"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, RQEDownloadCache::keyForURL(*url("http://h.test/dir//")));
    EXPECT_EQ(a->size(), 32u);
    EXPECT_EQ(*a, pf::Digest::hex(pf::DigestAlgorithm::MD5, "http://h.test/dir", true));

    struct Case {
        const char* url;
        const char* extension;
    };
    // Page addresses such as .php and .ASPX, whatever their case, and addresses without an
    // extension are stored as html, while other extensions are kept. The query plays no part, so
    // "a.txt?x=1" gives txt. The requests are never run, as the path depends on the request alone.
    for (const Case& c : {Case{"http://h.test/page.php", "html"}, Case{"http://h.test/movie.mp4", "mp4"},
                          Case{"http://h.test/folder/", "html"}, Case{"http://h.test/X.ASPX", "html"},
                          Case{"http://h.test/a.txt?x=1", "txt"}}) {
        auto r = RQEHTTPRequest::requestWithURL(url(c.url));
        auto path = cache_->pathToStoreCachedResponseDataForRequest(*r);
        ASSERT_TRUE(path) << c.url;
        EXPECT_EQ(fs::path(*path).extension().string(), std::string(".") + c.extension) << c.url;
        EXPECT_NE(path->find("/SessionStore/"), std::string::npos);
    }
}

TEST_F(RQEDownloadCacheTest, StaleDataIsRevalidatedAndA304IsAnsweredFromTheStore) {
    CacheServer server;
    auto first = fetch(server.url("/plain/a.txt"));
    ASSERT_EQ(first->error(), nullptr);
    EXPECT_FALSE(first->didUseCachedResponse());
    auto headers = cache_->cachedResponseHeadersForURL(*url(server.url("/plain/a.txt")));
    ASSERT_TRUE(headers);
    // Either spelling of the name will do, as the point is that the validator was kept for the
    // later conditional request.
    EXPECT_TRUE((*headers)["Etag"].hasValue() || (*headers)["ETag"].hasValue());
    // The status code is stored as one more entry among the headers, which is how a later answer
    // from the store can report it.
    EXPECT_EQ((*headers)[kRQEResponseStatusCodeCacheHeader].integerValue(), 200);
    // No caching headers: no expiry, so not current.
    EXPECT_FALSE((*headers)[kRQEExpiresCacheHeader].hasValue());
    // The files are the owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(cache_->pathToCachedResponseHeadersForURL(*url(server.url("/plain/a.txt")))->c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto second = fetch(server.url("/plain/a.txt"));
    ASSERT_EQ(second->error(), nullptr);
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(second->responseString(), "plain body, long enough to gzip\n");
    // The server answered 304 with no body, but the caller sees the stored status and the stored
    // body.
    EXPECT_EQ(second->responseStatusCode(), 200);
    // The log is passed as a function so that it can be read afresh, not as a text fixed at this
    // moment. The quote in the pattern is the one that closes the logged request line, so 304
    // matches as the status and not as part of an address or a size.
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "\" 304 ", 1u), 1u) << server.log();
}

TEST_F(RQEDownloadCacheTest, CurrentDataAnswersWithoutTheNetwork) {
    CacheServer server;
    ASSERT_EQ(fetch(server.url("/maxage/a.txt"))->error(), nullptr);
    auto again = fetch(server.url("/maxage/a.txt"));
    ASSERT_EQ(again->error(), nullptr);
    EXPECT_TRUE(again->didUseCachedResponse());
    EXPECT_EQ(again->responseString(), "maxage body, long enough to gzip\n");
    // Two fetches but one logged request: the second never reached the server.
    EXPECT_EQ(loggedCount([&] { return server.log(); }, "GET /maxage/a.txt", 1u), 1u);
}

TEST_F(RQEDownloadCacheTest, WhatIsStored) {
    CacheServer server;
    // no-store anywhere in the list forbids storing while caching headers count.
    fetch(server.url("/nostore/a.txt"));
    EXPECT_FALSE(cache_->cachedResponseHeadersForURL(*url(server.url("/nostore/a.txt"))));
    // The same address is stored once the headers are ignored, which shows that no-store alone
    // held it back. The setting is put back afterwards because the cases below rely on the usual
    // rules.
    cache_->setShouldRespectCacheControlHeaders(false);
    fetch(server.url("/nostore/a.txt"));
    EXPECT_TRUE(cache_->cachedResponseHeadersForURL(*url(server.url("/nostore/a.txt"))));
    cache_->setShouldRespectCacheControlHeaders(true);

    // Cookies stay out of the store.
    fetch(server.url("/cookie/a.txt"));
    auto cookie = cache_->cachedResponseHeadersForURL(*url(server.url("/cookie/a.txt")));
    ASSERT_TRUE(cookie);
    for (const auto& [name, value] : *cookie) EXPECT_NE(name, "Set-Cookie");

    // A compressed body is stored decoded, without its Content-Encoding.
    auto gz = fetch(server.url("/gzip/a.txt"));
    // Without this check, a reply that was never compressed would also pass the test for a missing
    // Content-Encoding.
    ASSERT_TRUE(gz->isResponseCompressed());
    auto gzHeaders = cache_->cachedResponseHeadersForURL(*url(server.url("/gzip/a.txt")));
    ASSERT_TRUE(gzHeaders);
    // If the header were kept beside the decoded body, a reader of the store would try to inflate
    // plain text.
    EXPECT_FALSE((*gzHeaders)["Content-Encoding"].hasValue());
    auto body = cache_->cachedResponseDataForURL(*url(server.url("/gzip/a.txt")));
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "gzip body, long enough to gzip\n");

    // A 304 is never stored; nor is anything under NoWrite.
    auto uncached = RQEHTTPRequest::requestWithURL(url(server.url("/plain/a.txt")));
    // This request is given no cache, so it yields the ETag while the fixture's cache still holds
    // nothing for the address.
    runToEnd(uncached);
    auto etag = uncached->responseHeader("ETag");
    ASSERT_TRUE(etag);
    auto conditional = RQEHTTPRequest::requestWithURL(url(server.url("/plain/a.txt")), cache_, RQECachePolicyNoRead);
    // The validator is added by hand, so the server answers 304 although the cache has no copy.
    // Storing that reply would leave an entry without a body to serve later.
    conditional->addRequestHeader("If-None-Match", *etag);
    runToEnd(conditional);
    EXPECT_EQ(conditional->responseStatusCode(), 304);
    EXPECT_FALSE(cache_->cachedResponseHeadersForURL(*url(server.url("/plain/a.txt"))));
    fetch(server.url("/plain/a.txt"), RQECachePolicyNoWrite);
    EXPECT_FALSE(cache_->cachedResponseHeadersForURL(*url(server.url("/plain/a.txt"))));
}

TEST_F(RQEDownloadCacheTest, UsablePolicies) {
    CacheServer server;
    const std::string stored = server.url("/maxage/a.txt");
    const std::string staleStored = server.url("/plain/a.txt");
    ASSERT_EQ(fetch(stored)->error(), nullptr);
    ASSERT_EQ(fetch(staleStored)->error(), nullptr);
    struct Case {
        const char* name;
        std::string url;
        int policy;
        bool usable;
    };
    // Policies are bits that can be combined, and NoRead wins over StoredFirst. Offline gives true
    // even for an address with nothing stored, so true does not promise that there is data.
    // StoredFirst accepts a stale copy, RevalidateStale only a current one.
    const Case cases[] = {
        {"no read", stored, RQECachePolicyNoRead | RQECachePolicyStoredFirst, false},
        {"offline with nothing stored", server.url("/nothing"), RQECachePolicyOffline, true},
        {"nothing stored", server.url("/nothing"), RQECachePolicyStoredFirst, false},
        {"stored first, stale", staleStored, RQECachePolicyStoredFirst, true},
        {"revalidate stale, current", stored, RQECachePolicyRevalidateStale, true},
        {"revalidate stale, stale", staleStored, RQECachePolicyRevalidateStale, false},
        {"revalidate before any headers", stored, RQECachePolicyRevalidate, false},
        {"fallback before completion", staleStored, RQECachePolicyFallback, false},
    };
    for (const auto& c : cases) {
        // The request is asked about before it runs. Revalidate has no response headers to compare
        // yet and Fallback has no failure to cover, so both give false even though a copy is
        // stored.
        auto r = RQEHTTPRequest::requestWithURL(url(c.url), cache_, c.policy);
        EXPECT_EQ(cache_->canUseCachedDataForRequest(*r), c.usable) << c.name;
    }
}

TEST_F(RQEDownloadCacheTest, ClearingTheSessionEmptiesTheDefaultCachesSessionStore) {
    CacheServer server;
    // The requests below name no cache and pick up this default, which is also the one
    // clearSession empties.
    RQEHTTPRequest::setDefaultCache(cache_);
    auto session = RQEHTTPRequest::requestWithURL(url(server.url("/maxage/a.txt")));
    runToEnd(session);
    auto permanent = RQEHTTPRequest::requestWithURL(url(server.url("/plain/a.txt")));
    // Set before the run, because it decides which of the two stores the response is written to.
    permanent->setCacheStoragePolicy(RQECacheStoragePermanent);
    runToEnd(permanent);
    ASSERT_TRUE(cache_->cachedResponseHeadersForURL(*url(server.url("/maxage/a.txt"))));
    RQEHTTPRequest::clearSession();
    EXPECT_FALSE(cache_->cachedResponseHeadersForURL(*url(server.url("/maxage/a.txt"))));
    EXPECT_TRUE(cache_->cachedResponseHeadersForURL(*url(server.url("/plain/a.txt"))));
    // The default belongs to the whole process. Left in place, it would have later tests use a
    // cache whose folder goes away with this fixture.
    RQEHTTPRequest::setDefaultCache(nullptr);
}

TEST_F(RQEDownloadCacheTest, AFailedLoadFallsBackToTheStore) {
    std::string target;
    {
        // The inner block ends the server's life at its brace, while the address is kept outside
        // so that later requests go to a port where nothing answers.
        CacheServer server;
        target = server.url("/plain/a.txt");
        ASSERT_EQ(fetch(target)->error(), nullptr);
    }
    // The server is gone now.
    auto r = fetch(target, RQECachePolicyRevalidate | RQECachePolicyFallback);
    ASSERT_EQ(r->error(), nullptr);
    EXPECT_TRUE(r->didUseCachedResponse());
    EXPECT_EQ(r->responseString(), "plain body, long enough to gzip\n");
    // Without the Fallback bit the same failure reaches the caller, although the store still has a
    // copy.
    auto plain = fetch(target, RQECachePolicyRevalidate);
    ASSERT_NE(plain->error(), nullptr);
    EXPECT_EQ(plain->error()->code(), RQEErrorCodeConnectionFailure);
}

TEST_F(RQEDownloadCacheTest, StoresRootsAndTheirErrors) {
    CacheServer server;
    ASSERT_EQ(fetch(server.url("/maxage/a.txt"))->error(), nullptr);
    // NoRead makes this request go to the network despite the current session copy, so its
    // response is written to the permanent store as well.
    auto permanent = RQEHTTPRequest::requestWithURL(url(server.url("/maxage/a.txt")), cache_, RQECachePolicyNoRead);
    permanent->setCacheStoragePolicy(RQECacheStoragePermanent);
    runToEnd(permanent);
    // Both stores hold it: the session copy is found first, and removal takes that one.
    auto u = url(server.url("/maxage/a.txt"));
    EXPECT_NE(cache_->pathToCachedResponseDataForURL(*u)->find("/SessionStore/"), std::string::npos);
    cache_->removeCachedDataForURL(*u);
    EXPECT_NE(cache_->pathToCachedResponseDataForURL(*u)->find("/PermanentStore/"), std::string::npos);

    // A new root empties the session stores of the old and the new one, and keeps permanent stores.
    ASSERT_EQ(fetch(server.url("/maxage/a.txt"))->error(), nullptr);
    auto other = dir_.file("other");
    fs::create_directories(other + "/SessionStore");
    // Placed there before the cache knows the folder, as data from an earlier run would be.
    writeFile(other + "/SessionStore/left-over", "x");
    cache_->setStoragePath(other);
    EXPECT_FALSE(fs::exists(other + "/SessionStore/left-over"));
    EXPECT_TRUE(fs::is_empty(dir_.file("cache") + "/SessionStore"));
    EXPECT_FALSE(fs::is_empty(dir_.file("cache") + "/PermanentStore"));

    cache_->setDefaultCachePolicy(RQECachePolicyDefault);
    // Setting the default policy to RQECachePolicyDefault would refer back to itself, so it
    // becomes RevalidateStale. Other values are kept as given.
    EXPECT_EQ(cache_->defaultCachePolicy(), RQECachePolicyRevalidateStale);
    cache_->setDefaultCachePolicy(RQECachePolicyStoredFirst);
    EXPECT_EQ(cache_->defaultCachePolicy(), RQECachePolicyStoredFirst);

    writeFile(dir_.file("a-file"), "x");
    try {
        cache_->setStoragePath(dir_.file("a-file"));
        // Reached only when no exception came, so a silent success counts as a failure too.
        ADD_FAILURE() << "no exception";
    } catch (const RQEDownloadCacheException& e) {
        EXPECT_EQ(e.name(), "FileExistsAtCachePath");
        EXPECT_EQ(std::string(e.what()), "Cannot create a directory for the cache at '" + dir_.file("a-file") +
                                             "', because a file already exists");
    }
    try {
        // The parent folder "no" does not exist either. The cache creates its own folder but not a
        // missing parent, so this fails where the "cache" folder of SetUp succeeds.
        cache_->setStoragePath(dir_.file("no/parents"));
        ADD_FAILURE() << "no exception";
    } catch (const RQEDownloadCacheException& e) {
        EXPECT_EQ(e.name(), "FailedToCreateCacheDirectory");
    }
    // The lock was released: the cache still answers.
    EXPECT_TRUE(cache_->storagePath());
}

}  // namespace
