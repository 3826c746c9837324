// The address helpers against real interfaces. Each test makes a network
// namespace of its own with `ip netns`, gives it veth interfaces named as on
// the phone, en0 (Wi-Fi) and pdp_ip0 (cellular), runs the helpers on this
// thread inside it and deletes it again. Host names resolve in a child
// process that has a hosts file of its own. Nothing leaves the namespace: it
// has no route off this machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FoundationTestSupport.h"
#include "app/foundation/Reachability.h"
#include "platform/system/SystemLog.h"
#include "support/TestSupport.h"

namespace {

using StringList = std::vector<std::string>;

// Gives the command's exit code, or -1 when it did not exit normally, so 0 alone means success.
// Its output is thrown away.
int run(const std::string& command) {
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Needs the rights to create network namespaces; without them each test is skipped rather than
// failed. A test first builds its interfaces from outside with ip(), then calls the helpers
// through inNamespace() or resolveInChild().
class ReachabilityAddressTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart, since namespace names are shared by the whole machine.
        name_ = "pelloran-addr-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (run("ip netns add " + name_) != 0) {
            // TearDown also runs after a skip, and the empty name tells it that there is nothing
            // to delete.
            name_.clear();
            GTEST_SKIP() << "cannot create a network namespace with `ip netns add` (needs root or "
                            "CAP_SYS_ADMIN and iproute2); the address helpers are tested inside one";
        }
    }
    void TearDown() override {
        if (!name_.empty()) {
            // Deleting the namespace takes its veth pairs with it, so they need no cleanup of
            // their own.
            EXPECT_EQ(run("ip netns del " + name_), 0) << name_;
        }
    }

    /// Runs `body` on this thread inside the test's namespace, then returns to the original one.
    void inNamespace(const std::function<void()>& body) {
        // A network namespace belongs to a thread, hence thread-self and not self. The handle is
        // opened before the switch because it is the way back.
        int original = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(original, 0) << std::strerror(errno);
        // `ip netns add` leaves a handle under this folder that can be opened by name.
        int target = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(target, 0) << std::strerror(errno);
        ASSERT_EQ(::setns(target, CLONE_NEWNET), 0) << std::strerror(errno);
        ::close(target);
        body();
        // A failed ASSERT inside the body returns from the lambda alone, so the thread still gets
        // back to its own namespace.
        ASSERT_EQ(::setns(original, CLONE_NEWNET), 0) << std::strerror(errno);
        ::close(original);
    }

    // The -n option makes the tool work inside the namespace, so the test's thread need not enter
    // it to set things up.
    void ip(const std::string& arguments) {
        std::string command = "ip -n " + name_ + " " + arguments;
        ASSERT_EQ(run(command), 0) << command;
    }

    /// A veth pair named as given, both ends up, without automatic IPv6 link-local addresses.
    void interfacePair(const std::string& name, const std::string& peer) {
        ip("link add " + name + " type veth peer name " + peer);
        // This has to come before the link goes up, because that is when the kernel would add a
        // link-local address, and an extra IPv6 address would disturb the expected results.
        ip("link set " + name + " addrgenmode none");
        ip("link set " + peer + " addrgenmode none");
        ip("link set " + name + " up");
        // A veth end has a carrier only while its peer is up too, so both are raised.
        ip("link set " + peer + " up");
    }
    void address(const std::string& cidr, const std::string& interface) {
        // A colon marks IPv6, so "2001:db8::23/64" on en0 becomes "-6 addr add 2001:db8::23/64 dev
        // en0 nodad". Without nodad the address would stay tentative while the kernel looks for
        // duplicates.
        bool v6 = cidr.find(':') != std::string::npos;
        ip(std::string(v6 ? "-6 " : "") + "addr add " + cidr + " dev " + interface + (v6 ? " nodad" : ""));
    }

    /// `addressesForHostname` for each name, in a child process inside the
    /// namespace whose resolver reads only `hosts`. Per name: "none" or the
    /// answers, then the log lines it wrote, each prefixed "log ".
    std::vector<StringList> resolveInChild(const std::string& hosts, const StringList& names) {
        // The first file limits host lookups to the hosts file, so no name server is asked and the
        // answers depend on `hosts` alone.
        std::vector<std::pair<std::string, std::string>> files = {
            {"/etc/nsswitch.conf", "hosts: files\n"},
            {"/etc/resolv.conf", "nameserver 127.0.0.1\n"},
            {"/etc/hosts", hosts},
        };
        std::vector<std::string> sources;
        for (const auto& file : files) {
            sources.push_back(home_.path() + "/etc-" + std::to_string(sources.size()));
            // The temporary stream is closed at the end of the statement, so the content is
            // complete before the child mounts the file.
            std::ofstream(sources.back()) << file.second;
        }
        std::string text = apptest::runInChild([&](std::string& out) {
            // A mount namespace of the child's own: the bind mounts vanish with it.
            bool ready =
                ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            // The mount tree was made private just before, so these mounts do not spread to the
            // parent, whose own files under /etc stay as they are.
            for (std::size_t i = 0; ready && i < files.size(); ++i) {
                ready = ::mount(sources[i].c_str(), files[i].first.c_str(), nullptr, MS_BIND, nullptr) == 0;
            }
            int target = ::open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
            ready = ready && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
            if (!ready) {
                out = std::string("setup failed: ") + std::strerror(errno);
                return false;
            }
            StringList lines;
            // The sink is set in the child, so the parent's logging is untouched.
            pf::SystemLog::setSink([&](std::string_view line) { lines.emplace_back(line); });
            for (const std::string& name : names) {
                auto answer = Reachability::addressesForHostname(name);
                if (!answer) out += "none\n";
                for (const std::string& a : answer.value_or(StringList{})) out += a + "\n";
                for (const std::string& l : lines) out += "log " + l + "\n";
                // Cleared after each name, so a log line is credited to the lookup that wrote it.
                lines.clear();
                out += "--\n";
            }
            return true;
        });
        // Starts with one open list, and each "--" closes it and opens the next. The text "none",
        // "log no IP found", "--" therefore gives one full list and one empty one, and the empty
        // one is removed at the end. Text without a marker leaves no answers, which is why the
        // caller checks the count before it indexes.
        std::vector<StringList> answers(1);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line == "--") {
                answers.emplace_back();
            } else {
                answers.back().push_back(line);
            }
        }
        answers.pop_back();
        return answers;
    }

    // Empty when no namespace could be created.
    std::string name_;
};

