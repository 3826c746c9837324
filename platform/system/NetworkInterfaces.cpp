/*
 * Turns the system's linked lists and binary addresses into C++ values that own their data.
 * Interface listing and name resolution share two helpers for family and text, so an entry of
 * another family is kept but has no text. A replaceable source behind a mutex can take the place
 * of the interface list, while name resolution goes straight to the system. Socket addresses hold
 * raw bytes in network order, which the conversions and the any and loopback tests rely on.
 */
#include "platform/system/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace pf {

namespace {

AddressFamily familyOf(int family) {
    if (family == AF_INET) return AddressFamily::IPv4;
    if (family == AF_INET6) return AddressFamily::IPv6;
    return AddressFamily::Other;
}

/// The text of a socket address of either family; none when it cannot be converted.
std::optional<std::string> textOf(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) {
        char buffer[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (!::inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) return std::nullopt;
        return std::string(buffer);
    }
    if (address->sa_family == AF_INET6) {
        char buffer[INET6_ADDRSTRLEN];
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // Only the address field is converted, so an IPv6 scope is not part of the text: a
        // link-local address reads "fe80::1", without an interface suffix.
        if (!::inet_ntop(AF_INET6, &in6->sin6_addr, buffer, sizeof buffer)) return std::nullopt;
        return std::string(buffer);
    }
    return std::nullopt;
}

}  // namespace

namespace {

std::mutex& interfaceSourceMutex() {
    static std::mutex m;
    return m;
}

InterfaceAddressSource& interfaceSource() {
    // Allocated once and never destroyed, so the source object stays usable while other statics
    // are being destroyed at exit.
    static auto* source = new InterfaceAddressSource();
    return *source;
}

}  // namespace

void setInterfaceAddressSource(InterfaceAddressSource source) {
    std::lock_guard lock(interfaceSourceMutex());
    interfaceSource() = std::move(source);
}

std::optional<std::vector<InterfaceAddress>> interfaceAddresses() {
    InterfaceAddressSource source;
    {
        // The source is copied under the lock but called after its release, so it may itself call
        // `setInterfaceAddressSource` without deadlocking.
        std::lock_guard lock(interfaceSourceMutex());
        source = interfaceSource();
    }
    if (source) return source();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    // Frees the whole list on every way out, exceptions included; the loop below only borrows the
    // entries.
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(list, ::freeifaddrs);
    std::vector<InterfaceAddress> out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        InterfaceAddress a;
        a.name = entry->ifa_name ? entry->ifa_name : "";
        a.flags = entry->ifa_flags;
        // The system may list an interface without an address; such an entry is kept, with family
        // Other and no text.
        a.hasAddress = entry->ifa_addr != nullptr;
        if (a.hasAddress) {
            a.family = familyOf(entry->ifa_addr->sa_family);
            a.address = textOf(entry->ifa_addr);
        }
        out.push_back(std::move(a));
    }
    return out;
}

HostResolution resolveHostName(const std::string& name) {
    HostResolution resolution;
    // Zeroed hints leave family and socket type open, so IPv4 and IPv6 results can both appear.
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* results = nullptr;
    int status = ::getaddrinfo(name.c_str(), nullptr, &hints, &results);
    if (status != 0) {
        resolution.error = ::gai_strerror(status);
        return resolution;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(results, ::freeaddrinfo);
    resolution.succeeded = true;
    if (results && results->ai_canonname) resolution.canonicalName = std::string(results->ai_canonname);
    for (const addrinfo* r = results; r; r = r->ai_next) {
        ResolvedAddress address;
        address.family = r->ai_addr ? familyOf(r->ai_addr->sa_family) : AddressFamily::Other;
        address.address = textOf(r->ai_addr);
        resolution.results.push_back(std::move(address));
    }
    return resolution;
}

std::optional<AddressFamily> addressFamilyOfText(std::string_view text) {
    auto address = SocketAddress::fromText(text);
    if (!address) return std::nullopt;
    return address->family;
}

SocketAddress SocketAddress::ipv6Any() {
    SocketAddress a;
    a.family = AddressFamily::IPv6;
    // The bytes must really be there: `isAny` answers false for an empty address.
    a.bytes.assign(16, 0);
    return a;
}

std::optional<SocketAddress> SocketAddress::fromText(std::string_view text, std::uint16_t port) {
    // `inet_pton` needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    SocketAddress a;
    a.port = port;
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, copy.c_str(), &v4) == 1) {
        a.family = AddressFamily::IPv4;
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v4);
        a.bytes.assign(p, p + 4);
        return a;
    }
    if (::inet_pton(AF_INET6, copy.c_str(), &v6) == 1) {
        a.family = AddressFamily::IPv6;
        a.bytes.assign(v6.s6_addr, v6.s6_addr + 16);
        return a;
    }
    return std::nullopt;
}

std::optional<std::string> SocketAddress::text() const {
    // The fields are public and can disagree; `inet_ntop` reads 4 or 16 bytes by family alone, so
    // the size check prevents a read past the vector.
    if (family == AddressFamily::IPv4 && bytes.size() == 4) {
        char buffer[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, bytes.data(), buffer, sizeof buffer)) return std::string(buffer);
    } else if (family == AddressFamily::IPv6 && bytes.size() == 16) {
        char buffer[INET6_ADDRSTRLEN];
        if (::inet_ntop(AF_INET6, bytes.data(), buffer, sizeof buffer)) return std::string(buffer);
    }
    return std::nullopt;
}

bool SocketAddress::isAny() const {
    // `all_of` is true for an empty range, hence the first test.
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool SocketAddress::isLoopback() const {
    if (family == AddressFamily::IPv4 && bytes.size() == 4) return bytes[0] == 127;
    if (family == AddressFamily::IPv6 && bytes.size() == 16) {
        return std::all_of(bytes.begin(), bytes.end() - 1, [](std::uint8_t b) { return b == 0; }) && bytes[15] == 1;
    }
    return false;
}

}  // namespace pf
