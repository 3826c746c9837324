// The address helpers against real interfaces: each test makes a network
// namespace of its own process (every test case runs in its own process)
// with veth interfaces named as on the phone, en0 (Wi-Fi) and pdp_ip0
// (cellular), and a hosts file of its own in a mount namespace. Nothing
// leaves the namespace: it has no route off this machine.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/foundation/Reachability.h"
#include "platform/system/SystemLog.h"
#include "support/TestSupport.h"

namespace {

using StringList = std::vector<std::string>;

class ReachabilityAddressTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            GTEST_SKIP() << "network namespaces are unavailable here (" << std::strerror(errno)
                         << "); the address helpers need one with interfaces named en0 and pdp_ip0";
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "mount namespace unavailable: " << std::strerror(errno);
        }
        // Names resolve from this test's hosts file only.
        bindFile("/etc/nsswitch.conf", "hosts: files\n");
        bindFile("/etc/resolv.conf", "nameserver 127.0.0.1\n");
        bindFile("/etc/hosts",
                 "127.0.0.1 localhost\n"
                 "10.0.1.40 nas.pelloran.test nas\n"
                 "fd00::41 dual.pelloran.test dual\n"
                 "10.0.1.41 dual.pelloran.test dual\n");
        pf::SystemLog::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override { pf::SystemLog::setSink(nullptr); }

    void bindFile(const char* target, const std::string& content) {
        std::string source = home_.path() + "/" + std::to_string(files_++);
        std::ofstream(source) << content;
        ASSERT_EQ(::mount(source.c_str(), target, nullptr, MS_BIND, nullptr), 0)
            << target << ": " << std::strerror(errno);
    }

    static void ip(const std::string& arguments) {
        std::string command = "ip " + arguments + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    /// A veth pair named as given, both ends up, without automatic IPv6 link-local addresses.
    static void interfacePair(const std::string& name, const std::string& peer) {
        ip("link add " + name + " type veth peer name " + peer);
        ip("link set " + name + " addrgenmode none");
        ip("link set " + peer + " addrgenmode none");
        ip("link set " + name + " up");
        ip("link set " + peer + " up");
    }
    static void address(const std::string& cidr, const std::string& interface) {
        bool v6 = cidr.find(':') != std::string::npos;
        ip(std::string(v6 ? "-6 " : "") + "addr add " + cidr + " dev " + interface + (v6 ? " nodad" : ""));
    }

    StringList log_;
    int files_ = 0;
};

TEST_F(ReachabilityAddressTest, APhoneWithoutAddressesFallsBack) {
    EXPECT_EQ(Reachability::getIPAddresses(), std::nullopt);
    EXPECT_EQ(Reachability::getIPAddress(true), "0.0.0.0");
    EXPECT_EQ(Reachability::getIPAddress(), "192.168.0.1");
    EXPECT_EQ(Reachability::getIPAddresPrefix(), "192.168.0");
    EXPECT_TRUE(Reachability::ipAddressIsValidForConnectivity("192.168.0.7"));
}

