#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "tests/app/http/EngineTestSupport.h"
#include "tests/app/http/ProgressTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

void settleMain() {
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.002);
}

class RQEProgress : public ::testing::Test {
protected:
    MisbehavingServer server_;
    std::shared_ptr<ProgressRecorder> queue_ = std::make_shared<ProgressRecorder>();
    std::shared_ptr<ProgressRecorder> download_ = std::make_shared<ProgressRecorder>();
    std::shared_ptr<ProgressRecorder> secondDownload_ = std::make_shared<ProgressRecorder>();

    void run(const std::shared_ptr<RQEHTTPRequest>& request) {
        request->setQueue(queue_);
        request->setDownloadProgressDelegate(download_);
        request->setSecondDownloadProgressDelegate(secondDownload_);
        auto delegate = runToEnd(request);
        settleMain();
        EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 1u) << request->description();
    }
};

TEST_F(RQEProgress, AnAccurateDownloadSumsToItsSizeAndEndsAtOne) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/bytes/1000")));
    run(request);
    EXPECT_EQ(queue_->sum(kRQEDidReceiveBytesSelector), 1000);
    EXPECT_EQ(queue_->sum(kRQEIncrementDownloadSizeBySelector), 1000);
    EXPECT_EQ(download_->sum(kRQEDidReceiveBytesSelector), 1000);
    ASSERT_FALSE(download_->fractions().empty());
    EXPECT_EQ(download_->fractions().front(), 0.0);  // the reset at start
    EXPECT_EQ(download_->fractions().back(), 1.0);
    // The second download receiver gets fractions only.
    EXPECT_EQ(secondDownload_->fractions().back(), 1.0);
    EXPECT_EQ(secondDownload_->events().size(), secondDownload_->fractions().size());
}

TEST_F(RQEProgress, SimpleProgressCountsTheRequestAsOneUnit) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/bytes/1000")));
    request->setShowAccurateProgress(false);
    run(request);
    EXPECT_TRUE(queue_->values(kRQEIncrementDownloadSizeBySelector).empty());
    EXPECT_EQ(queue_->values(kRQEDidReceiveBytesSelector), std::vector<double>{1});
    EXPECT_EQ(download_->fractions().back(), 1.0);
    EXPECT_TRUE(request->updatedProgress());
}

TEST_F(RQEProgress, AResumedDownloadCountsTheSavedPartToo) {
    TempDir dir;
    writeFile(dir.file("partial"), patternBytes(400));
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/range/1000")));
    request->setAllowResumeForFileDownloads(true);
    request->setDownloadDestinationPath(dir.file("done"));
    request->setTemporaryFileDownloadPath(dir.file("partial"));
    run(request);
    EXPECT_EQ(request->partialDownloadSize(), 400u);
    EXPECT_EQ(queue_->sum(kRQEIncrementDownloadSizeBySelector), 1000);
    EXPECT_EQ(queue_->sum(kRQEDidReceiveBytesSelector), 1000);
    ASSERT_FALSE(download_->fractions().empty());
    EXPECT_GE(download_->fractions().front(), 0.4);  // no reset to 0 with a saved part
    EXPECT_EQ(download_->fractions().back(), 1.0);
    EXPECT_TRUE(readFile(dir.file("done")) == patternBytes(1000));
}

TEST_F(RQEProgress, AResponseWithoutSizeSwitchesToSimpleProgress) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/until-close/500")));
    run(request);
    EXPECT_FALSE(request->showAccurateProgress());
    EXPECT_EQ(queue_->values(kRQEIncrementDownloadSizeBySelector), std::vector<double>{1});
    EXPECT_EQ(queue_->values(kRQEDidReceiveBytesSelector), std::vector<double>{1});
    EXPECT_EQ(download_->fractions().back(), 1.0);
}

TEST_F(RQEProgress, AnEmptyBodyEndsAtOneNeverNaN) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/bytes/0")));
    run(request);
    ASSERT_FALSE(download_->fractions().empty());
    for (double f : download_->fractions()) EXPECT_FALSE(std::isnan(f));
    EXPECT_EQ(download_->fractions().back(), 1.0);
}

