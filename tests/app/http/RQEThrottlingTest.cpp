#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEInputStream.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/NetworkReachability.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

void settleThrottlingMain() {
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.002);
}

// The figures are process-wide: every test starts from a quiet second on a
// clock of its own (later than anything the real clock recorded) and leaves
// throttling off.
pf::Date laterThanEverBefore() {
    static int tests = 0;
    return pf::Date::now().dateByAddingTimeInterval(86400.0 * 365 + 1000.0 * ++tests);
}

class RQEThrottling : public ::testing::Test {
protected:
    pf::test::ManualClockScope clock_{laterThanEverBefore()};

    void SetUp() override {
        RQEHTTPRequest::measureBandwidthUsage();
        clock_.advance(1.5);
        RQEHTTPRequest::measureBandwidthUsage();  // a second without traffic
        start_ = pf::Date::now();
    }
    void TearDown() override {
        RQEHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
        RQEHTTPRequest::setMaxBandwidthPerSecond(0);
        pf::NetworkReachability::setModel(nullptr);
    }
    double sinceStart(const std::optional<pf::Date>& d) const { return d ? d->timeIntervalSinceDate(start_) : -1; }
    pf::Date start_;
};

TEST_F(RQEThrottling, WithoutALimitNothingIsThrottledButBytesAreCounted) {
    EXPECT_FALSE(RQEHTTPRequest::isBandwidthThrottled());
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(262144), 262144u);
    auto body = std::make_shared<RQEInputStream>(pf::InputStream::inputStreamWithData(pf::Data(50000, 'x')),
                                                 std::weak_ptr<RQEHTTPRequest>());
    body->open();
    std::uint8_t buffer[32768];
    EXPECT_EQ(body->read(buffer, sizeof buffer), 32768);
    EXPECT_EQ(RQEHTTPRequest::bandwidthUsedInLastSecond(), 32768u);
}

TEST_F(RQEThrottling, OverspendingSleepsUntilTheEndOfTheSecondPlusTheOverspentShare) {
    RQEHTTPRequest::setMaxBandwidthPerSecond(1000);
    EXPECT_TRUE(RQEHTTPRequest::isBandwidthThrottled());
    RQEHTTPRequest::incrementBandwidthUsedInLastSecond(1500);
    RQEHTTPRequest::measureBandwidthUsage();
    // The second measured ends 1 s after the quiet one was recorded.
    EXPECT_DOUBLE_EQ(sinceStart(RQEHTTPRequest::throttleWakeUpTime()), 1.5);
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(16384), 1u);
}

TEST_F(RQEThrottling, ReadsTakeAQuarterOfTheAllowance) {
    RQEHTTPRequest::setMaxBandwidthPerSecond(4000);
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(16384), 1000u);
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(500), 500u);
    auto body = std::make_shared<RQEInputStream>(pf::InputStream::inputStreamWithData(pf::Data(50000, 'x')),
                                                 std::weak_ptr<RQEHTTPRequest>());
    body->open();
    std::uint8_t buffer[32768];
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1000);
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1000);
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1000);
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1000);
    // The allowance is spent: a read is one byte, never nothing.
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1);
    EXPECT_EQ(RQEHTTPRequest::maxUploadReadLength(), 0u);
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(16384), 1u);
    clock_.advance(1.5);
    RQEHTTPRequest::measureBandwidthUsage();
    EXPECT_EQ(body->read(buffer, sizeof buffer), 1000);  // a new second
}

TEST_F(RQEThrottling, AQuietSecondEmptiesTheHistoryOfTotals) {
    auto second = [&](unsigned long long bytes) {
        RQEHTTPRequest::incrementBandwidthUsedInLastSecond(bytes);
        clock_.advance(1.05);
        RQEHTTPRequest::measureBandwidthUsage();
        return RQEHTTPRequest::averageBandwidthUsedPerSecond();
    };
    EXPECT_EQ(second(300), 300u);
    EXPECT_EQ(second(500), 400u);
    EXPECT_EQ(second(0), 0u);
    EXPECT_EQ(second(700), 700u);
    for (int i = 0; i < 8; ++i) second(600);
    EXPECT_EQ(second(1200), 700u);  // no more than six seconds are kept: (5 * 600 + 1200) / 6
}

/// Flags a test sets for every target.
class FakeReachability : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        std::lock_guard lock(mutex_);
        return flags_;
    }
    void set(std::uint32_t flags) {
        {
            std::lock_guard lock(mutex_);
            flags_ = flags;
        }
        pf::NetworkReachability::flagsMayHaveChanged();
    }

private:
    std::mutex mutex_;
    std::uint32_t flags_ = pf::kNetworkReachabilityFlagsReachable;
};

TEST_F(RQEThrottling, WWANOnlyThrottlingFollowsReachability) {
    auto model = std::make_shared<FakeReachability>();
    pf::NetworkReachability::setModel(model);
    RQEHTTPRequest::setShouldThrottleBandwidthForWWAN(true);
    EXPECT_EQ(RQEHTTPRequest::maxBandwidthPerSecond(), 14800u);
    EXPECT_FALSE(RQEHTTPRequest::isBandwidthThrottled());  // on Wi-Fi
    model->set(pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsWWAN);
    ASSERT_TRUE(runMainUntil([] { return RQEHTTPRequest::isBandwidthThrottled(); }));
    EXPECT_EQ(RQEHTTPRequest::throttledReadSize(16384), 3700u);
    model->set(pf::kNetworkReachabilityFlagsReachable);
    ASSERT_TRUE(runMainUntil([] { return !RQEHTTPRequest::isBandwidthThrottled(); }));
    RQEHTTPRequest::setShouldThrottleBandwidthForWWAN(false);
    EXPECT_EQ(RQEHTTPRequest::maxBandwidthPerSecond(), 0u);
}

