#pragma once

#include "relay/core/tqPlatformAbstractionLayer/NetworkInterfaceInfo.h"

#include <string>
#include <vector>

namespace Kesp {

class HostAddress;
struct NAT64Prefix;

/// Local interfaces, the preferred one for outgoing connections and the NAT64
/// prefix. Names are classed by NetworkSettings (kind 0 Wi-Fi/Ethernet,
/// kind 3 cellular). Each call blocks; run on library threads.
class NetworkInterface {
public:
    /// Appends the kind-0 interfaces' IPv4 then IPv6 address, names in byte order.
    static bool getInterfaces(std::vector<NetworkInterfaceInfo>* out);
    /// Appends kind-0 and kind-3 addresses (IPv4 link-local skipped) with their kind.
    static bool getExtendedInterfaces(std::vector<NetworkInterfaceExtendedInfo>* out);
    /// One record per physical kind-0 interface with its hardware address,
    /// names in case-insensitive order.
    static bool getAllPhysicalInterfaces(std::vector<NetworkInterfaceInfo>* out);
    /// The first kind-0 address that reaches the reachability host (only when
    /// there is no kind-0 address, the others).
    static bool getPreferredInterface(HostAddress* out);
    static bool getNat64Prefix(const HostAddress& address, NAT64Prefix* out);
    static bool getPreferredInterfaceNAT64(HostAddress* address, NAT64Prefix* prefix);
    /// Whether the reachability host answers from that local address.
    static bool checkSanity(const HostAddress& address);

    static bool IsIPInRange(const std::string& address, const std::string& network, const std::string& mask);
    /// Case-insensitive order; a name that is a prefix of the other comes first.
    static bool stringCompare(const std::string& a, const std::string& b);
};

}  // namespace Kesp
