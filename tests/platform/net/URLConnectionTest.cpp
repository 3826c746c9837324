/*
 * Runs URLConnection and URLSession against servers started on the local machine and checks what
 * reaches the delegate or the completion handler. For connections, start() routes callbacks to a
 * dispatch queue, a Recorder stores them, and its promise wakes the test thread once the load has
 * ended, so results are read after that point. Session tests hand results over through a promise,
 * or pump the main run loop where completion is due on the main thread. The shared URL cache and
 * the current clock are process-wide, so the fixture empties the first and tests that replace the
 * second clear it again at their end.
 */
#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/URLCache.h"
#include "platform/net/URLSession.h"
#include "support/Peers.h"

namespace {

using namespace pftest;
using pf::URLConnection;

// Records what a connection reports; `done` is set at the end.
class Recorder : public pf::URLConnectionDelegate {
public:
    // Counts as well as stores, so a test can tell one final response from several, for example
    // when redirects were followed on the way.
    void didReceiveResponse(URLConnection&, const pf::HTTPURLResponsePtr& r) override {
        std::lock_guard lock(mutex);
        response = r;
        ++responses;
    }
    void didReceiveData(URLConnection&, const pf::Data& d) override {
        std::lock_guard lock(mutex);
        body.append(d.begin(), d.end());
        // Signals the moment the body reaches the wanted size. Clearing waitBytes makes this
        // happen once: with waitBytes 100 and two pieces of 60 bytes, the second brings the body
        // to 120 and signals, and a third skips the branch. Without the reset, the next piece
        // would set the promise again and throw.
        if (waitBytes && body.size() >= waitBytes) {
            waitBytes = 0;
            bytes.set_value();
        }
    }
    // Success and failure both fulfil the same promise, so a waiting test wakes either way and
    // tells them apart by whether error is null. A promise takes one value, so a connection that
    // reported two endings would throw here.
    void didFinishLoading(URLConnection&) override { done.set_value(); }
    void didFailWithError(URLConnection&, const pf::ErrorPtr& e) override {
        // Stored before the promise is fulfilled, so the thread that wakes from the wait already
        // sees it.
        error = e;
        done.set_value();
    }
    // Returning null tells the connection not to store the response; returning the argument lets
    // it be stored unchanged. The count shows whether the question was put at all.
    pf::CachedURLResponsePtr willCacheResponse(URLConnection&, pf::CachedURLResponsePtr cached) override {
        ++cacheQuestions;
        return refuseCache ? nullptr : cached;
    }
    // Can be called once per recorder, because a promise gives out its future a single time. A
    // test that needs a timed wait takes the future from done itself and must not call this too.
    void wait() { done.get_future().wait(); }

    // Held while the response and data callbacks write, since they run on the queue and not on the
    // test's thread. After wait() returns, the promise's handover makes the earlier writes visible
    // without the lock.
    std::mutex mutex;
    pf::HTTPURLResponsePtr response;
    int responses = 0;
    int cacheQuestions = 0;
    bool refuseCache = false;
    std::string body;
    pf::ErrorPtr error;
    std::promise<void> done;
    // Zero means that no test is waiting for a body size. It has to be set before the connection
    // starts, or the data could arrive before anyone asked for the signal.
    std::size_t waitBytes = 0;
    std::promise<void> bytes;
};

// Creates, schedules and starts a connection whose callbacks run as tasks on the given queue. The
// caller keeps the returned pointer for as long as it wants to hold or cancel the load.
std::shared_ptr<URLConnection> start(const std::shared_ptr<pf::URLRequest>& request,
                                     const std::shared_ptr<Recorder>& recorder,
                                     const std::shared_ptr<pf::DispatchQueue>& queue) {
    auto connection = URLConnection::create(request, recorder, false);
    // The target is in place before start(), so the first callback already has a queue to go to.
    // The lambda captures the shared pointer, which keeps the queue alive as long as the lambda
    // exists.
    connection->scheduleWithTarget([queue](std::function<void()> task) { queue->async(std::move(task)); });
    connection->start();
    return connection;
}

// Loads a URL to its end and returns what was recorded, with a fresh queue and recorder for each
// call. It blocks the calling thread; the local connection pointer outlives the wait, so the load
// is not dropped halfway.
std::shared_ptr<Recorder> load(const std::string& url,
                               pf::URLRequestCachePolicy policy = pf::URLRequestCachePolicy::UseProtocolCachePolicy) {
    auto recorder = std::make_shared<Recorder>();
    auto queue = pf::DispatchQueue::create("test.connection");
    auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(url), policy, 15);
    auto connection = start(request, recorder, queue);
    recorder->wait();
    return recorder;
}