// A real download under a limit of 1000 bytes per second: its stream sleeps
// once the second's allowance is spent and wakes on the manual clock.
TEST_F(RQEThrottling, ADownloadSleepsAndWakesOnTheClock) {
    MisbehavingServer server;
    RQEHTTPRequest::setMaxBandwidthPerSecond(1000);
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/bytes/2500")));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return request->isSleepingForThrottle(); }));
    EXPECT_LE(request->totalBytesRead(), 1100u);
    EXPECT_GE(request->totalBytesRead(), 900u);
    auto bytesBefore = request->totalBytesRead();
    clock_.advance(0.5);
    settleThrottlingMain();
    EXPECT_TRUE(request->isSleepingForThrottle());
    EXPECT_EQ(request->totalBytesRead(), bytesBefore);
    double waited = 0;
    while (!delegate->ended() && waited < 10) {
        clock_.advance(0.25);
        waited += 0.25;
        settleThrottlingMain();
    }
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 1u);
    EXPECT_EQ(request->responseData()->size(), 2500u);
    // 2500 bytes at 1000 a second: the third second's share is needed.
    EXPECT_GE(pf::Date::now().timeIntervalSinceDate(start_), 2.0);
    EXPECT_LE(pf::Date::now().timeIntervalSinceDate(start_), 4.0);
}

}  // namespace

namespace {

TEST_F(RQEThrottling, AThrottledUploadWaitsForItsAllowanceOnTheClock) {
    MisbehavingServer server;
    RQEHTTPRequest::setMaxBandwidthPerSecond(1000);
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    request->appendPostData(pf::Data(2500, 'x'));
    auto delegate = std::make_shared<RecordingDelegate>();
    request->setDelegate(delegate);
    request->startAsynchronous();
    // A quarter of the limit a read, until the second's allowance is spent.
    ASSERT_TRUE(runMainUntil([&] { return RQEHTTPRequest::bandwidthUsedInLastSecond() >= 1000; }));
    settleThrottlingMain();
    // Then nothing more goes while the clock stands, not a byte a pass.
    EXPECT_EQ(RQEHTTPRequest::bandwidthUsedInLastSecond(), 1000u);
    EXPECT_FALSE(delegate->ended());
    double waited = 0;
    while (!delegate->ended() && waited < 10) {
        clock_.advance(0.25);
        waited += 0.25;
        settleThrottlingMain();
    }
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(request->error(), nullptr) << request->error()->description();
    auto json = echoed(*request);
    EXPECT_EQ(json["body"].stringValue(), std::string(2500, 'x'));
    // 2500 bytes at 1000 a second take into the third second; the echo of
    // them (some 2700 bytes) is throttled as well.
    EXPECT_GE(pf::Date::now().timeIntervalSinceDate(start_), 2.0);
    EXPECT_LE(pf::Date::now().timeIntervalSinceDate(start_), 7.0);
}

}  // namespace

namespace {

// A body with a file read in place goes at the allowance's pace like any
// other; a file cut while the upload sleeps fails the request with the
// file's error when the upload wakes, and no short body passes as whole.
TEST_F(RQEThrottling, AThrottledUploadReadsItsFileInPlaceAndFailsWhenTheFileIsCut) {
    for (bool cut : {false, true}) {
        MisbehavingServer server;
        TempDir dir;
        std::string part(2000, '\0');
        for (std::size_t i = 0; i < part.size(); ++i) part[i] = static_cast<char>('a' + i % 23);
        writeFile(dir.file("part"), part);
        RQEHTTPRequest::setMaxBandwidthPerSecond(1000);
        auto request = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
        request->setShouldStreamPostDataFromDisk(true);
        request->appendPostData(pf::Data{'h', 'e', 'a', 'd'});
        request->appendPostDataFromFile(dir.file("part"));
        auto delegate = std::make_shared<RecordingDelegate>();
        request->setDelegate(delegate);
        request->startAsynchronous();
        ASSERT_TRUE(runMainUntil([&] { return RQEHTTPRequest::bandwidthUsedInLastSecond() >= 1000; }));
        settleThrottlingMain();
        ASSERT_FALSE(delegate->ended());
        if (cut) std::filesystem::resize_file(dir.file("part"), 100);
        double waited = 0;
        while (!delegate->ended() && waited < 10) {
            clock_.advance(0.25);
            waited += 0.25;
            settleThrottlingMain();
        }
        ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); })) << cut;
        if (!cut) {
            ASSERT_EQ(request->error(), nullptr) << request->error()->description();
            EXPECT_EQ(echoed(*request)["body"].stringValue(), "head" + part);
        } else {
            EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->code(), RQEErrorCodeFileManagement);
            EXPECT_NE(request->error()->localizedDescription().find("has 100 bytes, fewer than the 2000"),
                      std::string::npos)
                << request->error()->localizedDescription();
        }
        RQEHTTPRequest::setMaxBandwidthPerSecond(0);
        clock_.advance(1.5);
        RQEHTTPRequest::measureBandwidthUsage();
    }
}

}  // namespace
