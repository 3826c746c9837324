#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

/// An IPv4 or IPv6 address (no port: operations that need one take it apart).
class HostAddress {
public:
    /// IPv4 and IPv6 equal the platform's address families, so a type can be
    /// handed to the resolver as a family.
    enum Type : int32_t { None = 0, Invalid = 1, IPv4 = AF_INET, IPv6 = AF_INET6 };
    enum SpecialAddress : int32_t {
        NullAddress = 0,
        LocalHost = 1,      // 127.0.0.1
        LocalHostIPv6 = 2,  // ::1
        Broadcast = 3,      // 255.255.255.255
        AnyIPv4 = 4,        // 0.0.0.0
        AnyIPv6 = 5,        // ::
    };

    HostAddress() = default;
    explicit HostAddress(SpecialAddress special);
    /// Numeric IPv4 first, then numeric IPv6; anything else is Invalid.
    explicit HostAddress(const std::string& text);
    /// IPv4 and IPv6 socket addresses (flow information and scope kept); other families are Invalid.
    explicit HostAddress(const sockaddr* address);
    /// 4 bytes for IPv4, 16 for IPv6; any other type is Invalid.
    HostAddress(Type type, const uint8_t* bytes);

    Type type() const { return type_; }
    bool isValid() const { return type_ == IPv4 || type_ == IPv6; }
    /// Numeric text; empty for None and Invalid.
    std::string toString() const;
    /// Addresses of other types than IPv4/IPv6 always count as different.
    bool operator!=(const HostAddress& other) const;
    /// Copies 4 or 16 address bytes when *length allows; sets *length.
    bool toBytes(uint8_t* out, size_t* length) const;

    /// The socket address with the given port; false for None/Invalid.
    bool toSockAddr(uint16_t port, sockaddr_storage* out, socklen_t* length) const;

    /// The first address the resolver gives for the family of the type (None: any); empty on failure.
    static HostAddress FromHostName(const std::string& name, Type type);
    /// Every address, in resolver order; IPv4 ones are dropped when any IPv6
    /// one is among them. Empty on failure. Uses the configured DNS server
    /// when there is one (NetworkSettings), else the system resolver.
    static std::vector<HostAddress> ResolveHostName(const std::string& name, Type type);

private:
    Type type_ = None;
    union {
        sockaddr_in v4;
        sockaddr_in6 v6;
    } addr_{};
};

}  // namespace Kesp