class URLConnectionTest : public ::testing::Test {
protected:
    // The shared cache outlives a single test, so an entry stored by an earlier one could
    // otherwise answer a load here in place of the server.
    void SetUp() override { pf::URLCache::sharedURLCache().removeAllCachedResponses(); }
};

TEST_F(URLConnectionTest, LoadsAFileWithItsLength) {
    Nginx nginx;
    // Comparing the whole patterned body, and not just its size, also catches pieces that were
    // lost, repeated or delivered out of order.
    std::string bytes = patternBytes(300000);
    writeFile(nginx.root() + "/big.bin", bytes);
    auto r = load(nginx.url("/big.bin"));
    ASSERT_EQ(r->error, nullptr);
    EXPECT_EQ(r->response->statusCode(), 200);
    EXPECT_EQ(r->response->expectedContentLength(), 300000);
    EXPECT_EQ(r->body, bytes);
}

TEST_F(URLConnectionTest, FollowsRedirectsAndReportsTheFinalURL) {
    Nginx nginx;
    for (const char* path : {"/r301", "/r302", "/r303", "/r307"}) {
        auto r = load(nginx.url(path));
        ASSERT_EQ(r->error, nullptr) << path;
        // One response for two exchanges: the redirect itself is followed without being reported,
        // and the delegate hears of the final answer alone.
        EXPECT_EQ(r->responses, 1) << path;
        EXPECT_EQ(r->response->statusCode(), 200) << path;
        EXPECT_EQ(r->response->URL()->absoluteString(), nginx.url("/target.txt")) << path;
        EXPECT_EQ(r->body, "the target\n") << path;
    }
}

TEST_F(URLConnectionTest, ARedirectLoopEndsWithTooManyRedirects) {
    // The location redirects to itself, so following it leads to yet another 302 and the load can
    // end only when the connection gives up counting.
    Nginx nginx("location = /loop { return 302 /loop; }");
    auto r = load(nginx.url("/loop"));
    ASSERT_NE(r->error, nullptr);
    EXPECT_EQ(r->error->domain(), pf::kURLErrorDomain);
    EXPECT_EQ(r->error->code(), pf::kURLErrorHTTPTooManyRedirects);
}

// An HTTP error status is a completed exchange. The delegate gets the response and a normal
// finish, so callers have to look at statusCode() and not just at the error.
TEST_F(URLConnectionTest, AnErrorStatusIsAResponseNotAFailure) {
    Nginx nginx;
    auto r = load(nginx.url("/missing.png"));
    ASSERT_EQ(r->error, nullptr);
    EXPECT_EQ(r->response->statusCode(), 404);
}

TEST_F(URLConnectionTest, ARefusedConnectionIsCannotConnect) {
    // The test depends on nothing listening on the chosen port, so that the system refuses the
    // connection at once and no time-out is involved.
    auto r = load("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/x");
    ASSERT_NE(r->error, nullptr);
    EXPECT_EQ(r->error->domain(), pf::kURLErrorDomain);
    EXPECT_EQ(r->error->code(), pf::kURLErrorCannotConnectToHost);
}

TEST_F(URLConnectionTest, AnUntrustedCertificateFailsWithServerCertificateUntrusted) {
    TempDir dir;
    SelfSignedCertificate certificate(dir);
    TLSServer server(certificate);
    auto r = load(server.url("/"));
    ASSERT_NE(r->error, nullptr);
    EXPECT_EQ(r->error->domain(), pf::kURLErrorDomain);
    EXPECT_EQ(r->error->code(), pf::kURLErrorServerCertificateUntrusted);
    // The TLS handshake fails before any HTTP is exchanged, so the delegate must not have seen a
    // response.
    EXPECT_EQ(r->responses, 0);
}

