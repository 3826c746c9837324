#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesp {

class HostAddress;

/// An endpoint as the device server sends it: family (1 IPv4, 2 IPv6), the
/// address bytes masked with the frame check constant, the port big-endian.
class NeltoHostAddress {
public:
    static constexpr size_t kIPv4Size = 7;
    static constexpr size_t kIPv6Size = 19;

    /// True for the two lengths a block may have; other blocks come from a
    /// broken or hostile peer and are refused by the caller.
    static bool isValidLength(size_t length) { return length == kIPv4Size || length == kIPv6Size; }

    /// `length` must be 7 or 19 (callers check with isValidLength).
    NeltoHostAddress(const uint8_t* bytes, size_t length);

    /// Family 1 or 2 with its length: the unmasked address and the port.
    /// Anything else: an empty address and port 0.
    void toHostAddressAndPort(HostAddress& address, uint16_t& port) const;

private:
    uint8_t bytes_[kIPv6Size] = {};
    size_t length_;
};

}  // namespace Kesp
