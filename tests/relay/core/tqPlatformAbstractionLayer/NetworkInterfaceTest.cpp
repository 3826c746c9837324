#include "relay/core/tqPlatformAbstractionLayer/NetworkInterface.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/NAT64Prefix.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/support/KespTestSupport.h"
#include "relay/support/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using Kesp::HostAddress;
using Kesp::NAT64Prefix;
using Kesp::NetworkInterface;
using Kesp::NetworkSettings;
using kesptest::PrivateNetwork;

namespace {

std::vector<std::string> names(const std::vector<Kesp::NetworkInterfaceInfo>& list) {
    std::vector<std::string> out;
    for (const auto& i : list) out.push_back(i.name + "/" + i.address.toString());
    return out;
}

class NetworkInterfaceTest : public ::testing::Test {
protected:
    ~NetworkInterfaceTest() override { NetworkSettings::reset(); }
};

}  // namespace

TEST(NetworkInterfaceRange, IsIPInRange) {
    struct Case {
        const char *address, *network, *mask;
        bool in;
    };
    const Case cases[] = {
        {"169.254.0.1", "169.254.0.0", "255.255.0.0", true},
        {"169.255.0.1", "169.254.0.0", "255.255.0.0", false},
        {"169.254.255.255", "169.254.0.0", "255.255.0.0", true},
        {"169.253.255.255", "169.254.0.0", "255.255.0.0", false},
        {"10.1.2.3", "10.0.0.0", "255.0.0.0", true},
        {"192.168.1.7", "192.168.1.7", "255.255.255.255", true},
        {"not an address", "169.254.0.0", "255.255.0.0", false},
        {"0.0.0.0", "garbage", "0.0.0.0", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkInterface::IsIPInRange(c.address, c.network, c.mask), c.in)
            << c.address << " in " << c.network << "/" << c.mask;
    }
}

TEST(NetworkInterfaceRange, CaseInsensitiveNameOrder) {
    EXPECT_TRUE(NetworkInterface::stringCompare("en1", "EN2"));
    EXPECT_TRUE(NetworkInterface::stringCompare("ena", "enB"));
    EXPECT_FALSE(NetworkInterface::stringCompare("enB", "ena"));
    EXPECT_TRUE(NetworkInterface::stringCompare("en1", "en10"));
    EXPECT_FALSE(NetworkInterface::stringCompare("en1", "EN1"));
}

TEST_F(NetworkInterfaceTest, ListsAndOrdersInterfacesByClass) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("enB", "02:00:00:00:00:0b"));
    ASSERT_TRUE(net.addInterface("en1", "02:00:00:00:00:01"));
    ASSERT_TRUE(net.addInterface("ena", "02:00:00:00:00:0a"));
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addInterface("pdp0", "02:00:00:00:00:99"));
    ASSERT_TRUE(net.addAddress("en0", "10.1.0.1/24"));
    ASSERT_TRUE(net.addAddress("en0", "fd00::1/64"));
    ASSERT_TRUE(net.addAddress("en1", "169.254.7.9/16"));
    ASSERT_TRUE(net.addAddress("enB", "10.3.0.1/24"));
    ASSERT_TRUE(net.addAddress("ena", "10.4.0.1/24"));
    ASSERT_TRUE(net.addAddress("pdp0", "10.2.0.1/24"));

    std::vector<Kesp::NetworkInterfaceInfo> physical;
    ASSERT_TRUE(NetworkInterface::getAllPhysicalInterfaces(&physical));
    ASSERT_EQ(physical.size(), 4u);
    EXPECT_EQ(physical[0].name, "en0");
    EXPECT_EQ(physical[1].name, "en1");
    EXPECT_EQ(physical[2].name, "ena");
    EXPECT_EQ(physical[3].name, "enB");
    EXPECT_EQ(std::memcmp(physical[3].hardwareAddress, "\x02\x00\x00\x00\x00\x0b\x00\x00", 8), 0);
    EXPECT_EQ(physical[0].address.type(), HostAddress::None);

    std::vector<Kesp::NetworkInterfaceInfo> plain;
    ASSERT_TRUE(NetworkInterface::getInterfaces(&plain));
    // Byte order of names; IPv4 before IPv6 for a name; the link-local address is listed here.
    EXPECT_EQ(names(plain), (std::vector<std::string>{"en0/10.1.0.1", "en0/fd00::1", "en1/169.254.7.9", "enB/10.3.0.1",
                                                      "ena/10.4.0.1"}));
    EXPECT_EQ(plain[0].hardwareAddress[5], 0x00);
    EXPECT_EQ(plain[3].hardwareAddress[5], 0x0b);

    std::vector<Kesp::NetworkInterfaceExtendedInfo> extended;
    ASSERT_TRUE(NetworkInterface::getExtendedInterfaces(&extended));
    std::vector<std::string> ext;
    for (const auto& i : extended) ext.push_back(i.name + "/" + i.address.toString() + "/" + std::to_string(i.kind));
    EXPECT_EQ(ext, (std::vector<std::string>{"en0/10.1.0.1/0", "en0/fd00::1/0", "enB/10.3.0.1/0", "ena/10.4.0.1/0",
                                             "pdp0/10.2.0.1/3"}));
}

