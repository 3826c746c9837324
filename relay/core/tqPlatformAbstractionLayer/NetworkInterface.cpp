#include "relay/core/tqPlatformAbstractionLayer/NetworkInterface.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/NAT64Prefix.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace Kesp {

namespace {

struct Collected {
    HostAddress v4;
    HostAddress v6;
    uint8_t hardware[8] = {0};
    uint32_t kind = NetworkSettings::kKindOther;
};

void copyHardware(const ifaddrs* ifa, uint8_t out[8]) {
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
    std::memset(out, 0, 8);
    std::memcpy(out, ll->sll_addr, std::min<size_t>(ll->sll_halen, 8));
}

// Interface name -> addresses, in byte order of the names.
bool collect(bool extended, std::map<std::string, Collected>* byName) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Logger::Error("NetworkIf", "Can't get addresses (getifaddrs error)! %d\n", errno);
        return false;
    }
    for (ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_name == nullptr || ifa->ifa_addr == nullptr) continue;
        const std::string name = ifa->ifa_name;
        const uint32_t kind = NetworkSettings::kindOf(name);
        const bool wanted =
            kind == NetworkSettings::kKindWifiOrEthernet || (extended && kind == NetworkSettings::kKindCellular);
        if (!wanted) continue;
        const int family = ifa->ifa_addr->sa_family;
        if (family == AF_PACKET) {
            copyHardware(ifa, (*byName)[name].hardware);
            (*byName)[name].kind = kind;
            continue;
        }
        if (family != AF_INET && family != AF_INET6) continue;
        const HostAddress address(ifa->ifa_addr);
        if (extended && family == AF_INET &&
            NetworkInterface::IsIPInRange(address.toString(), "169.254.0.0", "255.255.0.0")) {
            continue;
        }
        Collected& c = (*byName)[name];
        c.kind = kind;
        if (family == AF_INET) {
            c.v4 = address;
        } else {
            c.v6 = address;
        }
    }
    freeifaddrs(list);
    return true;
}

template <typename Info>
void fill(Info& info, const std::string& name, const Collected& c, const HostAddress& address) {
    info.name = name;
    std::memcpy(info.hardwareAddress, c.hardware, sizeof info.hardwareAddress);
    info.address = address;
}

uint32_t parseDotted(const std::string& text) {
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return 0;
    return (a << 24) | ((b & 0xFF) << 16) | ((c & 0xFF) << 8) | (d & 0xFF);
}

}  // namespace

bool NetworkInterface::getInterfaces(std::vector<NetworkInterfaceInfo>* out) {
    std::map<std::string, Collected> byName;
    if (!collect(false, &byName)) return false;
    for (const auto& [name, c] : byName) {
        for (const HostAddress* a : {&c.v4, &c.v6}) {
            if (!a->isValid()) continue;
            NetworkInterfaceInfo info;
            fill(info, name, c, *a);
            out->push_back(info);
        }
    }
    return true;
}

bool NetworkInterface::getExtendedInterfaces(std::vector<NetworkInterfaceExtendedInfo>* out) {
    std::map<std::string, Collected> byName;
    if (!collect(true, &byName)) return false;
    for (const auto& [name, c] : byName) {
        for (const HostAddress* a : {&c.v4, &c.v6}) {
            if (!a->isValid()) continue;
            NetworkInterfaceExtendedInfo info;
            fill(info, name, c, *a);
            info.kind = c.kind;
            out->push_back(info);
        }
    }
    return true;
}

