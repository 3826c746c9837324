#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

TEST(RQEHTTPRequestQueues, FlagsPickTheQueueInOrderAndCopiesGoToTheSharedQueue) {
    struct Case {
        bool upload, firmwareUpload, fileOperation, firmwareDownload;
        std::shared_ptr<pf::OperationQueue> expected;
    };
    const std::vector<Case> cases = {
        {false, false, false, false, RQEHTTPRequest::sharedQueue()},
        {true, false, true, false, RQEHTTPRequest::sharedUploadQueue()},
        {false, true, true, true, RQEHTTPRequest::sharedFirmwareUploadQueue()},
        {false, false, true, true, RQEHTTPRequest::sharedFileOperationQueue()},
        {false, false, false, true, RQEHTTPRequest::sharedFirmwareDownloadQueue()},
    };
    for (const auto& c : cases) {
        auto r = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:9/"));
        r->setIsUploadRequest(c.upload);
        r->setIsFirmwareUploadRequest(c.firmwareUpload);
        r->setIsFileOperationRequest(c.fileOperation);
        r->setIsFirmwareDownloadRequest(c.firmwareDownload);
        EXPECT_EQ(r->queueForKind(), c.expected);
        EXPECT_EQ(r->copy()->queueForKind(), RQEHTTPRequest::sharedQueue());
    }
    EXPECT_EQ(RQEHTTPRequest::sharedQueue()->maxConcurrentOperationCount(), 4);
    for (auto q : {RQEHTTPRequest::sharedUploadQueue(), RQEHTTPRequest::sharedFirmwareUploadQueue(),
                   RQEHTTPRequest::sharedFileOperationQueue(), RQEHTTPRequest::sharedFirmwareDownloadQueue()}) {
        EXPECT_EQ(q->maxConcurrentOperationCount(), 1);
    }
}

// The shared queue takes its width when it is made, once per process: the
// test runs in a process of its own.
TEST(RQEHTTPRequestQueues, SharedQueueRunsTwoWhenTheAppTalksToARemoteDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int asked = 0;
            RQEHTTPRequest::setRemoteNASQuery([&] {
                ++asked;
                return true;
            });
            EXPECT_EQ(RQEHTTPRequest::sharedQueue()->maxConcurrentOperationCount(), 2);
            (void)RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:9/"));
            EXPECT_EQ(asked, 1);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RQEHTTPRequest, FinishesWithCallbacksOnTheMainThreadInOrder) {
    Nginx nginx;
    writeFile(nginx.root() + "/hello.txt", "hello");
    auto request = RQEHTTPRequest::requestWithURL(url(nginx.url("/hello.txt")));
    std::vector<std::string> order;
    auto delegate = std::make_shared<RecordingDelegate>();
    auto queue = std::make_shared<RecordingDelegate>("queue");
    request->setDelegate(delegate);
    request->setQueue(queue);
    request->setStartedBlock([&] { order.push_back("started block"); });
    request->setHeadersReceivedBlock([&](const pf::Dictionary&) { order.push_back("headers block"); });
    request->setCompletionBlock([&] { order.push_back("completion block"); });
    // The blocks run between the delegate and the queue.
    delegate->setHandler(kRQERequestFinishedSelector, [&](auto&, auto&) { order.push_back("delegate finished"); });
    queue->setHandler(kRQERequestFinishedSelector, [&](auto&, auto&) { order.push_back("queue finished"); });
    request->startAsynchronous();
    ASSERT_TRUE(
        runMainUntil([&] { return request->isFinished() && !order.empty() && order.back() == "queue finished"; }));
    EXPECT_EQ(order, (std::vector<std::string>{"started block", "headers block", "delegate finished",
                                               "completion block", "queue finished"}));
    EXPECT_EQ(delegate->events().front(), "delegate requestStarted:");
    EXPECT_FALSE(delegate->offMain());
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseString(), "hello");
    EXPECT_EQ(request->error(), nullptr);
}

TEST(RQEHTTPRequest, MissingURLFailsWithCodeFive) {
    auto request = RQEHTTPRequest::requestWithURL(nullptr);
    auto delegate = runToEnd(request);
    ASSERT_NE(request->error(), nullptr);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeBadRequest);
    EXPECT_EQ(request->error()->localizedDescription(), "Unable to create request (bad url?)");
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
    EXPECT_EQ(delegate->count(kRQERequestStartedSelector), 0u);
}

