// No connection of the media tests leaves the machine: the transport's
// guard, installed for the whole program, fails the running test at any
// address outside loopback and refuses the connection.

#include <gtest/gtest.h>

#include <string>

#include "platform/net/ConnectionGuard.h"

namespace {

class MediaLoopbackGuard : public ::testing::Environment {
public:
    void SetUp() override {
        pf::setConnectionGuard([](const std::string& host, const std::string& address, std::uint16_t port) {
            if (address.rfind("127.", 0) == 0) return true;
            ADD_FAILURE() << "connection outside loopback: " << host << " (" << address << ":" << port << ")";
            return false;
        });
    }
    void TearDown() override { pf::setConnectionGuard(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const mediaGuardInstalled =
    ::testing::AddGlobalTestEnvironment(new MediaLoopbackGuard);

}  // namespace