TEST_F(ReachabilityAddressTest, APhoneWithoutAddressesFallsBack) {
    inNamespace([] {
        // A new namespace has just a loopback interface that is still down, so there is no address
        // at all to list.
        EXPECT_EQ(Reachability::getIPAddresses(), std::nullopt);
        EXPECT_EQ(Reachability::getIPAddress(true), "0.0.0.0");
        EXPECT_EQ(Reachability::getIPAddress(), "192.168.0.1");
        EXPECT_EQ(Reachability::getIPAddresPrefix(), "192.168.0");
        EXPECT_TRUE(Reachability::ipAddressIsValidForConnectivity("192.168.0.7"));
    });
}

TEST_F(ReachabilityAddressTest, WiFiAndCellularAddressesByInterfaceAndFamily) {
    interfacePair("en0", "peer-wifi");
    interfacePair("pdp_ip0", "peer-cell");
    address("10.0.1.23/24", "en0");
    address("2001:db8::23/64", "en0");
    address("172.25.0.16/24", "pdp_ip0");
    address("2001:db8:1::16/64", "pdp_ip0");
    ip("link set lo up");

    inNamespace([] {
        auto addresses = Reachability::getIPAddresses();
        ASSERT_TRUE(addresses);
        EXPECT_EQ((*addresses)["en0/ipv4"], pf::Value("10.0.1.23"));
        EXPECT_EQ((*addresses)["en0/ipv6"], pf::Value("2001:db8::23"));
        EXPECT_EQ((*addresses)["pdp_ip0/ipv4"], pf::Value("172.25.0.16"));
        EXPECT_EQ((*addresses)["pdp_ip0/ipv6"], pf::Value("2001:db8:1::16"));
        EXPECT_EQ((*addresses)["lo/ipv4"], pf::Value("127.0.0.1"));
        EXPECT_TRUE((*addresses)["peer-wifi/ipv4"].isNone());

        // Wi-Fi comes before cellular, and the argument chooses whether IPv4 or IPv6 is preferred.
        EXPECT_EQ(Reachability::getIPAddress(true), "10.0.1.23");
        EXPECT_EQ(Reachability::getIPAddress(false), "2001:db8::23");
        EXPECT_EQ(Reachability::getIPAddress(), "10.0.1.1");
        EXPECT_EQ(Reachability::getIPAddresPrefix(), "10.0.1");
        EXPECT_TRUE(Reachability::ipAddressIsValidForConnectivity("10.0.1.5"));
        EXPECT_FALSE(Reachability::ipAddressIsValidForConnectivity("10.0.12.5")) << "the prefix ends at a period";
        EXPECT_FALSE(Reachability::ipAddressIsValidForConnectivity("10.0.2.1"));
    });
}