TEST_F(URLConnectionTest, AFreshResponseIsAnsweredFromTheCacheUnlessReloading) {
    Nginx nginx(
        "location /cached/ { add_header Cache-Control \"max-age=60\"; }\n"
        "location /nostore/ { add_header Cache-Control \"no-store\"; }");
    std::filesystem::create_directories(nginx.root() + "/cached");
    std::filesystem::create_directories(nginx.root() + "/nostore");
    writeFile(nginx.root() + "/cached/a.txt", "first");
    writeFile(nginx.root() + "/nostore/a.txt", "first");

    auto first = load(nginx.url("/cached/a.txt"));
    EXPECT_EQ(first->cacheQuestions, 1);
    // Changing the file on disk makes the body show who answered: "first" can only come from the
    // cache now, and "second" only from the server.
    writeFile(nginx.root() + "/cached/a.txt", "second");
    auto second = load(nginx.url("/cached/a.txt"));
    EXPECT_EQ(second->body, "first");
    EXPECT_EQ(second->cacheQuestions, 0);  // not asked when the cache answered
    // The entry is still within its 60 seconds, so this proves that the policy alone is enough to
    // go past it.
    auto reload = load(nginx.url("/cached/a.txt"), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(reload->body, "second");

    // Fills the cache if the connection wrongly stores a no-store answer; the next load would then
    // return "first" although the file has changed.
    load(nginx.url("/nostore/a.txt"));
    writeFile(nginx.root() + "/nostore/a.txt", "second");
    EXPECT_EQ(load(nginx.url("/nostore/a.txt"))->body, "second");
}

TEST_F(URLConnectionTest, AResponseRefusedByTheDelegateIsNotCached) {
    Nginx nginx("location /cached/ { add_header Cache-Control \"max-age=60\"; }");
    std::filesystem::create_directories(nginx.root() + "/cached");
    writeFile(nginx.root() + "/cached/a.txt", "first");
    auto recorder = std::make_shared<Recorder>();
    // Set before the load starts, because the question about caching comes while the load is
    // running. The response itself is cacheable for 60 seconds, so the delegate's refusal is the
    // one thing that keeps it out.
    recorder->refuseCache = true;
    auto queue = pf::DispatchQueue::create("test.connection");
    auto c = start(pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx.url("/cached/a.txt"))), recorder, queue);
    recorder->wait();
    writeFile(nginx.root() + "/cached/a.txt", "second");
    EXPECT_EQ(load(nginx.url("/cached/a.txt"))->body, "second");
}

TEST_F(URLConnectionTest, CachedEntriesExpireOnTheClock) {
    auto clock = std::make_shared<pf::ManualClock>();
    // Replaces the clock for the whole process, so the entry's age moves only by advance() and the
    // test needs no real waiting.
    pf::Clock::setCurrent(clock);
    // The capacity is 1000 bytes: the 3-byte body fits, and the 1001-byte one further down exceeds
    // it by a single byte.
    pf::URLCache cache(1000);
    auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString("http://127.0.0.1/a"));
    auto response = std::make_shared<pf::HTTPURLResponse>(
        request->URL(), 200, std::vector<std::pair<std::string, std::string>>{{"Cache-Control", "max-age=10"}});
    cache.storeCachedResponse(std::make_shared<pf::CachedURLResponse>(pf::CachedURLResponse{response, {1, 2, 3}}),
                              *request);
    // With max-age=10, the entry is still served at an age of 9.5 seconds. The next half second
    // brings it to exactly 10, which already counts as expired.
    clock->advance(9.5);
    EXPECT_NE(cache.cachedResponseForRequest(*request), nullptr);
    clock->advance(0.5);
    EXPECT_EQ(cache.cachedResponseForRequest(*request), nullptr);
    // Over capacity: nothing kept.
    cache.storeCachedResponse(std::make_shared<pf::CachedURLResponse>(pf::CachedURLResponse{response, pf::Data(1001)}),
                              *request);
    // Zero covers both entries: the oversized one was not taken in, and the expired one no longer
    // counts towards the usage.
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    pf::Clock::setCurrent(nullptr);
}

