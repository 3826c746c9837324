#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/SimDevice.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;
namespace fs = std::filesystem;

// Time-outs run on the manual clock; the peers stall for real, so only the
// engine's notion of time moves.
class RQEHTTPRequestTimeOut : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_;
    MisbehavingServer server_;

    // Lets the main thread handle what has arrived.
    void settle() {
        for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.002);
    }

    // Records the activity indicator's changes while it lives.
    struct IndicatorChanges {
        std::vector<bool> changes;
        IndicatorChanges() {
            RQEHTTPRequest::setNetworkActivityIndicatorHandler([this](bool visible) { changes.push_back(visible); });
        }
        ~IndicatorChanges() { RQEHTTPRequest::setNetworkActivityIndicatorHandler(nullptr); }
        long hides() const { return std::count(changes.begin(), changes.end(), false); }
    };

    // The indicator still shows `stillShown` seconds on, and is gone `thenGone` seconds after that.
    void expectIndicatorGoesBetween(double stillShown, double thenGone) {
        clock_.advance(stillShown);
        settle();
        EXPECT_TRUE(RQEHTTPRequest::networkActivityIndicatorVisible());
        clock_.advance(thenGone);
        EXPECT_TRUE(runMainUntil([&] { return !RQEHTTPRequest::networkActivityIndicatorVisible(); }));
    }

    std::shared_ptr<RecordingDelegate> start(const std::shared_ptr<RQEHTTPRequest>& request) {
        auto delegate = std::make_shared<RecordingDelegate>();
        request->setDelegate(delegate);
        request->startAsynchronous();
        EXPECT_TRUE(runMainUntil([&] { return delegate->count(kRQERequestStartedSelector) > 0; }));
        return delegate;
    }
};

TEST_F(RQEHTTPRequestTimeOut, NoActivityForLongerThanTheTimeOutFailsWithCodeTwo) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    EXPECT_EQ(request->timeOutSeconds(), 10);
    auto delegate = start(request);
    clock_.advance(10);
    settle();
    EXPECT_FALSE(delegate->ended());
    clock_.advance(0.5);
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeTimedOut);
    EXPECT_EQ(request->error()->localizedDescription(), "The request timed out");
}

// The deadline exists before the request goes out: once the peer holds it,
// moving the clock past the time-out ends it, however late the engine's
// thread got round to anything else.
TEST_F(RQEHTTPRequestTimeOut, ARequestThePeerHoldsIsAlreadyTimed) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    device.holdUnanswered("getSSID.psp");
    auto request = RQEHTTPRequest::requestWithURL(url(device.baseURL() + "/getSSID.psp"));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    clock_.advance(request->timeOutSeconds() + 0.5);
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeTimedOut);
    device.reset();
}

// A status timer left idle under another clock (each test's manual clock
// starts at 0) may be due far off on this one; a new request does not wait for it.
TEST_F(RQEHTTPRequestTimeOut, AStatusTimerLeftUnderAnotherClockDoesNotHoldBackATimeOut) {
    {
        pf::test::ManualClockScope earlier;
        earlier.advance(1000);
        runToEnd(RQEHTTPRequest::requestWithURL(url(server_.url("/echo"))));
    }
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    auto delegate = start(request);
    clock_.advance(10.5);
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeTimedOut);
}

TEST_F(RQEHTTPRequestTimeOut, ABodyWhoseFirstBufferHasNotGoneWaitsHalfAsLongAgain) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    request->appendPostData(pf::Data(1000, 'b'));
    auto delegate = start(request);
    // The status check sees the body go out: that is the last activity.
    while (request->totalBytesSent() < 1000) {
        clock_.advance(0.25);
        rqe::detail::runMainLoopOnce(0.002);
    }
    clock_.advance(14.5);
    settle();
    EXPECT_FALSE(delegate->ended());
    clock_.advance(1);
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeTimedOut);
}

