#include "app/foundation/Reachability.h"

#include "app/foundation/NSString_Additions.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"
#include "platform/system/SystemLog.h"

namespace {

constexpr char kNoAddress[] = "0.0.0.0";
constexpr char kWiFiInterface[] = "en0";
constexpr char kCellularInterface[] = "pdp_ip0";
constexpr char kIPv4[] = "ipv4";
constexpr char kIPv6[] = "ipv6";

std::string key(const char* interface, const char* family) {
    return pf::format("%@/%@", interface, family);
}

}  // namespace

std::optional<pf::Dictionary> Reachability::getIPAddresses() {
    pf::Dictionary addresses;
    auto entries = pf::interfaceAddresses();
    if (!entries) return std::nullopt;
    for (const pf::InterfaceAddress& entry : *entries) {
        if (entry.flags == 0 || !entry.hasAddress) continue;
        const char* family = nullptr;
        if (entry.family == pf::AddressFamily::IPv4) family = kIPv4;
        if (entry.family == pf::AddressFamily::IPv6) family = kIPv6;
        if (!family || !entry.address) continue;
        // A later address of the same interface and family replaces an earlier one.
        addresses.set(pf::format("%@/%@", entry.name, family), *entry.address);
    }
    if (addresses.empty()) return std::nullopt;
    return addresses;
}

std::string Reachability::getIPAddress(bool preferIPv4) {
    const char* first = preferIPv4 ? kIPv4 : kIPv6;
    const char* second = preferIPv4 ? kIPv6 : kIPv4;
    const std::string order[] = {key(kWiFiInterface, first), key(kWiFiInterface, second),
                                 key(kCellularInterface, first), key(kCellularInterface, second)};
    auto addresses = getIPAddresses();
    if (!addresses) return kNoAddress;
    for (const std::string& k : order) {
        if (const std::string* address = (*addresses)[k].string()) return *address;
    }
    return kNoAddress;
}

std::string Reachability::getIPAddress() {
    std::string own = getIPAddress(true);
    if (own != kNoAddress) {
        auto parts = pf::componentsSeparatedByString(own, ".");
        if (parts.size() == 4) {
            parts.pop_back();
            parts.emplace_back(1, '1');
            return pf::componentsJoinedByString(parts, ".");
        }
    }
    return kVLDefaultGatewayAddress;
}

std::string Reachability::getIPAddresPrefix() {
    return ::getIPAddresPrefix(getIPAddress()).value_or(std::string());
}

bool Reachability::ipAddressIsValidForConnectivity(const std::string& address) {
    std::string prefix = getIPAddresPrefix();
    if (prefix.empty()) return false;
    return pf::hasPrefix(address, prefix + ".");
}

std::optional<std::vector<std::string>> Reachability::addressesForHostname(const std::string& hostName) {
    pf::HostResolution resolution = pf::resolveHostName(hostName);
    if (!resolution.succeeded) {
        pf::SystemLog::log(pf::LogLevel::info, "no IP found");
        return std::nullopt;
    }
    if (!resolution.canonicalName) return std::nullopt;
    std::vector<std::string> names{*resolution.canonicalName};
    std::vector<std::string> ipv4;
    std::optional<std::string> previous;
    for (const pf::ResolvedAddress& result : resolution.results) {
        if (result.family == pf::AddressFamily::Other) {
            pf::SystemLog::log("Neither IPv4 nor IPv6!");
            previous.reset();
            continue;
        }
        if (!result.address) {
            pf::SystemLog::log(result.family == pf::AddressFamily::IPv4 ? "inet_ntop failed for v4!\n"
                                                                        : "inet_ntop failed for v6!\n");
            previous.reset();
            continue;
        }
        // The resolver repeats an address once per socket type.
        bool repeated = previous == result.address;
        previous = result.address;
        if (repeated) continue;
        (result.family == pf::AddressFamily::IPv6 ? names : ipv4).push_back(*result.address);
    }
    names.insert(names.end(), ipv4.begin(), ipv4.end());
    return names;
}

long Reachability::addressTypeForAdress(const std::string& address) {
    auto family = pf::addressFamilyOfText(address);
    if (family == pf::AddressFamily::IPv6) return VLAddressTypeIPv6;
    if (family == pf::AddressFamily::IPv4) return VLAddressTypeIPv4;
    return VLAddressTypeUnknown;
}