TEST_F(URLConnectionTest, AStalledBodyTimesOutAfterTheIdleInterval) {
    auto clock = std::make_shared<pf::ManualClock>();
    pf::Clock::setCurrent(clock);
    MisbehavingServer server;
    auto recorder = std::make_shared<Recorder>();
    // Must be set before the load starts, so that the arrival of the 100th byte cannot be missed.
    recorder->waitBytes = 100;
    auto bytes = recorder->bytes.get_future();
    auto queue = pf::DispatchQueue::create("test.connection");
    auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url("/stall-body/100")),
                                                  pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 15);
    auto c = start(request, recorder, queue);
    // Moving the clock before the bytes are in would measure the idle time from some earlier
    // point. After this wait, the body has made its last progress and the 15-second interval runs
    // from there.
    bytes.wait();
    clock->advance(14);
    auto done = recorder->done.get_future();
    // The 200 milliseconds are real time, given to a time-out that fires too early to show itself.
    // At 14 of 15 seconds idle, the load must still be running; the last second then ends it.
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    clock->advance(1);
    done.wait();
    ASSERT_NE(recorder->error, nullptr);
    EXPECT_EQ(recorder->error->code(), pf::kURLErrorTimedOut);
    ASSERT_NE(recorder->error->userInfo()[pf::kURLErrorKey].string(), nullptr);
    // The error carries the address of the request as a string, so a handler can tell which load
    // failed.
    EXPECT_EQ(*recorder->error->userInfo()[pf::kURLErrorKey].string(), server.url("/stall-body/100"));
    pf::Clock::setCurrent(nullptr);
}

TEST_F(URLConnectionTest, ARequestBodyStillGoingOutIsNotIdleButOneThePeerStopsReadingTimesOut) {
    // Far more than the loopback's buffers hold, read by the peer over some three
    // seconds: only the body's own progress keeps a 1 s idle time-out from ending it.
    MisbehavingServer server;
    auto queue = pf::DispatchQueue::create("test.connection");
    // This is 50331648 bytes. A smaller body could vanish into the socket buffers at once, and the
    // peer's reading speed would no longer matter.
    const std::string body = patternBytes(48 << 20);
    struct Case {
        std::string path;
        bool finishes;
    } cases[] = {{"/slow-read/16000000", true}, {"/stop-read/1000000", false}};
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        // No manual clock is installed here, so the one-second interval passes in real time while
        // the peer reads.
        auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url(c.path)),
                                                      pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 1);
        request->setHTTPMethod("POST");
        request->setHTTPBody(pf::Data(body.begin(), body.end()));
        auto connection = start(request, recorder, queue);
        recorder->wait();
        if (c.finishes) {
            // The message is built only when the expectation fails, and then error is not null, so
            // calling description() on it holds.
            EXPECT_EQ(recorder->error, nullptr) << c.path << ": " << recorder->error->description();
            // The peer answers with the MD5 of what it read, so a match proves that the whole body
            // went out intact and in order.
            EXPECT_EQ(recorder->body, pf::Hex::encode(pf::Digest::md5(body)));
        } else {
            ASSERT_NE(recorder->error, nullptr) << c.path;
            EXPECT_EQ(recorder->error->code(), pf::kURLErrorTimedOut);
        }
    }
}

// One load in a sequence run against a single server. Steps depend on those before them, because
// the expected numbers follow from the connections already opened; adding or moving a step shifts
// the later ones.
struct ReuseStep {
    const char* method;
    const char* path;
    const char* connection;  // the server's connection number, or "" for a failure
    bool reuses = true;
};

