#pragma once

// The machine's own interface addresses and the system resolver, as the
// reachability helpers read them. Addresses are texts in the platform's
// usual forms ("10.0.1.23", "fe80::1").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class AddressFamily { IPv4, IPv6, Other };

/// One entry of the system's interface list.
struct InterfaceAddress {
    std::string name;
    /// The interface's flags word (IFF_… bits); zero for none.
    unsigned flags = 0;
    /// Whether the entry carries an address at all.
    bool hasAddress = false;
    AddressFamily family = AddressFamily::Other;
    /// The address as text; none for another family or when it could not be converted.
    std::optional<std::string> address;
};

/// Every entry, in the system's order; none when the list cannot be read.
std::optional<std::vector<InterfaceAddress>> interfaceAddresses();

/// Where `interfaceAddresses` reads from: tests give the phone an address of
/// their choosing. An empty source restores the system's list.
using InterfaceAddressSource = std::function<std::optional<std::vector<InterfaceAddress>>()>;
void setInterfaceAddressSource(InterfaceAddressSource source);

/// One result of a host-name resolution.
struct ResolvedAddress {
    AddressFamily family = AddressFamily::Other;
    /// The address as text; none for another family or when it could not be converted.
    std::optional<std::string> address;
};

struct HostResolution {
    bool succeeded = false;
    /// The resolver's message when it failed.
    std::string error;
    /// The canonical name the first result carries.
    std::optional<std::string> canonicalName;
    /// In the resolver's order, one entry per result (the resolver repeats an
    /// address once per socket type).
    std::vector<ResolvedAddress> results;
};

/// Resolves a name with the system resolver, asking for the canonical name
/// and nothing else. Literal addresses resolve to themselves.
HostResolution resolveHostName(const std::string& name);

/// The family of a literal address text: "192.168.1.7" IPv4, "fe80::1" IPv6; none for anything else.
std::optional<AddressFamily> addressFamilyOfText(std::string_view text);

/// A socket address: a family, its address bytes (4 or 16) and a port.
struct SocketAddress {
    AddressFamily family = AddressFamily::Other;
    std::vector<std::uint8_t> bytes;
    std::uint16_t port = 0;

    /// The all-zero IPv6 address, which stands for the default route.
    static SocketAddress ipv6Any();
    /// From a literal address text; none when it is not one.
    static std::optional<SocketAddress> fromText(std::string_view text, std::uint16_t port = 0);
    /// The address as text; none for an address that is neither IPv4 nor IPv6.
    std::optional<std::string> text() const;
    bool isAny() const;
    bool isLoopback() const;

    bool operator==(const SocketAddress&) const = default;
};

}  // namespace pf