TEST(RQEHTTPRequest, QueuedCancelReportsOnceAndNeverConnects) {
    MisbehavingServer server;
    RQEHTTPRequest::sharedQueue()->setSuspended(true);
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    request->cancel();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeCancelled);
    EXPECT_EQ(request->error()->localizedDescription(), "The request was cancelled");
    EXPECT_TRUE(request->isCancelled());
    RQEHTTPRequest::sharedQueue()->setSuspended(false);
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    request->cancel();  // an ended request: nothing more
    auto stats = RQEHTTPRequest::requestWithURL(url(server.url("/stats")));
    runToEnd(stats);
    EXPECT_EQ(echoed(*stats)["connections"].integerValue(), 1);  // only the one asking
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
    EXPECT_EQ(delegate->count(kRQERequestStartedSelector), 0u);
}

// A request started on the main thread may be prepared and sent there, but
// what it tells still comes on later turns of the main loop, in order: never
// from inside the call that started it.
TEST(RQEHTTPRequest, NothingIsToldInsideTheCallThatStartsTheRequest) {
    MisbehavingServer server;
    struct Case {
        std::string name;
        pf::URLPtr target;
        std::string badHeader;
        std::vector<std::string> told;
        long code;  // of the failure; 0 for none
    };
    const std::vector<Case> cases = {
        {"a plain GET",
         url(server.url("/echo")),
         "",
         {"delegate requestStarted:", "delegate request:didReceiveResponseHeaders:", "delegate requestFinished:"},
         0},
        {"a refused header",
         url(server.url("/echo")),
         "a\r\nX-Injected: 1",
         {"delegate requestFailed:"},
         RQEErrorCodeBuildingRequest},
        {"no URL", nullptr, "", {"delegate requestFailed:"}, RQEErrorCodeBadRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = RQEHTTPRequest::requestWithURL(c.target);
        if (!c.badHeader.empty()) request->addRequestHeader("X-Test", c.badHeader);
        auto delegate = std::make_shared<RecordingDelegate>();
        request->setDelegate(delegate);
        bool blockRan = false;
        request->setStartedBlock([&] { blockRan = true; });
        request->setCompletionBlock([&] { blockRan = true; });
        request->setFailedBlock([&] { blockRan = true; });
        request->startAsynchronous();
        EXPECT_TRUE(delegate->events().empty());
        EXPECT_FALSE(blockRan);
        ASSERT_TRUE(runMainUntil([&] { return delegate->ended() && request->isFinished(); }));
        EXPECT_EQ(delegate->events(), c.told);
        EXPECT_FALSE(delegate->offMain());
        EXPECT_TRUE(blockRan);
        if (c.code != 0) {
            ASSERT_NE(request->error(), nullptr);
            EXPECT_EQ(request->error()->code(), c.code);
        } else {
            EXPECT_EQ(request->error(), nullptr);
            EXPECT_EQ(request->responseStatusCode(), 200);
        }
    }
}

// A cancel the network thread has not run yet when the queue starts the
// request still comes first: the request never reaches the wire.
TEST(RQEHTTPRequest, ACancelNotYetRunWhenTheQueueStartsTheRequestKeepsItOffTheWire) {
    MisbehavingServer server;
    std::vector<std::shared_ptr<RQEHTTPRequest>> requests;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    RQEHTTPRequest::sharedQueue()->setSuspended(true);
    for (int i = 0; i < 8; ++i) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
        auto delegate = std::make_shared<RecordingDelegate>();
        request->setDelegate(delegate);
        request->startAsynchronous();
        request->cancel();
        requests.push_back(request);
        delegates.push_back(delegate);
    }
    RQEHTTPRequest::sharedQueue()->setSuspended(false);
    ASSERT_TRUE(runMainUntil([&] {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            if (!requests[i]->isFinished() || !delegates[i]->ended()) return false;
        }
        return true;
    }));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_NE(requests[i]->error(), nullptr);
        EXPECT_EQ(requests[i]->error()->code(), RQEErrorCodeCancelled);
        EXPECT_EQ(delegates[i]->events(), (std::vector<std::string>{"delegate requestFailed:"}));
    }
    auto stats = RQEHTTPRequest::requestWithURL(url(server.url("/stats")));
    runToEnd(stats);
    EXPECT_EQ(echoed(*stats)["connections"].integerValue(), 1);  // only the one asking
}

TEST(RQEHTTPRequest, AfterClearDelegatesAndCancelNoReceiverHearsAnything) {
    MisbehavingServer server;
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/stall-head")));
    auto delegate = std::make_shared<RecordingDelegate>();
    auto queue = std::make_shared<RecordingDelegate>("queue");
    std::atomic<int> failedBlock{0};
    request->setDelegate(delegate);
    request->setQueue(queue);
    request->setFailedBlock([&] { ++failedBlock; });
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return request->readStream() != nullptr; }));
    request->clearDelegatesAndCancel();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeCancelled);
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 0u);
    EXPECT_EQ(queue->count(kRQERequestFailedSelector), 0u);
    EXPECT_EQ(failedBlock.load(), 0);
}

