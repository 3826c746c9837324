#include <gtest/gtest.h>

#include <algorithm>

#include "app/http/RQENetworkQueue.h"
#include "platform/foundation/BlockOperation.h"
#include "tests/app/http/EngineTestSupport.h"
#include "tests/app/http/ProgressTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

class RQENetworkQueueBatch : public ::testing::Test {
protected:
    UploadSink sink_;
    std::shared_ptr<RQENetworkQueue> queue_ = RQENetworkQueue::queue();
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>("owner");

    void SetUp() override {
        for (const char* s : {"batchStarted:", "batchFinished:", "batchFailed:", "allDone:"}) delegate_->answer(s);
        queue_->setDelegate(delegate_);
        queue_->requestDidStartSelector = "batchStarted:";
        queue_->requestDidFinishSelector = "batchFinished:";
        queue_->requestDidFailSelector = "batchFailed:";
        queue_->queueDidFinishSelector = "allDone:";
    }

    std::vector<std::string> serverLog() {
        auto request = RQEHTTPRequest::requestWithURL(url(sink_.url("/requests")));
        runToEnd(request);
        std::vector<std::string> out;
        auto reply = echoed(*request);
        if (auto list = reply["requests"].array()) {
            for (const auto& v : *list) out.push_back(v.stringValue());
        }
        return out;
    }
};

TEST_F(RQENetworkQueueBatch, AccurateProgressMeasuresEachGETWithAHEADRequestFirst) {
    auto download = std::make_shared<ProgressRecorder>();
    queue_->setShowAccurateProgress(true);
    queue_->setDownloadProgressDelegate(download);
    std::vector<std::shared_ptr<RQEHTTPRequest>> requests;
    for (int size : {100, 200, 300}) {
        requests.push_back(RQEHTTPRequest::requestWithURL(url(sink_.url("/bytes/" + std::to_string(size)))));
        queue_->addOperation(requests.back());
    }
    auto waiting = queue_->operations();
    ASSERT_EQ(waiting.size(), 6u);
    int heads = 0;
    for (const auto& op : waiting) {
        auto r = std::dynamic_pointer_cast<RQEHTTPRequest>(op);
        if (r->requestMethod() != "HEAD") continue;
        ++heads;
        EXPECT_EQ(r->queuePriority(), 10);
        EXPECT_TRUE(r->mainRequest());
    }
    EXPECT_EQ(heads, 3);
    EXPECT_EQ(queue_->requestsCount(), 3);

    queue_->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate_->count("allDone:") == 1; }));
    rqe::detail::runMainLoopOnce(0.01);
    EXPECT_EQ(delegate_->count("batchFinished:"), 3u);
    EXPECT_EQ(delegate_->count("batchStarted:"), 3u);  // HEAD requests report no start of their own
    EXPECT_EQ(queue_->requestsCount(), 0);
    EXPECT_EQ(queue_->totalBytesToDownload(), 600u);
    EXPECT_EQ(queue_->bytesDownloadedSoFar(), 600u);
    EXPECT_EQ(download->fractions().front(), 0.0);
    EXPECT_EQ(download->fractions().back(), 1.0);

    auto log = serverLog();
    for (int size : {100, 200, 300}) {
        std::string path = "/bytes/" + std::to_string(size);
        auto head = std::find(log.begin(), log.end(), "HEAD " + path);
        auto get = std::find(log.begin(), log.end(), "GET " + path);
        ASSERT_NE(head, log.end()) << path;
        ASSERT_NE(get, log.end()) << path;
        EXPECT_LT(head, get) << path;
    }
}

TEST_F(RQENetworkQueueBatch, SimpleProgressCountsEachRequestAsOneUnit) {
    for (int i = 0; i < 3; ++i) queue_->addOperation(RQEHTTPRequest::requestWithURL(url(sink_.url("/bytes/10"))));
    EXPECT_EQ(queue_->operationCount(), 3u);  // no HEAD requests
    EXPECT_EQ(queue_->totalBytesToDownload(), 3u);
    EXPECT_EQ(queue_->totalBytesToUpload(), 3u);
    queue_->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate_->count("allDone:") == 1; }));
    rqe::detail::runMainLoopOnce(0.01);
    EXPECT_EQ(queue_->bytesDownloadedSoFar(), 3u);
}

TEST_F(RQENetworkQueueBatch, TheFirstFailureCancelsTheRestOfTheBatch) {
    auto refused = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
    auto stalled1 = RQEHTTPRequest::requestWithURL(url(sink_.url("/stall")));
    auto stalled2 = RQEHTTPRequest::requestWithURL(url(sink_.url("/stall")));
    for (const auto& r : {stalled1, stalled2, refused}) queue_->addOperation(r);
    queue_->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate_->count("allDone:") == 1; }));
    rqe::detail::runMainLoopOnce(0.01);
    EXPECT_EQ(delegate_->count("batchFailed:"), 3u);
    EXPECT_EQ(delegate_->count("allDone:"), 1u);
    EXPECT_EQ(refused->error()->code(), RQEErrorCodeConnectionFailure);
    EXPECT_EQ(stalled1->error()->code(), RQEErrorCodeCancelled);
    EXPECT_EQ(stalled2->error()->code(), RQEErrorCodeCancelled);
}

