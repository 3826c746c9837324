// No connection of this program leaves the machine or the test's own network
// namespaces: a guard, installed for the whole program, fails the running test
// at any other address, and the transport refuses the connection.

#include <gtest/gtest.h>

#include <string>

#include "platform/net/ConnectionGuard.h"
#include "platform/system/NetworkInterfaces.h"
#include "support/NetworkNamespaces.h"

namespace {

bool allowed(const std::string& address) {
    const std::optional<pf::SocketAddress> a = pf::SocketAddress::fromText(address);
    if (a && a->family == pf::AddressFamily::IPv4 && a->bytes.size() == 4 && a->bytes[0] == 127) return true;
    // The phone and device namespaces a discovery test makes, and multicast DNS between them.
    return address == pftest::NamespacePair::kPhoneAddress || address == pftest::NamespacePair::kDeviceAddress ||
           address == "224.0.0.251";
}

class LoopbackGuard : public ::testing::Environment {
public:
    void SetUp() override {
        pf::setConnectionGuard([](const std::string& host, const std::string& address, std::uint16_t port) {
            if (allowed(address)) return true;
            ADD_FAILURE() << "connection outside the test's networks: " << host << " (" << address << ":" << port
                          << ")";
            return false;
        });
    }
    void TearDown() override { pf::setConnectionGuard(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new LoopbackGuard);

}  // namespace