TEST_F(NetworkInterfaceTest, ClassesComeFromTheSettings) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("wifiA", "02:00:00:00:01:01"));
    ASSERT_TRUE(net.addAddress("wifiA", "10.9.0.1/24"));
    std::vector<Kesp::NetworkInterfaceInfo> list;
    ASSERT_TRUE(NetworkInterface::getInterfaces(&list));
    EXPECT_TRUE(list.empty());
    NetworkSettings::setInterfaceClasses({{"wifi", NetworkSettings::kKindWifiOrEthernet}});
    ASSERT_TRUE(NetworkInterface::getInterfaces(&list));
    EXPECT_EQ(names(list), (std::vector<std::string>{"wifiA/10.9.0.1"}));
}

TEST_F(NetworkInterfaceTest, PreferredIsTheFirstWifiAddressThatReachesTheProbeHost) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "10.1.0.1/24"));
    ASSERT_TRUE(net.addAddress("en0", "fd00::1/64"));
    ASSERT_TRUE(net.addInterface("pdp0", "02:00:00:00:00:99"));
    ASSERT_TRUE(net.addAddress("pdp0", "10.2.0.1/24"));
    kesptest::Listener probe("10.1.0.1");
    NetworkSettings::setReachabilityHost("10.1.0.1", probe.port());
    HostAddress preferred;
    ASSERT_TRUE(NetworkInterface::getPreferredInterface(&preferred));
    EXPECT_EQ(preferred.toString(), "10.1.0.1");
    EXPECT_TRUE(NetworkInterface::checkSanity(HostAddress(std::string("10.2.0.1"))));
    EXPECT_FALSE(NetworkInterface::checkSanity(HostAddress(std::string("10.99.0.1"))));  // not a local address
    EXPECT_FALSE(NetworkInterface::checkSanity(HostAddress()));
}

TEST_F(NetworkInterfaceTest, WifiWithoutInternetNeverFallsBackToCellular) {
    KESP_NEED_PRIVATE_NETWORK(net);
    // The probe host is IPv4 only: Wi-Fi's IPv6-only address cannot reach it.
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "fd00::1/64"));
    ASSERT_TRUE(net.addInterface("pdp0", "02:00:00:00:00:99"));
    ASSERT_TRUE(net.addAddress("pdp0", "10.2.0.1/24"));
    kesptest::Listener probe("10.2.0.1");
    NetworkSettings::setReachabilityHost("10.2.0.1", probe.port());
    HostAddress preferred(std::string("1.2.3.4"));
    EXPECT_FALSE(NetworkInterface::getPreferredInterface(&preferred));
    EXPECT_EQ(preferred.type(), HostAddress::None);
    // Without the Wi-Fi address, cellular is chosen.
    ASSERT_TRUE(PrivateNetwork::ip("-6 addr del fd00::1/64 dev en0"));
    ASSERT_TRUE(NetworkInterface::getPreferredInterface(&preferred));
    EXPECT_EQ(preferred.toString(), "10.2.0.1");
}

TEST_F(NetworkInterfaceTest, NoInterfacesMeansNoPreferredInterface) {
    KESP_NEED_PRIVATE_NETWORK(net);
    kesptest::CapturingHandler log;
    HostAddress preferred;
    NAT64Prefix prefix;
    EXPECT_FALSE(NetworkInterface::getPreferredInterface(&preferred));
    EXPECT_FALSE(NetworkInterface::getPreferredInterfaceNAT64(&preferred, &prefix));
    EXPECT_EQ(log.count("Can't get any preferred interface"), 1u);
}

TEST_F(NetworkInterfaceTest, Nat64PrefixFromADns64Resolver) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "fd00::1/64"));
    kesptest::Listener probe("fd00::1");
    kesptest::DnsResponder dns({"--dns64", "64:ff9b::", "ipv4only.test=192.0.2.170"});
    ASSERT_NE(dns.port(), 0) << "the test DNS responder did not start";
    NetworkSettings::setDnsServer(HostAddress(std::string("127.0.0.1")), dns.port());
    NetworkSettings::setReachabilityHost("fd00::1", probe.port());
    NetworkSettings::setNat64ProbeName("ipv4only.test");

    HostAddress preferred;
    NAT64Prefix prefix;
    ASSERT_TRUE(NetworkInterface::getPreferredInterfaceNAT64(&preferred, &prefix));
    EXPECT_EQ(preferred.toString(), "fd00::1");
    ASSERT_TRUE(prefix.present);
    const uint8_t expected[12] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(prefix.prefix, expected, 12), 0);
}

TEST_F(NetworkInterfaceTest, IPv4NetworkHasNoPrefixButStillAPreferredInterface) {
    KESP_NEED_PRIVATE_NETWORK(net);
    ASSERT_TRUE(net.addInterface("en0", "02:00:00:00:00:00"));
    ASSERT_TRUE(net.addAddress("en0", "10.1.0.1/24"));
    kesptest::Listener probe("10.1.0.1");
    kesptest::DnsResponder dns({"ipv4only.test=192.0.2.170"});  // no DNS64
    ASSERT_NE(dns.port(), 0);
    NetworkSettings::setDnsServer(HostAddress(std::string("127.0.0.1")), dns.port());
    NetworkSettings::setReachabilityHost("10.1.0.1", probe.port());
    NetworkSettings::setNat64ProbeName("ipv4only.test");
    HostAddress preferred;
    NAT64Prefix prefix;
    prefix.present = true;
    ASSERT_TRUE(NetworkInterface::getPreferredInterfaceNAT64(&preferred, &prefix));
    EXPECT_EQ(preferred.toString(), "10.1.0.1");
    EXPECT_FALSE(prefix.present);
}