TEST_F(RQENetworkQueueBatch, AFailedHEADRequestIsItsGETRequestsFailure) {
    queue_->setShowAccurateProgress(true);
    auto refused = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
    queue_->addOperation(refused);
    queue_->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate_->count("allDone:") == 1; }));
    ASSERT_TRUE(runMainUntil([&] { return queue_->operationCount() == 0; }));
    rqe::detail::runMainLoopOnce(0.01);
    EXPECT_EQ(delegate_->count("batchFailed:"), 1u);
    EXPECT_EQ(delegate_->count("batchStarted:"), 0u);
    EXPECT_EQ(refused->error()->code(), RQEErrorCodeConnectionFailure);
    EXPECT_EQ(queue_->requestsCount(), 0);
}

TEST_F(RQENetworkQueueBatch, WithoutCancelOnFailureTheOthersRunOn) {
    queue_->setShouldCancelAllRequestsOnFailure(false);
    auto refused = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
    auto fine = RQEHTTPRequest::requestWithURL(url(sink_.url("/bytes/10")));
    queue_->addOperation(refused);
    queue_->addOperation(fine);
    queue_->go();
    ASSERT_TRUE(runMainUntil([&] { return delegate_->count("allDone:") == 1; }));
    EXPECT_EQ(delegate_->count("batchFailed:"), 1u);
    EXPECT_EQ(delegate_->count("batchFinished:"), 1u);
}

TEST(RQENetworkQueue, CancellingEverythingSetsTheSumsToNothing) {
    auto queue = RQENetworkQueue::queue();
    auto request = RQEHTTPRequest::requestWithURL(url("http://127.0.0.1:9/"));
    queue->addOperation(request);
    queue->perform(kRQEDidReceiveBytesSelector, request, 1LL);
    queue->perform(kRQEIncrementUploadSizeBySelector, request, 10LL);
    queue->perform(kRQEDidSendBytesSelector, request, 4LL);
    EXPECT_EQ(queue->bytesDownloadedSoFar(), 1u);
    EXPECT_EQ(queue->totalBytesToUpload(), 11u);
    queue->perform(kRQEDidSendBytesSelector, request, -4LL);  // taken back
    EXPECT_EQ(queue->bytesUploadedSoFar(), 0u);
    queue->cancelAllOperations();
    EXPECT_EQ(queue->bytesUploadedSoFar() + queue->totalBytesToUpload() + queue->bytesDownloadedSoFar() +
                  queue->totalBytesToDownload(),
              0u);
    queue->go();  // the cancelled request finishes and leaves
    EXPECT_TRUE(runMainUntil([&] { return queue->operationCount() == 0; }));
}

TEST(RQENetworkQueue, ResetKeepsOnlyTheRedirectSelector) {
    auto queue = RQENetworkQueue::queue();
    auto owner = std::make_shared<RecordingDelegate>();
    owner->answer("moved:");
    queue->setDelegate(owner);
    queue->requestDidStartSelector = "a:";
    queue->requestDidFinishSelector = "b:";
    queue->requestWillRedirectSelector = "moved:";
    EXPECT_TRUE(queue->respondsToSelector(kRQERequestWillRedirectToURLSelector));
    queue->go();
    queue->reset();
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_FALSE(queue->delegate());
    EXPECT_TRUE(queue->requestDidStartSelector.empty());
    EXPECT_TRUE(queue->requestDidFinishSelector.empty());
    EXPECT_EQ(queue->requestWillRedirectSelector, "moved:");
    // Nobody decides a redirect now: requests do not ask.
    EXPECT_FALSE(queue->respondsToSelector(kRQERequestWillRedirectToURLSelector));
}

TEST(RQENetworkQueue, ACopyIsSuspendedAndFourWide) {
    auto queue = RQENetworkQueue::queue();
    queue->go();
    queue->setMaxConcurrentOperationCount(1);
    queue->setShowAccurateProgress(true);
    queue->setShouldCancelAllRequestsOnFailure(false);
    queue->queueDidFinishSelector = "done:";
    queue->setUserInfo(pf::Dictionary{{"k", 1}});
    auto copy = queue->copy();
    EXPECT_TRUE(copy->isSuspended());
    EXPECT_EQ(copy->maxConcurrentOperationCount(), 4);
    EXPECT_TRUE(copy->showAccurateProgress());
    EXPECT_FALSE(copy->shouldCancelAllRequestsOnFailure());
    EXPECT_EQ(copy->queueDidFinishSelector, "done:");
    EXPECT_EQ(copy->userInfo()["k"].integerValue(), 1);
}

TEST(RQENetworkQueue, OnlyRequestsMayBeAdded) {
    auto queue = RQENetworkQueue::queue();
    try {
        queue->addOperation(pf::BlockOperation::blockOperationWithBlock([] {}));
        FAIL() << "no exception";
    } catch (const RQEInvalidRequestException& e) {
        EXPECT_EQ(e.name(), "AttemptToAddInvalidRequest");
        EXPECT_STREQ(e.what(), "Attempted to add an object that was not an RQEHTTPRequest to an RQENetworkQueue");
    }
    EXPECT_EQ(queue->requestsCount(), 0);
    EXPECT_EQ(queue->operationCount(), 0u);
}

}  // namespace
