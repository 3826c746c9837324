#pragma once

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

/// Deployment settings of the network layer, process-wide. The host
/// application sets them before it opens streams.
class NetworkSettings {
public:
    /// Interface kinds: 0 Wi-Fi/Ethernet, 3 cellular, 4 other.
    static constexpr uint32_t kKindWifiOrEthernet = 0;
    static constexpr uint32_t kKindCellular = 3;
    static constexpr uint32_t kKindOther = 4;

    struct InterfaceClass {
        std::string prefix;  // interface names that begin with it (case-sensitive)
        uint32_t kind;
    };
    struct DnsServer {
        HostAddress address;  // empty: the system resolver
        uint16_t port = 53;
    };

    /// The host probed (TCP) to tell whether a local address reaches the
    /// internet. Empty: no probe, an address counts as usable when a socket binds to it.
    static std::string reachabilityHost();
    static uint16_t reachabilityPort();
    static void setReachabilityHost(const std::string& host, uint16_t port = 80);

    /// An IPv4-only name resolved for IPv6 to learn the network's NAT64
    /// prefix. Empty: no NAT64 discovery.
    static std::string nat64ProbeName();
    static void setNat64ProbeName(const std::string& name);

    /// Name lookups go to this server when set (IPv4 address).
    static DnsServer dnsServer();
    static void setDnsServer(const HostAddress& address, uint16_t port = 53);

    /// Which interface names count as which kind. The default maps the
    /// usual Linux names: en*, eth*, wl* (kind 0); pdp*, ppp*, wwan* (kind 3).
    static std::vector<InterfaceClass> interfaceClasses();
    static void setInterfaceClasses(const std::vector<InterfaceClass>& classes);
    /// The kind of an interface name, kKindOther when no class matches.
    static uint32_t kindOf(const std::string& interfaceName);

    /// Back to the defaults.
    static void reset();
};

}  // namespace Kesp
