#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/support/NetTestSupport.h"

#include <gtest/gtest.h>
#include <sys/un.h>

#include <cstring>

using Kesp::HostAddress;
using Kesp::NetworkSettings;

TEST(HostAddress, ParsesAndPrintsNumericText) {
    struct Case {
        const char* text;
        HostAddress::Type type;
        const char* printed;
    };
    const Case cases[] = {
        {"192.168.1.2", HostAddress::IPv4, "192.168.1.2"},
        {"0.0.0.0", HostAddress::IPv4, "0.0.0.0"},
        {"fe80::1", HostAddress::IPv6, "fe80::1"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", HostAddress::IPv6, "2001:db8::1"},
        {"::ffff:10.0.0.1", HostAddress::IPv6, "::ffff:10.0.0.1"},
        {"64:ff9b::c000:201", HostAddress::IPv6, "64:ff9b::c000:201"},
        {"word", HostAddress::Invalid, ""},
        {"", HostAddress::Invalid, ""},
        {"256.1.1.1", HostAddress::Invalid, ""},
        {"1.2.3", HostAddress::Invalid, ""},
        {"192.168.1.2:80", HostAddress::Invalid, ""},
    };
    for (const Case& c : cases) {
        const HostAddress a{std::string(c.text)};
        EXPECT_EQ(a.type(), c.type) << c.text;
        EXPECT_EQ(a.isValid(), c.type == HostAddress::IPv4 || c.type == HostAddress::IPv6) << c.text;
        EXPECT_EQ(a.toString(), c.printed) << c.text;
    }
    EXPECT_EQ(HostAddress().type(), HostAddress::None);
    EXPECT_EQ(HostAddress().toString(), "");
    EXPECT_EQ(static_cast<int>(HostAddress::IPv4), AF_INET);
    EXPECT_EQ(static_cast<int>(HostAddress::IPv6), AF_INET6);
}

TEST(HostAddress, SpecialAddresses) {
    const std::pair<HostAddress::SpecialAddress, const char*> cases[] = {{HostAddress::LocalHost, "127.0.0.1"},
                                                                         {HostAddress::LocalHostIPv6, "::1"},
                                                                         {HostAddress::Broadcast, "255.255.255.255"},
                                                                         {HostAddress::AnyIPv4, "0.0.0.0"},
                                                                         {HostAddress::AnyIPv6, "::"},
                                                                         {HostAddress::NullAddress, ""}};
    for (auto [special, text] : cases) EXPECT_EQ(HostAddress(special).toString(), text) << special;
    EXPECT_EQ(HostAddress(HostAddress::NullAddress).type(), HostAddress::None);
}

TEST(HostAddress, NotEqualComparesTypeAndAddressBytes) {
    const HostAddress v4a{std::string("10.0.0.1")}, v4b{std::string("10.0.0.1")}, v4c{std::string("10.0.0.2")};
    const HostAddress mapped{std::string("::ffff:10.0.0.1")}, v6{std::string("fd00::1")};
    EXPECT_FALSE(v4a != v4b);
    EXPECT_TRUE(v4a != v4c);
    EXPECT_TRUE(v4a != mapped);
    EXPECT_FALSE(v6 != HostAddress(std::string("fd00:0::1")));
    EXPECT_TRUE(HostAddress() != HostAddress());  // empty addresses never count as equal
    EXPECT_TRUE(HostAddress(std::string("x")) != HostAddress(std::string("x")));
}

TEST(HostAddress, ToBytesNeedsRoom) {
    uint8_t out[16];
    size_t len = 8;
    EXPECT_FALSE(HostAddress(std::string("fd00::1")).toBytes(out, &len));
    EXPECT_EQ(len, 8u);
    EXPECT_TRUE(HostAddress(std::string("10.1.2.3")).toBytes(out, &len));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(std::memcmp(out, "\x0a\x01\x02\x03", 4), 0);
    len = 16;
    EXPECT_TRUE(HostAddress(std::string("64:ff9b::1")).toBytes(out, &len));
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(out[1], 0x64);
    EXPECT_FALSE(HostAddress().toBytes(out, &len));
}

TEST(HostAddress, FromSocketAddressAndRawBytes) {
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(1234);
    sa.sin6_scope_id = 7;
    inet_pton(AF_INET6, "fe80::5", &sa.sin6_addr);
    const HostAddress a(reinterpret_cast<sockaddr*>(&sa));
    EXPECT_EQ(a.toString(), "fe80::5");
    sockaddr_storage back;
    socklen_t len;
    ASSERT_TRUE(a.toSockAddr(80, &back, &len));
    EXPECT_EQ(len, sizeof(sockaddr_in6));
    EXPECT_EQ(reinterpret_cast<sockaddr_in6*>(&back)->sin6_scope_id, 7u);  // scope kept, port given apart
    EXPECT_EQ(ntohs(reinterpret_cast<sockaddr_in6*>(&back)->sin6_port), 80);

    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    EXPECT_EQ(HostAddress(reinterpret_cast<sockaddr*>(&un)).type(), HostAddress::Invalid);

    const uint8_t v4[4] = {192, 0, 2, 7};
    EXPECT_EQ(HostAddress(HostAddress::IPv4, v4).toString(), "192.0.2.7");
    EXPECT_EQ(HostAddress(HostAddress::None, v4).type(), HostAddress::Invalid);
}

TEST(HostAddress, SystemResolverFindsLocalhost) {
    const auto found = HostAddress::ResolveHostName("localhost", HostAddress::IPv4);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().toString(), "127.0.0.1");
    EXPECT_TRUE(HostAddress::ResolveHostName("no-such-host.invalid", HostAddress::None).empty());
}

TEST(HostAddress, ResolvingKeepsOnlyIPv6WhenBothFamiliesAnswer) {
    kesptest::DnsResponder dns(
        {"dual.test=10.0.0.1", "dual.test=fd00::1", "dual.test=fd00::2", "v4only.test=10.0.0.9"});
    ASSERT_NE(dns.port(), 0) << "the test DNS responder did not start";
    NetworkSettings::setDnsServer(HostAddress(std::string("127.0.0.1")), dns.port());

    const auto dual = HostAddress::ResolveHostName("dual.test", HostAddress::None);
    ASSERT_EQ(dual.size(), 2u);
    EXPECT_EQ(dual[0].toString(), "fd00::1");
    EXPECT_EQ(dual[1].toString(), "fd00::2");
    const auto v4only = HostAddress::ResolveHostName("v4only.test", HostAddress::None);
    ASSERT_EQ(v4only.size(), 1u);
    EXPECT_EQ(v4only[0].toString(), "10.0.0.9");
    EXPECT_EQ(HostAddress::FromHostName("dual.test", HostAddress::IPv4).toString(), "10.0.0.1");
    EXPECT_TRUE(HostAddress::ResolveHostName("v4only.test", HostAddress::IPv6).empty());
    EXPECT_TRUE(HostAddress::ResolveHostName("unknown.test", HostAddress::None).empty());
    EXPECT_EQ(HostAddress::FromHostName("unknown.test", HostAddress::None).type(), HostAddress::None);
    NetworkSettings::reset();
}
