/*
 * Checks, under a connection guard that admits loopback addresses alone, that a search and a
 * resolution through the default back-end both fail at once. The guard notes what it is asked
 * before it answers, and that list is compared at the end together with the events of the two
 * recorders.
 */
#include <gtest/gtest.h>

#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/ConnectionGuard.h"
#include "platform/net/ServiceDiscovery.h"
#include "tests/platform/discovery/Recorders.h"

namespace {

// A test that guards its connections to loopback and installs no back-end
// gets no multicast DNS on the machine's network: every search and
// resolution fails at once.
TEST(DefaultBackendTest, UnderALoopbackGuardTheDefaultBackEndStaysOffTheNetwork) {
    std::vector<std::string> asked;
    pf::setConnectionGuard([&asked](const std::string&, const std::string& address, std::uint16_t port) {
        asked.push_back(address + ":" + std::to_string(port));
        return address.rfind("127.", 0) == 0;
    });
    // Null selects the default back-end here. This comes after the guard is set, so the guard
    // already stands when the back-end asks to reach the network.
    pf::setServiceDiscoveryBackend(nullptr);

    auto recorder = std::make_shared<pftest::BrowserRecorder>();
    auto browser = pf::NetServiceBrowser::create();
    browser->setDelegate(recorder);
    browser->searchForServicesOfType("_pelloran_info._tcp.", "");
    auto resolver = std::make_shared<pftest::ServiceRecorder>();
    auto service = pf::NetService::create("", "_pelloran_info._tcp.", "Anything");
    service->setDelegate(resolver);
    service->resolveWithTimeout(10);
    pf::test::runUntilIdle();
    pf::setConnectionGuard(nullptr);

    const std::string failed = std::to_string(pf::kNetServicesUnknownError);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"willSearch", "didNotSearch " + failed}));
    EXPECT_EQ(resolver->events, (std::vector<std::string>{"willResolve", "notResolved " + failed}));
    EXPECT_EQ(asked, (std::vector<std::string>{"224.0.0.251:5353"}));
    EXPECT_FALSE(browser->isSearching());
    EXPECT_FALSE(service->isResolving());
}

}  // namespace
