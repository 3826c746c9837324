// No connection of the picker's tests leaves the machine: a guard, installed
// for the whole program, fails the running test at any address outside
// loopback and the transport refuses the connection. (The picker's own
// processes are started by the tests; their connections are their fixtures'.)

#include <gtest/gtest.h>

#include <string>

#include "platform/net/ConnectionGuard.h"

namespace {

class PickerLoopbackGuard : public ::testing::Environment {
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

[[maybe_unused]] ::testing::Environment* const pickerGuardInstalled =
    ::testing::AddGlobalTestEnvironment(new PickerLoopbackGuard);

}  // namespace
