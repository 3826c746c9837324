// The blocking service-status probe of an address, against the simulated
// device: the answers that count as reachable, the 5 s bound against a
// device that never answers (on the manual clock), and no credentials on a
// plain-HTTP address.

#include <gtest/gtest.h>

#include <atomic>

#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/ConnectionTestSupport.h"
#include "support/SimDevice.h"

namespace {

class ReachabilityProbeTest : public conntest::ConnectionTest {
protected:
    /// Runs the probe on a worker, as it blocks its thread, and waits for it.
    std::optional<bool> probe(const std::string& baseURL, double bound = 30) {
        auto done = std::make_shared<std::atomic<int>>(-1);
        pf::DispatchQueue::global().async(
            [done, baseURL] { *done = VLPelloranConnectionManager::isZRVDeviceReachableAtAddress(baseURL) ? 1 : 0; });
        if (!pf::test::runUntil([&] { return *done >= 0; }, bound)) return std::nullopt;
        return *done == 1;
    }
    pftest::SimDevice device;
};

TEST_F(ReachabilityProbeTest, RepliesThatCountAsReachable) {
    ASSERT_TRUE(device.running());
    const struct {
        const char* name;
        std::function<void()> script;
        bool reachable;
    } cases[] = {
        {"normal reply", [] {}, true},
        {"lower-case ok", [&] { device.replyWithStat("serviceStatus.psp", std::string("ok")); }, true},
        {"refused", [&] { device.refuse("serviceStatus.psp", 3); }, false},
        {"no stat", [&] { device.replyWithStat("serviceStatus.psp", std::nullopt); }, false},
        {"not JSON", [&] { device.answerNonJSON("serviceStatus.psp"); }, false},
        {"connection closed", [&] { device.closeConnection("serviceStatus.psp"); }, false},
    };
    for (const auto& c : cases) {
        device.reset();
        c.script();
        // Real replies: wait for them in real time (the clock does not matter to a quick answer).
        auto done = std::make_shared<std::atomic<int>>(-1);
        const std::string url = device.baseURL() + "/";
        pf::DispatchQueue::global().async(
            [done, url] { *done = VLPelloranConnectionManager::isZRVDeviceReachableAtAddress(url) ? 1 : 0; });
        ASSERT_TRUE(wstest::runMainUntil([&] { return *done >= 0; }, 30)) << c.name;
        EXPECT_EQ(*done == 1, c.reachable) << c.name;
    }
    // The hosted service's credentials never go over plain HTTP, not even to its own host name.
    const auto headers = device.requests().back().headers;
    for (const auto& [name, value] : headers) EXPECT_NE(name, "Authorization");
}

TEST_F(ReachabilityProbeTest, ADeviceThatNeverAnswersGivesNoAfterFiveSeconds) {
    ASSERT_TRUE(device.running());
    device.setSilent(true);
    const double start = clock->clock().now();
    const std::optional<bool> answer = probe(device.baseURL() + "/", 60);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    const double waited = clock->clock().now() - start;
    EXPECT_GE(waited, VLPelloranConnectionManager::kProbeWaitSeconds);
    EXPECT_LT(waited, 10);  // not the request's own 60 s time-out
    device.setSilent(false);
}

}  // namespace