TEST_F(ReachabilityAddressTest, OnlyTheCellularInterface) {
    interfacePair("pdp_ip0", "peer-cell");
    address("172.25.0.16/24", "pdp_ip0");
    inNamespace([] {
        EXPECT_EQ(Reachability::getIPAddress(true), "172.25.0.16");
        EXPECT_EQ(Reachability::getIPAddress(), "172.25.0.1");
    });
}

TEST_F(ReachabilityAddressTest, AnIPv6OnlyPhoneGuessesTheDefaultGateway) {
    interfacePair("en0", "peer-wifi");
    address("2001:db8::23/64", "en0");
    inNamespace([] {
        // IPv4 is a preference and not a condition, so the IPv6 address is returned when it is the
        // only one. No IPv4 prefix can be cut from it, so the gateway falls back to the default.
        EXPECT_EQ(Reachability::getIPAddress(true), "2001:db8::23");
        EXPECT_EQ(Reachability::getIPAddress(), "192.168.0.1");
    });
}

TEST_F(ReachabilityAddressTest, ALaterAddressOfTheSameFamilyReplacesAnEarlierOne) {
    interfacePair("en0", "peer-wifi");
    address("10.0.1.23/24", "en0");
    address("10.0.9.9/24", "en0");
    inNamespace([] {
        // Both addresses would go under the one key "en0/ipv4", which holds a single value, so the
        // one listed last stays.
        auto addresses = Reachability::getIPAddresses();
        ASSERT_TRUE(addresses);
        EXPECT_EQ((*addresses)["en0/ipv4"], pf::Value("10.0.9.9"));
    });
}

TEST_F(ReachabilityAddressTest, HostNamesResolveToTheCanonicalNameThenIPv6ThenIPv4) {
    auto answers = resolveInChild(
        "127.0.0.1 localhost\n"
        "10.0.1.40 nas.pelloran.test nas\n"
        "fd00::41 dual.pelloran.test dual\n"
        "10.0.1.41 dual.pelloran.test dual\n",
        {"nas", "dual", "10.0.1.99", "absent.pelloran.test"});
    ASSERT_EQ(answers.size(), 4u);
    // One IPv4 address, which the resolver gives once per socket type.
    EXPECT_EQ(answers[0], (StringList{"nas.pelloran.test", "10.0.1.40"}));
    EXPECT_EQ(answers[1], (StringList{"dual.pelloran.test", "fd00::41", "10.0.1.41"}));
    // A numeric address needs no entry in the hosts file. It is its own canonical name, so the
    // same text appears first as the name and then as the address.
    EXPECT_EQ(answers[2], (StringList{"10.0.1.99", "10.0.1.99"}));
    // A failed lookup gives no list at all, not an empty one, and writes a single log line.
    EXPECT_EQ(answers[3], (StringList{"none", "log no IP found"}));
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