TEST_F(ReachabilityAddressTest, WiFiAndCellularAddressesByInterfaceAndFamily) {
    interfacePair("en0", "peer-wifi");
    interfacePair("pdp_ip0", "peer-cell");
    address("10.0.1.23/24", "en0");
    address("2001:db8::23/64", "en0");
    address("172.25.0.16/24", "pdp_ip0");
    address("2001:db8:1::16/64", "pdp_ip0");
    ip("link set lo up");

    auto addresses = Reachability::getIPAddresses();
    ASSERT_TRUE(addresses);
    EXPECT_EQ((*addresses)["en0/ipv4"], pf::Value("10.0.1.23"));
    EXPECT_EQ((*addresses)["en0/ipv6"], pf::Value("2001:db8::23"));
    EXPECT_EQ((*addresses)["pdp_ip0/ipv4"], pf::Value("172.25.0.16"));
    EXPECT_EQ((*addresses)["pdp_ip0/ipv6"], pf::Value("2001:db8:1::16"));
    EXPECT_EQ((*addresses)["lo/ipv4"], pf::Value("127.0.0.1"));
    EXPECT_TRUE((*addresses)["peer-wifi/ipv4"].isNone());

    EXPECT_EQ(Reachability::getIPAddress(true), "10.0.1.23");
    EXPECT_EQ(Reachability::getIPAddress(false), "2001:db8::23");
    EXPECT_EQ(Reachability::getIPAddress(), "10.0.1.1");
    EXPECT_EQ(Reachability::getIPAddresPrefix(), "10.0.1");
    EXPECT_TRUE(Reachability::ipAddressIsValidForConnectivity("10.0.1.5"));
    EXPECT_FALSE(Reachability::ipAddressIsValidForConnectivity("10.0.12.5")) << "the prefix ends at a period";
    EXPECT_FALSE(Reachability::ipAddressIsValidForConnectivity("10.0.2.1"));
}

TEST_F(ReachabilityAddressTest, OnlyTheCellularInterface) {
    interfacePair("pdp_ip0", "peer-cell");
    address("172.25.0.16/24", "pdp_ip0");
    EXPECT_EQ(Reachability::getIPAddress(true), "172.25.0.16");
    EXPECT_EQ(Reachability::getIPAddress(), "172.25.0.1");
}

TEST_F(ReachabilityAddressTest, AnIPv6OnlyPhoneGuessesTheDefaultGateway) {
    interfacePair("en0", "peer-wifi");
    address("2001:db8::23/64", "en0");
    EXPECT_EQ(Reachability::getIPAddress(true), "2001:db8::23");
    EXPECT_EQ(Reachability::getIPAddress(), "192.168.0.1");
}

TEST_F(ReachabilityAddressTest, ALaterAddressOfTheSameFamilyReplacesAnEarlierOne) {
    interfacePair("en0", "peer-wifi");
    address("10.0.1.23/24", "en0");
    address("10.0.9.9/24", "en0");
    auto addresses = Reachability::getIPAddresses();
    ASSERT_TRUE(addresses);
    EXPECT_EQ((*addresses)["en0/ipv4"], pf::Value("10.0.9.9"));
}

TEST_F(ReachabilityAddressTest, HostNamesResolveToTheCanonicalNameThenIPv6ThenIPv4) {
    // One IPv4 address, which the resolver gives once per socket type.
    EXPECT_EQ(Reachability::addressesForHostname("nas"), (StringList{"nas.pelloran.test", "10.0.1.40"}));
    EXPECT_EQ(Reachability::addressesForHostname("dual"), (StringList{"dual.pelloran.test", "fd00::41", "10.0.1.41"}));
    EXPECT_EQ(Reachability::addressesForHostname("10.0.1.99"), (StringList{"10.0.1.99", "10.0.1.99"}));
    EXPECT_TRUE(log_.empty());

    EXPECT_EQ(Reachability::addressesForHostname("absent.pelloran.test"), std::nullopt);
    EXPECT_EQ(log_, StringList{"no IP found"});
}

TEST(ReachabilityAddressKind, ByText) {
    const struct {
        const char* text;
        long kind;
    } cases[] = {
        {"2001:db8:0:0:0:0:0:1", VLAddressTypeIPv6},
        {"192.168.1.7", VLAddressTypeIPv4},
        {"fe80::1", VLAddressTypeIPv6},
        {"::1", VLAddressTypeIPv6},
        {"::ffff:192.168.1.7", VLAddressTypeIPv6},
        {"nas.pelloran.test", VLAddressTypeUnknown},
        {"a.b.c.d", VLAddressTypeUnknown},
        {"192.168.1", VLAddressTypeUnknown},
        {"300.1.1.1", VLAddressTypeUnknown},
        {"", VLAddressTypeUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(Reachability::addressTypeForAdress(c.text), c.kind) << c.text;
}

}  // namespace