TEST(RQEHTTPRequest, OnlyTheFirstFailureIsReported) {
    MisbehavingServer server;
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/stall-head")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return request->readStream() != nullptr; }));
    auto first = pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeConnectionFailure, "first");
    request->failWithError(first);
    request->failWithError(RQEHTTPRequest::requestTimedOutError());
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    for (int i = 0; i < 10; ++i) rqe::detail::runMainLoopOnce(0.005);
    EXPECT_EQ(request->error(), first);
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
}

TEST(RQEHTTPRequest, SynchronousRequestOnMainDeliversBeforeReturnWhileDefaultModeWorkWaits) {
    Nginx nginx;
    writeFile(nginx.root() + "/sync.txt", "sync");
    std::atomic<bool> otherWorkRan{false};
    // Work for the main thread's default mode, queued from another thread.
    std::thread([&] { rqe::detail::performOnMain([&] { otherWorkRan = true; }); }).join();
    auto request = RQEHTTPRequest::requestWithURL(url(nginx.url("/sync.txt")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startSynchronous();
    EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 1u);
    EXPECT_EQ(request->responseString(), "sync");
    EXPECT_FALSE(otherWorkRan.load());
    EXPECT_TRUE(runMainUntil([&] { return otherWorkRan.load(); }));
}

// The main thread's callbacks take the request's lock: handed over while
// another thread holds it, they would wait for it there.
TEST(RQEHTTPRequestThreads, HandOversToTheMainThreadWaitUntilTheThreadHoldsNoRequestLock) {
    while (pf::RunLoop::main().runReadyWork()) {
    }
    rqe::detail::RequestLock first, second;
    std::vector<int> ran;
    std::mutex step;
    std::condition_variable stepped;
    int stage = 0;
    auto waitFor = [&](int s) {
        std::unique_lock lock(step);
        stepped.wait(lock, [&] { return stage >= s; });
    };
    auto advance = [&](int s) {
        std::lock_guard lock(step);
        stage = s;
        stepped.notify_all();
    };
    std::thread other([&] {
        first.lock();
        first.lock();  // recursive
        rqe::detail::performOnMain([&] { ran.push_back(1); });
        second.lock();
        rqe::detail::performOnMain([&] { ran.push_back(2); });
        second.unlock();
        first.unlock();
        rqe::detail::performOnMain([&] { ran.push_back(3); });
        rqe::detail::performOnMainAfter(0, [&] { ran.push_back(6); });
        advance(1);
        waitFor(2);
        first.unlock();  // the last one it held
        advance(3);
    });
    waitFor(1);
    // Nothing has reached the main loop while a request lock is held.
    EXPECT_FALSE(pf::RunLoop::main().runReadyWork());
    EXPECT_TRUE(ran.empty());
    advance(2);
    waitFor(3);
    other.join();
    ASSERT_TRUE(runMainUntil([&] { return ran.size() == 4; }));
    // The delayed call is a timer, which a pass fires before its queued blocks.
    EXPECT_EQ(ran, (std::vector<int>{6, 1, 2, 3}));
    ran.clear();
    // A thread holding none hands over at once; the main thread runs its own at once.
    std::thread([&] { rqe::detail::performOnMain([&] { ran.push_back(4); }); }).join();
    EXPECT_TRUE(pf::RunLoop::main().runReadyWork());
    first.lock();
    rqe::detail::performOnMain([&] { ran.push_back(5); });
    EXPECT_EQ(ran.back(), 5);
    first.unlock();
}

// A request loop's task hands over to the main thread once it has ended and
// let go of what it held: a main loop pass meanwhile finds nothing, the
// hand-overs come in their order, and what the last one holds dies on the
// main thread.
TEST(RQEHTTPRequestThreads, HandOversFromARequestLoopTaskGoOnceTheTaskHasLetGoOfWhatItHeld) {
    while (pf::RunLoop::main().runReadyWork()) {
    }
    std::mutex step;
    std::condition_variable stepped;
    int stage = 0;
    auto waitFor = [&](int s) {
        std::unique_lock lock(step);
        return stepped.wait_for(lock, std::chrono::seconds(20), [&] { return stage >= s; });
    };
    auto advance = [&](int s) {
        std::lock_guard lock(step);
        stage = s;
        stepped.notify_all();
    };
    std::atomic<std::thread::id> diedOn{};
    std::atomic<bool> taskEnded{false};
    std::vector<int> ran;
    {
        std::shared_ptr<int> token(new int(0), [&diedOn](int* p) {
            delete p;
            diedOn = std::this_thread::get_id();
        });
        rqe::detail::RequestLoop::network()->perform([&, token] {
            rqe::detail::performOnMain([&] { ran.push_back(taskEnded ? 1 : -1); });
            rqe::detail::performOnMain([&, token] { ran.push_back(taskEnded ? 2 : -2); });
            advance(1);
            (void)waitFor(2);  // the main thread has looked at its loop
            taskEnded = true;
        });
    }
    ASSERT_TRUE(waitFor(1));
    EXPECT_FALSE(pf::RunLoop::main().runReadyWork());
    advance(2);
    ASSERT_TRUE(runMainUntil([&] { return diedOn.load() != std::thread::id{}; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(diedOn.load(), std::this_thread::get_id());
}

TEST(RQEHTTPRequest, HeaderFieldsWithLineBreaksAreRefused) {
    MisbehavingServer server;
    for (auto [name, value] :
         {std::pair<std::string, std::string>{"X-Test", "a\r\nX-Injected: 1"}, {"X-Test\nX-Injected", "1"}}) {
        auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
        request->addRequestHeader(name, value);
        runToEnd(request);
        ASSERT_NE(request->error(), nullptr);
        EXPECT_EQ(request->error()->code(), RQEErrorCodeBuildingRequest);
    }
    auto stats = RQEHTTPRequest::requestWithURL(url(server.url("/stats")));
    runToEnd(stats);
    EXPECT_EQ(echoed(*stats)["connections"].integerValue(), 1);
}

TEST(RQEHTTPRequest, CopyKeepsTheConfigurationButNotTheReceiversOrState) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto queue = std::make_shared<RecordingDelegate>("queue");
    auto request = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:9/a"));
    request->setDelegate(delegate);
    request->setQueue(queue);
    request->setRequestMethod("PUT");
    request->addRequestHeader("X-A", "1");
    request->setTag(1011);
    request->setTimeOutSeconds(30);
    request->setIsFileOperationRequest(true);
    request->setDidFinishSelector("done:");
    auto copy = request->copy();
    EXPECT_EQ(copy->url()->absoluteString(), "http://127.0.0.1:9/a");
    EXPECT_EQ(copy->delegate(), delegate);
    EXPECT_EQ(copy->queue(), nullptr);
    EXPECT_EQ(copy->requestMethod(), "PUT");
    EXPECT_EQ((*copy->requestHeaders())["X-A"].stringValue(), "1");
    EXPECT_EQ(copy->tag(), 1011);
    EXPECT_EQ(copy->timeOutSeconds(), 30);
    EXPECT_FALSE(copy->isFileOperationRequest());
    EXPECT_EQ(copy->didFinishSelector(), "done:");
    EXPECT_EQ(copy->didReceiveResponseHeadersSelector(), kRQERequestDidReceiveResponseHeadersSelector);
}

}  // namespace

// The status checks of a loop share one repeating timer: checks come and go
// without a timer each, a removed one is never called again, and a check
// added after all were gone (the timer let go) is called again.
TEST(RQEHTTPRequestThreads, StatusChecksOfALoopShareOneTimer) {
    pf::test::ManualClockScope clock;
    const std::string mode = "RQEStatusCheckTestMode";
    auto loop = rqe::detail::RequestLoop::current(mode);
    auto& runLoop = pf::RunLoop::current();
    int first = 0, second = 0;
    auto a = loop->addStatusCheck([&] { ++first; });
    auto tick = [&] {
        pf::test::advance(0.25);
        while (runLoop.runMode(mode, pf::Date::distantPast()) == pf::RunLoop::RunResult::HandledSource) {
        }
    };
    tick();
    EXPECT_EQ(first, 1);
    auto b = loop->addStatusCheck([&] { ++second; });
    tick();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    a->invalidate();
    tick();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    b.reset();  // dropping the handle removes the check too
    tick();
    EXPECT_EQ(second, 2);
    auto c = loop->addStatusCheck([&] { ++first; });
    tick();
    EXPECT_EQ(first, 3);
}

// A request lets its check go from whatever thread drops it, while the
// network loop may be firing a round that is calling that very check.
TEST(RQEHTTPRequestThreads, AStatusCheckDroppedWhileItsRoundRunsIsNotTornOutOfTheRound) {
    pf::test::ManualClockScope clock;
    auto loop = rqe::detail::RequestLoop::network();
    // A check that stays keeps the rounds going while the others come and go.
    std::atomic<int> kept{0};
    auto anchor = loop->addStatusCheck([&kept] { kept.fetch_add(1, std::memory_order_relaxed); });
    std::atomic<bool> done{false};
    std::thread dropper([&] {
        for (int i = 0; i < 2000; ++i) {
            auto handle = loop->addStatusCheck([] {});
            std::this_thread::yield();
            handle.reset();
        }
        done = true;
    });
    while (!done) pf::test::advance(0.25);
    dropper.join();
    const int before = kept.load();
    pf::test::advance(0.25);
    EXPECT_GT(kept.load(), before);  // the loop's rounds outlived it all
    anchor.reset();
}
