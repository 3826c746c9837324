#pragma once

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

// Message types and attributes of the connectivity checks (RFC 5389, RFC 5245).
inline constexpr uint16_t STUN_BINDING_REQUEST = 0x0001;
inline constexpr uint16_t STUN_BINDING_SUCCESS = 0x0101;
inline constexpr uint32_t STUN_MAGIC_COOKIE = 0x2112A442;
inline constexpr uint32_t STUN_FINGERPRINT_XOR = 0x5354554e;
inline constexpr int STUN_HEADER_SIZE = 20;
inline constexpr int STUN_TRANSACTION_ID_SIZE = 12;
// One datagram of a standard Ethernet path.
inline constexpr int STUN_MAX_MESSAGE = 1500;

inline constexpr uint16_t STUN_MAPPED_ADDRESS = 0x0001;
inline constexpr uint16_t STUN_USERNAME = 0x0006;
inline constexpr uint16_t STUN_MESSAGE_INTEGRITY = 0x0008;
inline constexpr uint16_t STUN_ATTR_XOR_MAPPED2 = 0x0020;
inline constexpr uint16_t STUN_PRIORITY = 0x0024;
inline constexpr uint16_t STUN_USE_CANDIDATE = 0x0025;
inline constexpr uint16_t STUN_ATTR_XOR_MAPPED_OLD = 0x8020;
inline constexpr uint16_t STUN_SOFTWARE = 0x8022;
inline constexpr uint16_t STUN_FINGERPRINT = 0x8028;
inline constexpr uint16_t STUN_ICECONTROLLED = 0x8029;
inline constexpr uint16_t STUN_ICECONTROLLING = 0x802A;

inline constexpr char STUN_SOFTWARE_NAME[] = "fxfxfx";

/// What a connectivity-check request carries.
struct tqStunnedBindingRequest {
    int32_t status = -1;  // 0 once a reader handed the record out
    bool controlling = false;
    std::string leftUser;   // the receiver's user fragment
    std::string rightUser;  // the sender's user fragment
    uint32_t priority = 0;
    uint64_t tiebreaker = 0;
    bool useCandidate = false;
};

/// What a connectivity-check success response carries.
struct tqStunnedBindingReply {
    int32_t status = 0;
    std::string leftUser;
    std::string rightUser;
    HostAddress mappedAddress;
    int32_t mappedPort = 0;
};

/// An attribute no reader interprets.
struct tqStunAttribute {
    int32_t type = 0;
    tqDynaByteBuffer value;
};
using listOfStunAttributes = std::vector<tqStunAttribute>;

}  // namespace Kesp
