// No request of this program leaves the machine: a connection guard, installed
// for the whole program, fails the test that tries to connect anywhere outside
// 127.0.0.0/8, and the transport refuses the connection.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ConnectionGuard.h"
#include "platform/system/NetworkInterfaces.h"
#include "support/StatusTestSupport.h"

namespace {

/// Blocked attempts a test announced; any other is a failure of the running test.
std::atomic<int> expectedBlocks{0};
std::atomic<int> blocked{0};

bool isLoopbackIPv4(const std::string& address) {
    const std::optional<pf::SocketAddress> a = pf::SocketAddress::fromText(address);
    return a && a->family == pf::AddressFamily::IPv4 && a->bytes.size() == 4 && a->bytes[0] == 127;
}

class LoopbackGuard : public ::testing::Environment {
public:
    void SetUp() override {
        pf::setConnectionGuard([](const std::string& host, const std::string& address, std::uint16_t port) {
            if (isLoopbackIPv4(address)) return true;
            ++blocked;
            if (expectedBlocks.fetch_sub(1) <= 0) {
                ADD_FAILURE() << "connection outside 127.0.0.0/8: " << host << " (" << address << ":" << port << ")";
            }
            return false;
        });
    }
    void TearDown() override { pf::setConnectionGuard(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LoopbackGuard);

class LoopbackGuardTest : public wstest::StatusTest {};

TEST_F(LoopbackGuardTest, ARequestToAnotherAddressIsStoppedBeforeItConnects) {
    expectedBlocks = 1;
    blocked = 0;
    status->address = "192.0.2.1";  // a documentation address, never routed
    VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
    auto ping = made<VLPingAPI>();
    ping->startPingRequest();
    ASSERT_TRUE(pf::test::runUntil([&] { return !delegate->calls.empty(); }, 10));
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(delegate->only().result[kVLPingAPIResultKey].stringValue(), kAPI_PING_FAILED);
    EXPECT_EQ(status->registrationResets, 1);
    expectedBlocks = 0;
}

}  // namespace
