#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kesptest {

/// A home network behind a masquerading router: this process moves into a
/// fresh "public" namespace (p0 = 203.0.113.2); a router namespace (r1 =
/// 203.0.113.1 masquerading for r0 = 10.9.0.1) joins it to a home namespace
/// (en0 = 10.9.0.2, default route via the router). A thread that enters the
/// home namespace makes its sockets, threads and children there. Needs root.
class NatNetwork {
public:
    static constexpr const char* kPublicAddress = "203.0.113.2";
    static constexpr const char* kRouterAddress = "203.0.113.1";
    static constexpr const char* kHomeAddress = "10.9.0.2";

    NatNetwork();
    ~NatNetwork();
    NatNetwork(const NatNetwork&) = delete;
    NatNetwork& operator=(const NatNetwork&) = delete;

    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }

    /// Moves the calling thread into the home or back into the public namespace.
    bool enterHome();
    bool enterPublic();
    /// The router drops (or again forwards) the UDP datagrams to or from
    /// `port` (0: every one).
    bool blockUdp(bool block, uint16_t port = 0);
    /// A TCP port on the public address that leads to the same port on this
    /// namespace's loopback (the kit's peers listen there).
    bool forwardToLoopback(uint16_t port);

private:
    bool run(const std::string& command) const;

    bool ok_ = false;
    std::string reason_;
    std::string home_, router_;
    int publicFd_ = -1;
    int homeFd_ = -1;
    std::vector<pid_t> forwarders_;
};

#define KESP_NEED_NAT_NETWORK(net) \
    kesptest::NatNetwork net;      \
    if (!net.ok()) GTEST_SKIP() << "skipped: " << net.reason()

}  // namespace kesptest
