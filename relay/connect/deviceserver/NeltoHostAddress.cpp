#include "relay/connect/deviceserver/NeltoHostAddress.h"

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstring>

namespace Kesp {

NeltoHostAddress::NeltoHostAddress(const uint8_t* bytes, size_t length) : length_(length) {
    KESP_ASSERT(isValidLength(length));
    std::memcpy(bytes_, bytes, length);
}

void NeltoHostAddress::toHostAddressAndPort(HostAddress& address, uint16_t& port) const {
    const uint8_t mask = OEMConfiguration::getFrameCheckConstant();
    size_t size;
    HostAddress::Type type;
    if (bytes_[0] == 1 && length_ == kIPv4Size) {
        size = 4;
        type = HostAddress::IPv4;
    } else if (bytes_[0] == 2 && length_ == kIPv6Size) {
        size = 16;
        type = HostAddress::IPv6;
    } else {
        address = HostAddress();
        port = 0;
        return;
    }
    uint8_t unmasked[16];
    for (size_t i = 0; i < size; ++i) unmasked[i] = bytes_[1 + i] ^ mask;
    address = HostAddress(type, unmasked);
    port = static_cast<uint16_t>(bytes_[1 + size] << 8 | bytes_[2 + size]);
}

}  // namespace Kesp
