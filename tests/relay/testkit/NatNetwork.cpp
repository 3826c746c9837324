#include "relay/testkit/NatNetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kesptest {

namespace {

const char kRouterRules[] =
    "table ip nat {\n"
    "  chain postrouting {\n"
    "    type nat hook postrouting priority 100; policy accept;\n"
    "    oifname \"r1\" masquerade\n"
    "  }\n"
    "}\n"
    "table ip filter {\n"
    "  chain forward {\n"
    "    type filter hook forward priority 0; policy accept;\n"
    "  }\n"
    // As a home router's firewall: unsolicited datagrams from outside are
    // dropped before their connection is recorded, so one arriving before
    // the hole is punched cannot take the port the mapping keeps.
    "  chain input {\n"
    "    type filter hook input priority 0; policy accept;\n"
    "    iifname \"r1\" ct state new drop\n"
    "  }\n"
    "}\n";

}  // namespace

bool NatNetwork::run(const std::string& command) const {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

NatNetwork::NatNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        reason_ = "network namespaces are not available here (unshare: " + std::string(strerror(errno)) + ")";
        return;
    }
    if (!run("command -v nft") || !run("command -v socat")) {
        reason_ = "nft or socat is missing (scripts/install-deps)";
        return;
    }
    publicFd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const std::string id = std::to_string(getpid());
    home_ = "kesp-home-" + id;
    router_ = "kesp-router-" + id;
    const std::string h = " -n " + home_ + " ", r = " -n " + router_ + " ";
    const bool built = run("ip link set lo up") && run("ip netns add " + home_) && run("ip netns add " + router_) &&
                       run("ip link add p0 type veth peer name r1 netns " + router_) &&
                       run("ip link add en0 netns " + home_ + " type veth peer name r0 netns " + router_) &&
                       run("ip addr add 203.0.113.2/24 dev p0") && run("ip link set p0 up") &&
                       run("ip" + r + "addr add 203.0.113.1/24 dev r1") &&
                       run("ip" + r + "addr add 10.9.0.1/24 dev r0") && run("ip" + r + "link set r1 up") &&
                       run("ip" + r + "link set r0 up") && run("ip" + r + "link set lo up") &&
                       run("ip netns exec " + router_ + " sysctl -qw net.ipv4.ip_forward=1") &&
                       run("ip" + h + "addr add 10.9.0.2/24 dev en0") && run("ip" + h + "link set en0 up") &&
                       run("ip" + h + "link set lo up") && run("ip" + h + "route add default via 10.9.0.1");
    if (!built) {
        reason_ = "cannot build the namespaces (is iproute2 installed?)";
        return;
    }
    FILE* nft = popen(("ip netns exec " + router_ + " nft -f - >/dev/null 2>&1").c_str(), "w");
    if (nft == nullptr || fputs(kRouterRules, nft) < 0 || pclose(nft) != 0) {
        reason_ = "cannot install the router's masquerade (nftables)";
        return;
    }
    homeFd_ = open(("/run/netns/" + home_).c_str(), O_RDONLY | O_CLOEXEC);
    ok_ = publicFd_ >= 0 && homeFd_ >= 0;
    if (!ok_) reason_ = "cannot open the namespaces";
}

NatNetwork::~NatNetwork() {
    for (pid_t pid : forwarders_) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (publicFd_ >= 0) {
        setns(publicFd_, CLONE_NEWNET);
        close(publicFd_);
    }
    if (homeFd_ >= 0) close(homeFd_);
    if (!home_.empty()) run("ip netns del " + home_);
    if (!router_.empty()) run("ip netns del " + router_);
}

bool NatNetwork::enterHome() {
    return homeFd_ >= 0 && setns(homeFd_, CLONE_NEWNET) == 0;
}

bool NatNetwork::enterPublic() {
    return publicFd_ >= 0 && setns(publicFd_, CLONE_NEWNET) == 0;
}

bool NatNetwork::blockUdp(bool block, uint16_t port) {
    const std::string nft = "ip netns exec " + router_ + " nft ";
    if (!block) return run(nft + "flush chain ip filter forward");
    if (port == 0) return run(nft + "add rule ip filter forward meta l4proto udp drop");
    const std::string p = std::to_string(port);
    return run(nft + "add rule ip filter forward udp dport " + p + " drop") &&
           run(nft + "add rule ip filter forward udp sport " + p + " drop");
}

bool NatNetwork::forwardToLoopback(uint16_t port) {
    const std::string p = std::to_string(port);
    const std::vector<std::string> argv = {"socat", "TCP-LISTEN:" + p + ",bind=203.0.113.2,fork,reuseaddr",
                                           "TCP:127.0.0.1:" + p};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    forwarders_.push_back(pid);
    // Ready once the public address accepts.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (run("socat -u OPEN:/dev/null TCP:203.0.113.2:" + p + ",connect-timeout=1")) return true;
        usleep(20000);
    }
    return false;
}

}  // namespace kesptest