// Loads 1 and 2 do not reuse, so each opens its own connection. The third opens 3 and leaves it
// free for "/bytes/5000". A load without reuse then opens 4 although 3 is free, and "/close" still
// runs on 3 but ends it, so the next gets 5. After "/close-after" on 5, the following HEAD finds a
// dead connection and is repeated on 6; the same happens to a GET, which moves from 6 to 7. The
// last POST meets a dead 7 and fails.
TEST_F(URLConnectionTest, LoadsThatReuseConnectionsShareOneAndAStaleOneIsLoadedAgainOnANewOne) {
    MisbehavingServer server;
    auto queue = pf::DispatchQueue::create("test.connection");
    // "/close-after" answers, then the server closes the socket while it sits free.
    // Loads that do not ask to reuse connections end theirs.
    for (const ReuseStep& step :
         {ReuseStep{"GET", "/echo", "1", false}, ReuseStep{"GET", "/echo", "2", false}, ReuseStep{"GET", "/echo", "3"},
          ReuseStep{"GET", "/bytes/5000", "3"}, ReuseStep{"GET", "/echo", "4", false}, ReuseStep{"GET", "/close", "3"},
          ReuseStep{"GET", "/echo", "5"}, ReuseStep{"HEAD", "/close-after", "5"}, ReuseStep{"HEAD", "/echo", "6"},
          ReuseStep{"GET", "/close-after", "6"}, ReuseStep{"GET", "/echo", "7"}, ReuseStep{"GET", "/close-after", "7"},
          ReuseStep{"POST", "/echo", ""}}) {
        auto recorder = std::make_shared<Recorder>();
        auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url(step.path)),
                                                      pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 15);
        request->setHTTPMethod(step.method);
        if (std::string(step.method) == "POST") request->setHTTPBody({'a', 'b'});
        auto c = URLConnection::create(request, recorder, false);
        c->scheduleWithTarget([queue](std::function<void()> task) { queue->async(std::move(task)); });
        // The steps do not go through start() because this choice has to be made between creating
        // the connection and starting it.
        c->setReusesConnections(step.reuses);
        c->start();
        recorder->wait();
        if (*step.connection == 0) {
            // A request that may have changed something is not sent twice.
            ASSERT_NE(recorder->error, nullptr) << step.method << " " << step.path;
            EXPECT_EQ(recorder->error->code(), pf::kURLErrorNetworkConnectionLost);
            EXPECT_EQ(recorder->responses, 0);
            continue;
        }
        ASSERT_EQ(recorder->error, nullptr) << step.method << " " << step.path;
        // The server names the connection it answered on in this header, which makes reuse visible
        // from the client's side.
        EXPECT_EQ(recorder->response->valueForHTTPHeaderField("X-Connection").value_or(""), step.connection)
            << step.method << " " << step.path;
    }
}

TEST_F(URLConnectionTest, CancelSilencesTheDelegate) {
    MisbehavingServer server;
    auto recorder = std::make_shared<Recorder>();
    auto queue = pf::DispatchQueue::create("test.connection");
    auto c = start(pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url("/stall-head"))), recorder, queue);
    c->cancel();
    // Waits behind whatever was already on the queue, so a callback posted before the cancel has
    // run by the time the recorder is checked.
    queue->sync([] {});
    // A timeout is the wanted result: neither finish nor failure is reported after cancel(), so
    // code that cancels must not wait for a closing callback.
    EXPECT_EQ(recorder->done.get_future().wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(recorder->responses, 0);
}

TEST(URLSession, DataTaskCompletesOnTheSessionQueue) {
    Nginx nginx;
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    std::promise<std::tuple<std::string, long, bool>> result;
    auto task = session->dataTaskWithRequest(
        pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx.url("/target.txt"))),
        [&](const pf::Data& data, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            // A failed load gives status 0 instead of reading a missing response, so the test
            // fails on a comparison and does not crash.
            result.set_value({std::string(data.begin(), data.end()), response && !error ? response->statusCode() : 0,
                              session->delegateQueue()->isCurrent()});
        });
    // A new task does nothing until resume() is called.
    EXPECT_EQ(task->state(), pf::URLSessionDataTask::State::Suspended);
    task->resume();
    task.reset();  // a running task keeps itself
    auto [body, status, onQueue] = result.get_future().get();
    EXPECT_EQ(body, "the target\n");
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(onQueue);
}