TEST_F(RQEHTTPRequestTimeOut, RetriesResumeWithRangeThenFail) {
    TempDir dir;
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/range-stall/100000/1000")));
    request->setNumberOfTimesToRetryOnTimeout(2);
    request->setAllowResumeForFileDownloads(true);
    request->setDownloadDestinationPath(dir.file("done"));
    request->setTemporaryFileDownloadPath(dir.file("partial"));
    auto delegate = start(request);
    auto bytesSaved = [&](std::uintmax_t n) {
        return runMainUntil([&] { return fs::exists(dir.file("partial")) && fs::file_size(dir.file("partial")) == n; });
    };
    for (std::uintmax_t saved : {1000u, 2000u, 3000u}) {
        ASSERT_TRUE(bytesSaved(saved)) << saved;
        clock_.advance(10.5);
        if (saved < 3000) {
            ASSERT_TRUE(runMainUntil([&] { return delegate->count(kRQERequestStartedSelector) == saved / 1000 + 1; }));
        }
    }
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(request->error()->code(), RQEErrorCodeTimedOut);
    EXPECT_EQ(request->retryCount(), 2);
    EXPECT_EQ(delegate->count(kRQERequestStartedSelector), 3u);
    EXPECT_TRUE(readFile(dir.file("partial")) == patternBytes(3000));  // kept for a later resume

    auto stats = RQEHTTPRequest::requestWithURL(url(server_.url("/stats")));
    runToEnd(stats);
    auto ranges = echoed(*stats)["ranges"];
    ASSERT_EQ(ranges.array()->size(), 3u);
    EXPECT_EQ(ranges[0].stringValue(), "");
    EXPECT_EQ(ranges[1].stringValue(), "bytes=1000-");
    EXPECT_EQ(ranges[2].stringValue(), "bytes=2000-");
}

TEST_F(RQEHTTPRequestTimeOut, ActivityKeepsARequestAlive) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-body/20000")));
    auto delegate = start(request);
    ASSERT_TRUE(runMainUntil([&] { return request->totalBytesRead() == 20000; }));
    clock_.advance(9);
    settle();
    EXPECT_FALSE(delegate->ended());
    request->setTimeOutSeconds(0);  // no time-out at all
    clock_.advance(100);
    settle();
    EXPECT_FALSE(delegate->ended());
    request->clearDelegatesAndCancel();
}

TEST_F(RQEHTTPRequestTimeOut, TheIndicatorStaysOnBetweenRequestsInQuickSuccession) {
    IndicatorChanges indicator;
    auto first = RQEHTTPRequest::requestWithURL(url(server_.url("/echo")));
    runToEnd(first);
    EXPECT_TRUE(RQEHTTPRequest::networkActivityIndicatorVisible());
    auto second = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    start(second);
    clock_.advance(0.6);
    settle();
    EXPECT_TRUE(RQEHTTPRequest::networkActivityIndicatorVisible());
    EXPECT_EQ(indicator.hides(), 0);
    EXPECT_TRUE(RQEHTTPRequest::isNetworkInUse());
    second->cancel();
    ASSERT_TRUE(runMainUntil([&] { return second->isFinished(); }));
    settle();
    expectIndicatorGoesBetween(0.4, 0.2);
    EXPECT_FALSE(RQEHTTPRequest::isNetworkInUse());
}

TEST_F(RQEHTTPRequestTimeOut, ARunOfQuickRequestsHidesTheIndicatorOnceHalfASecondAfterTheLast) {
    IndicatorChanges indicator;
    for (int i = 0; i < 5; ++i) runToEnd(RQEHTTPRequest::requestWithURL(url(server_.url("/echo"))));
    settle();
    expectIndicatorGoesBetween(0.4, 0.2);
    clock_.advance(1);
    settle();
    EXPECT_EQ(indicator.hides(), 1);
}

TEST_F(RQEHTTPRequestTimeOut, ALookThatFindsARequestRunningMovesOnToHalfASecondAfterTheLastStop) {
    IndicatorChanges indicator;
    runToEnd(RQEHTTPRequest::requestWithURL(url(server_.url("/echo"))));  // stops at 0
    auto stopsAt03 = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    start(stopsAt03);
    clock_.advance(0.3);
    stopsAt03->cancel();
    ASSERT_TRUE(runMainUntil([&] { return stopsAt03->isFinished(); }));
    auto runsPast05 = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-head")));
    start(runsPast05);
    clock_.advance(0.3);  // 0.6: the look finds it running
    settle();
    EXPECT_TRUE(RQEHTTPRequest::networkActivityIndicatorVisible());
    runsPast05->cancel();  // stops at 0.6
    ASSERT_TRUE(runMainUntil([&] { return runsPast05->isFinished(); }));
    settle();
    expectIndicatorGoesBetween(0.15, 0.1);  // the look waits for 0.8
    clock_.advance(1);
    settle();
    EXPECT_EQ(indicator.hides(), 1);
}

}  // namespace
