// The system model against real interfaces, in a network namespace of the
// test's own process (every test case runs in its own process).

#include "platform/system/NetworkReachability.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

// The tests compare whole flag words with these three, so one extra or missing bit fails them.
constexpr std::uint32_t kReachable = pf::kNetworkReachabilityFlagsReachable;
// An address of the machine itself is reachable and also carries the own-address and direct bits.
constexpr std::uint32_t kLocal =
    kReachable | pf::kNetworkReachabilityFlagsIsLocalAddress | pf::kNetworkReachabilityFlagsIsDirect;
constexpr std::uint32_t kCellular = kReachable | pf::kNetworkReachabilityFlagsIsWWAN;

class SystemReachabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh namespace holds only a loopback link, which is down, so no interface of the host
        // can change a result. Making one takes privileges that a machine may withhold. A refusal
        // skips the test, and GTEST_SKIP returns before the model is touched.
        if (::unshare(CLONE_NEWNET) != 0) {
            GTEST_SKIP() << "network namespaces are unavailable here (" << std::strerror(errno) << ")";
        }
        // With no model set, the flags follow the interfaces that the tests make with ip.
        pf::NetworkReachability::setModel(nullptr);
    }
    // ASSERT_EQ returns from this helper only: after a failed command the calling test is marked
    // failed but carries on with its next line.
    static void ip(const std::string& arguments) {
        std::string command = "ip " + arguments + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // One end of a veth pair has a carrier only while the other end is up too, so both are brought
    // up before the wait.
    static void upPair(const std::string& name, const std::string& peer, const std::string& cidr) {
        ip("link add " + name + " type veth peer name " + peer);
        ip("addr add " + cidr + " dev " + name);
        ip("link set " + name + " up");
        ip("link set " + peer + " up");
        waitUntilRunning(name, true);
    }
    /// The kernel marks a link running (or not) shortly after its carrier comes
    /// (or goes); on a loaded machine that may take seconds.
    static void waitUntilRunning(const std::string& name, bool running) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            // A failed listing is not an error here; the loop tries again after its pause.
            if (auto interfaces = pf::interfaceAddresses()) {
                for (const auto& entry : *interfaces) {
                    // The link must be listed in both cases. Waiting for it to stop does not
                    // succeed because the name is absent, only when an entry without IFF_RUNNING
                    // is found.
                    if (entry.name == name && ((entry.flags & IFF_RUNNING) != 0) == running) return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << name << (running ? " never ran" : " never stopped");
    }
    // The unspecified address stands for the internet at large. The result is an optional, so
    // comparing it with 0u also demands that an answer was given.
    static std::optional<std::uint32_t> internet() {
        return pf::NetworkReachability::createWithAddress(pf::SocketAddress::ipv6Any())->flags();
    }
};

TEST_F(SystemReachabilityTest, NoInterfaceNoRoute) {
    EXPECT_EQ(internet(), 0u);
    ip("link set lo up");
    EXPECT_EQ(internet(), 0u) << "loopback is no route out";
    EXPECT_EQ(pf::NetworkReachability::createWithName("localhost")->flags(), kLocal);
    EXPECT_EQ(pf::NetworkReachability::createWithAddress(*pf::SocketAddress::fromText("127.0.0.1"))->flags(), kLocal);
}

TEST_F(SystemReachabilityTest, WiFiMakesTheInternetReachable) {
    upPair("en0", "peer-wifi", "10.0.1.23/24");
    EXPECT_EQ(internet(), kReachable);
    // A host name that is not the machine's own gets the same flags as the internet.
    EXPECT_EQ(pf::NetworkReachability::createWithName("nas.pelloran.test")->flags(), kReachable);
    EXPECT_EQ(pf::NetworkReachability::createWithName("10.0.1.23")->flags(), kLocal) << "an own address";
    // Only the peer goes down. en0 itself stays configured up and keeps its address, so the change
    // must be read from the running flag.
    ip("link set peer-wifi down");
    waitUntilRunning("en0", false);
    EXPECT_EQ(internet(), 0u) << "an interface without carrier is not running";
}

TEST_F(SystemReachabilityTest, OnlyCellularGoesThroughTheCellularNetwork) {
    // Both links in this test are veth pairs, so the kind of link cannot tell cellular from Wi-Fi.
    upPair("pdp_ip0", "peer-cell", "172.25.0.16/24");
    EXPECT_EQ(internet(), kCellular);
    // pdp_ip0 is still up here, so the result shows that Wi-Fi wins and the cellular bit goes
    // away.
    upPair("en0", "peer-wifi", "10.0.1.23/24");
    EXPECT_EQ(internet(), kReachable);
}

TEST_F(SystemReachabilityTest, AnInterfaceChangeReachesTheScheduledCallback) {
    auto reachability = pf::NetworkReachability::createWithAddress(pf::SocketAddress::ipv6Any());
    std::vector<std::uint32_t> seen;
    reachability->setCallback([&](std::uint32_t flags) { seen.push_back(flags); });
    ASSERT_TRUE(reachability->scheduleWithRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode));
    upPair("en0", "peer-wifi", "10.0.1.23/24");
    // The change is announced by hand once the link runs, and the callback comes while the loop is
    // run. The steps in between, such as link added and address set, therefore give one report and
    // not several.
    pf::NetworkReachability::flagsMayHaveChanged();
    pf::test::runUntilIdle();
    EXPECT_EQ(seen, std::vector<std::uint32_t>{kReachable});
    // The callback writes to a local vector, so it is unscheduled before that vector goes. A
    // second attempt finds nothing scheduled and answers false.
    EXPECT_TRUE(reachability->unscheduleFromRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode));
    EXPECT_FALSE(reachability->unscheduleFromRunLoop(pf::RunLoop::main(), pf::RunLoop::kDefaultMode));
}

}  // namespace