TEST(URLSession, ADataTaskOfASessionWithTheMainQueueCompletesOnMainAndTakesItsSessionAlong) {
    Nginx nginx;
    std::weak_ptr<pf::URLSession> made;
    std::optional<std::string> body;
    bool onMain = false;
    {
        auto session = pf::URLSession::sessionWithConfiguration(
            pf::URLSessionConfiguration::defaultSessionConfiguration(), {}, pf::OperationQueue::mainQueue());
        // A weak pointer watches the session without prolonging its life, so expired() tells
        // whether something else still holds it.
        made = session;
        session
            ->dataTaskWithRequest(pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx.url("/target.txt"))),
                                  [&](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr&) {
                                      body = std::string(data.begin(), data.end());
                                      onMain = pf::RunLoop::isMainThread();
                                  })
            ->resume();
    }
    // Completion needs the main run loop, which has not been pumped yet, so the task cannot have
    // finished and must still be holding the session.
    EXPECT_FALSE(made.expired()) << "a running task keeps its session";
    // The main thread has to pump its loop here. Blocking on a future would stop the very thread
    // that is to run the completion.
    ASSERT_TRUE(pf::test::runUntil([&] { return body.has_value(); }, 20));
    EXPECT_EQ(*body, "the target\n");
    EXPECT_TRUE(onMain);
    // Pumped again because the session may be let go only after the completion handler has
    // returned.
    EXPECT_TRUE(pf::test::runUntil([&] { return made.expired(); }, 20)) << "the session goes with its one task";
}

TEST(URLSession, TheSharedSessionIsOneAndCompletesOnItsOwnQueue) {
    Nginx nginx;
    auto shared = pf::URLSession::sharedSession();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared, pf::URLSession::sharedSession());
    std::promise<bool> onQueue;
    shared
        ->dataTaskWithRequest(
            pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx.url("/target.txt"))),
            [&](const pf::Data&, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr&) {
                // Checks both sides: completion is on the session's own queue, and that queue is
                // not served by the main thread.
                onQueue.set_value(shared->delegateQueue()->isCurrent() && !pf::RunLoop::isMainThread());
            })
        ->resume();
    EXPECT_TRUE(onQueue.get_future().get());
}

TEST(URLSession, AHeadTaskAnswersTheStatusAndHeadersWithoutABody) {
    Nginx nginx;
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    // Blocks until the task has completed, which keeps the promise captured by reference alive for
    // as long as the handler can use it.
    auto head = [&](const std::string& path) {
        std::promise<std::tuple<std::size_t, long, long long>> result;
        auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx.url(path)));
        request->setHTTPMethod("HEAD");
        session
            ->dataTaskWithRequest(
                request,
                [&](const pf::Data& data, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                    // The stand-by length of -2 for a missing response cannot be mistaken for the
                    // expected 11.
                    result.set_value({data.size(), response && !error ? response->statusCode() : 0,
                                      response ? response->expectedContentLength() : -2});
                })
            ->resume();
        return result.get_future().get();
    };
    auto [bytes, status, length] = head("/target.txt");
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(status, 200);
    // "the target" and its newline make 11 bytes. The length comes from the headers, while the
    // body stays empty.
    EXPECT_EQ(length, 11) << "the length of the body a GET would get";
    EXPECT_EQ(std::get<1>(head("/missing.txt")), 404);
}

TEST(URLSession, CancelCompletesOnceWithCancelled) {
    MisbehavingServer server;
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    std::promise<long> result;
    auto task =
        session->dataTaskWithRequest(pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url("/stall-head"))),
                                     [&](const pf::Data&, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& e) {
                                         // A second completion would set the promise twice and
                                         // throw, so this also guards the "once" in the test's
                                         // name.
                                         result.set_value(e ? e->code() : 0);
                                     });
    task->resume();
    task->cancel();
    EXPECT_EQ(result.get_future().get(), pf::kURLErrorCancelled);
    task->cancel();
    // Lets a completion wrongly queued by the second cancel() run before the test ends.
    session->delegateQueue()->sync([] {});
    EXPECT_EQ(task->state(), pf::URLSessionDataTask::State::Completed);
}

}  // namespace
