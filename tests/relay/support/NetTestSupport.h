#pragma once

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "support/Fixtures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace kesptest {

/// Moves this test process (each test case runs in its own) into a fresh
/// network namespace with only a loopback interface, so the test can make
/// interfaces of its own. Threads and children made afterwards share it; it
/// goes away with the process.
class PrivateNetwork {
public:
    PrivateNetwork() {
        if (unshare(CLONE_NEWNET) != 0) {
            reason_ = "network namespaces are not available here (unshare: " + std::string(strerror(errno)) + ")";
            return;
        }
        if (!ip("link set lo up")) {
            reason_ = "cannot configure the private network (is iproute2 installed?)";
            return;
        }
        ok_ = true;
    }
    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }

    /// Runs "ip <args>" quietly; true on success.
    static bool ip(const std::string& args) { return std::system(("ip " + args + " >/dev/null 2>&1").c_str()) == 0; }

    /// A veth pair with the named end carrying a fixed MAC; both ends up, no
    /// automatic IPv6 link-local address.
    static bool addInterface(const std::string& name, const std::string& mac) {
        const std::string peer = "p" + name;
        return ip("link add " + name + " type veth peer name " + peer) && ip("link set " + name + " address " + mac) &&
               ip("link set " + name + " addrgenmode none") && ip("link set " + peer + " addrgenmode none") &&
               ip("link set " + name + " up") && ip("link set " + peer + " up");
    }
    static bool addAddress(const std::string& name, const std::string& cidr) {
        const bool v6 = cidr.find(':') != std::string::npos;
        return ip(std::string(v6 ? "-6 " : "") + "addr add " + cidr + " dev " + name + (v6 ? " nodad" : ""));
    }

private:
    bool ok_ = false;
    std::string reason_;
};

#define KESP_NEED_PRIVATE_NETWORK(net) \
    kesptest::PrivateNetwork net;      \
    if (!net.ok()) GTEST_SKIP() << "skipped: " << net.reason()

/// A child process whose first output line the test reads; ended with the test.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    /// The first line, within a bound (empty when none came). The bound only
    /// ends a hang: an interpreter starting beside a build may take seconds.
    std::string firstLine(int boundMs = 30000) {
        std::string line;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, boundMs) <= 0) return "";
            char c;
            if (read(out_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

/// The test DNS responder on 127.0.0.1; port() is 0 when it did not start.
class DnsResponder {
public:
    explicit DnsResponder(const std::vector<std::string>& records) : child_(command(records)) {
        const std::string line = child_.firstLine();
        port_ = line.empty() ? 0 : static_cast<uint16_t>(std::stoi(line));
    }
    uint16_t port() const { return port_; }

private:
    static std::vector<std::string> command(const std::vector<std::string>& records) {
        std::vector<std::string> argv{"/usr/bin/python3", pftest::fixturePath("relay/dns_responder.py")};
        argv.insert(argv.end(), records.begin(), records.end());
        return argv;
    }
    ChildProcess child_;
    uint16_t port_ = 0;
};

/// A plain listening socket (the test's peer), written with raw POSIX calls.
class Listener {
public:
    explicit Listener(const std::string& address = "127.0.0.1", int backlog = 16) {
        const Kesp::HostAddress a(address);
        fd_ = socket(a.type() == Kesp::HostAddress::IPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage ss;
        socklen_t len;
        a.toSockAddr(0, &ss, &len);
        const int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&ss), len) != 0 || listen(fd_, backlog) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
        port_ = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                               : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }
    uint16_t port() const { return port_; }
    /// One accepted connection within a bound, -1 otherwise.
    int accept(int boundMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, boundMs) <= 0) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void closeNow() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

/// The local address of a connected descriptor, as text.
inline std::string localAddressOf(int fd) {
    sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "";
    return Kesp::HostAddress(reinterpret_cast<sockaddr*>(&ss)).toString();
}
inline std::string peerAddressOf(int fd) {
    sockaddr_storage ss;
    socklen_t len = sizeof ss;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "";
    return Kesp::HostAddress(reinterpret_cast<sockaddr*>(&ss)).toString();
}

}  // namespace kesptest