bool NetworkInterface::stringCompare(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

bool NetworkInterface::getAllPhysicalInterfaces(std::vector<NetworkInterfaceInfo>* out) {
    out->clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "Cannot enumerate i/s");
        return false;
    }
    std::map<std::string, NetworkInterfaceInfo> byName;
    for (ifaddrs* ifa = list; ifa != nullptr; ifa = ifa->ifa_next) {
        if (ifa->ifa_name == nullptr || ifa->ifa_addr == nullptr || ifa->ifa_addr->sa_family != AF_PACKET) continue;
        const std::string name = ifa->ifa_name;
        if (name.size() < 3 || ifa->ifa_data == nullptr) continue;
        if (NetworkSettings::kindOf(name) != NetworkSettings::kKindWifiOrEthernet) continue;
        NetworkInterfaceInfo& info = byName[name];
        info.name = name;
        copyHardware(ifa, info.hardwareAddress);
    }
    freeifaddrs(list);
    std::vector<std::string> names;
    for (const auto& entry : byName) names.push_back(entry.first);
    std::sort(names.begin(), names.end(), &NetworkInterface::stringCompare);
    for (const std::string& name : names) out->push_back(byName[name]);
    return true;
}

bool NetworkInterface::IsIPInRange(const std::string& address, const std::string& network, const std::string& mask) {
    const uint32_t a = parseDotted(address);
    const uint32_t m = parseDotted(mask);
    const uint32_t low = parseDotted(network) & m;
    const uint32_t high = low | ~m;
    return low <= a && a <= high;
}

bool NetworkInterface::checkSanity(const HostAddress& address) {
    if (!address.isValid()) return false;
    const Socket::Family family = address.type() == HostAddress::IPv6 ? Socket::IPv6 : Socket::IPv4;
    {
        TcpSocket probe(family);
        if (!probe.bind(address, 0)) return false;
    }
    const std::string host = NetworkSettings::reachabilityHost();
    if (host.empty()) return true;  // no probe configured: a usable address is enough
    const uint16_t port = NetworkSettings::reachabilityPort();
    for (const HostAddress& target : HostAddress::ResolveHostName(host, address.type())) {
        TcpSocket socket(family);
        if (!socket.bind(address, 0)) return false;
        if (socket.connect(target, port)) return true;
    }
    return false;
}

bool NetworkInterface::getPreferredInterface(HostAddress* out) {
    *out = HostAddress();
    std::vector<NetworkInterfaceExtendedInfo> all;
    if (!getExtendedInterfaces(&all)) {
        Logger::Error("getPreferredInterface", "Can't get any network interface\n");
        return false;
    }
    const bool anyWifi = std::any_of(all.begin(), all.end(), [](const NetworkInterfaceExtendedInfo& i) {
        return i.kind == NetworkSettings::kKindWifiOrEthernet;
    });
    for (const NetworkInterfaceExtendedInfo& candidate : all) {
        // While Wi-Fi/Ethernet has an address, cellular is never chosen.
        if (anyWifi && candidate.kind != NetworkSettings::kKindWifiOrEthernet) continue;
        if (checkSanity(candidate.address)) {
            *out = candidate.address;
            return true;
        }
    }
    return false;
}

bool NetworkInterface::getNat64Prefix(const HostAddress&, NAT64Prefix* out) {
    out->present = false;
    const std::string probe = NetworkSettings::nat64ProbeName();
    if (probe.empty()) return false;
    const std::vector<HostAddress> found = HostAddress::ResolveHostName(probe, HostAddress::IPv6);
    for (const HostAddress& a : found) {
        if (a.type() != HostAddress::IPv6) continue;
        uint8_t bytes[16];
        size_t len = sizeof bytes;
        if (!a.toBytes(bytes, &len)) continue;
        std::memcpy(out->prefix, bytes, sizeof out->prefix);
        out->present = true;
        return true;
    }
    return false;
}

bool NetworkInterface::getPreferredInterfaceNAT64(HostAddress* address, NAT64Prefix* prefix) {
    *prefix = NAT64Prefix();
    if (!getPreferredInterface(address)) {
        Logger::Error("getPreferredInterfaceAndNat64Prefix", "Can't get any preferred interface\n");
        return false;
    }
    if (!getNat64Prefix(*address, prefix)) {
        Logger::Error("getPreferredInterfaceAndNat64Prefix",
                      "Can't get the nat64 prefix for the preferred interface\n");
        prefix->present = false;
    }
    return true;
}

}  // namespace Kesp