TEST_F(RQEProgress, AnUploadReportsItsBodyToTheQueueAndBothUploadReceivers) {
    auto upload = std::make_shared<ProgressRecorder>();
    auto second = std::make_shared<ProgressRecorder>();
    std::vector<long long> blockAmounts;
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/echo")));
    request->appendPostData(pf::Data(1000, 'u'));
    request->setUploadProgressDelegate(upload);
    request->setSecondUploadProgressDelegate(second);
    request->setBytesSentBlock([&](long long amount, unsigned long long total) {
        blockAmounts.push_back(amount);
        EXPECT_EQ(total, 1000u);
    });
    run(request);
    for (const auto& r : {queue_, upload, second}) {
        EXPECT_EQ(r->sum(kRQEDidSendBytesSelector), 1000);
        EXPECT_EQ(r->sum(kRQEIncrementUploadSizeBySelector), 1000);
    }
    EXPECT_EQ(upload->fractions().front(), 0.0);
    EXPECT_EQ(upload->fractions().back(), 1.0);
    EXPECT_EQ(second->fractions().back(), 1.0);
    EXPECT_EQ(blockAmounts, std::vector<long long>{1000});
}

TEST_F(RQEProgress, ClearingTheReceiversStopsTheReportsStillToCome) {
    auto request = RQEHTTPRequest::requestWithURL(url(server_.url("/stall-body/1000")));
    request->setDownloadProgressDelegate(download_);
    request->setUploadProgressDelegate(queue_);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return request->totalBytesRead() == 1000; }));
    request->clearDelegatesAndCancel();
    EXPECT_FALSE(request->downloadProgressDelegate());
    EXPECT_FALSE(request->uploadProgressDelegate());
    auto seen = download_->events().size();
    ASSERT_TRUE(runMainUntil([&] { return request->isFinished(); }));
    settleMain();
    EXPECT_EQ(download_->events().size(), seen);
}

// A delivery reads its receiver again on the main thread.
TEST(RQEProgressDelivery, AReceiverClearedBeforeTheDeliveryRunsGetsNothing) {
    for (bool clear : {false, true}) {
        std::mutex m;
        std::shared_ptr<RQEProgressDelegate> field = std::make_shared<ProgressRecorder>();
        auto recorder = std::static_pointer_cast<ProgressRecorder>(field);
        RQEHTTPRequest::ReceiverField read = [&]() {
            std::lock_guard lock(m);
            return field;
        };
        std::thread([&] { RQEHTTPRequest::updateProgressIndicator(read, 1, 4); }).join();
        if (clear) {
            std::lock_guard lock(m);
            field.reset();
        }
        settleMain();
        EXPECT_EQ(recorder->fractions(), clear ? std::vector<double>{} : std::vector<double>{0.25}) << clear;
    }
}

// Time-outs on the manual clock; the sink stalls the first upload for real.
TEST(RQEProgressRetry, ARetriedUploadTakesBackWhatItReportedAndEndsWhole) {
    pf::test::ManualClockScope clock;
    UploadSink sink;
    auto queue = std::make_shared<ProgressRecorder>();
    auto upload = std::make_shared<ProgressRecorder>();
    auto second = std::make_shared<ProgressRecorder>();
    auto request = RQEHTTPRequest::requestWithURL(url(sink.url("/stall-once")));
    request->appendPostData(pf::Data(32768, 'r'));
    request->setNumberOfTimesToRetryOnTimeout(1);
    request->setQueue(queue);
    request->setUploadProgressDelegate(upload);
    request->setSecondUploadProgressDelegate(second);
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return delegate->count(kRQERequestStartedSelector) == 1; }));
    // The status checks see the whole body go out.
    while (queue->sum(kRQEDidSendBytesSelector) < 32768) {
        clock.advance(0.25);
        settleMain();
    }
    clock.advance(16);  // past the time-out (half as long again: the first buffer never passed)
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    settleMain();
    EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 1u);
    EXPECT_EQ(request->retryCount(), 1);

    auto sent = queue->values(kRQEDidSendBytesSelector);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], 32768);
    EXPECT_EQ(sent[1], -32768);
    EXPECT_EQ(sent[2], 32768);
    EXPECT_EQ(queue->sum(kRQEIncrementUploadSizeBySelector), 32768);  // announced once in the end
    // Right after the take-back the upload receivers show 0.
    auto events = upload->events();
    auto back =
        std::find(events.begin(), events.end(), std::make_pair(std::string(kRQEDidSendBytesSelector), -32768.0));
    ASSERT_NE(back, events.end());
    EXPECT_EQ(*(back + 1), std::make_pair(std::string(kRQESetProgressSelector), 0.0));
    EXPECT_EQ(upload->fractions().back(), 1.0);
    // The second upload receiver is not told of the take-back, but shows 0 then the end.
    EXPECT_EQ(second->values(kRQEDidSendBytesSelector), (std::vector<double>{32768, 32768}));
    EXPECT_EQ(second->fractions().back(), 1.0);
    EXPECT_EQ(echoed(*request)["md5"].stringValue(), "47a1f85f3e724e1fc7f0ba47f83f4319");  // the whole body, once
}

}  // namespace
