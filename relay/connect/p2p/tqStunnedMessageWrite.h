#pragma once

#include "relay/connect/p2p/tqStunnedTypes.h"

#include <cstdint>
#include <string>

namespace Kesp {

class tqByteBuffer;

/// A STUN message built in place in one datagram's worth of memory: header,
/// then attributes padded to 4 bytes (padding bytes carry their count).
class tqStunnedMessageWrite {
public:
    /// Writes the header with length 0, the magic cookie and the 12 transaction-ID bytes.
    tqStunnedMessageWrite(uint16_t messageType, const uint8_t* transactionId);
    virtual ~tqStunnedMessageWrite() = default;

    /// False, and the message invalid, when the attribute would bring it to 1500 bytes.
    bool addAttribute(uint16_t type, const uint8_t* value, int valueLength);
    bool addSoftware();
    /// HMAC-SHA1 keyed with the password's bytes.
    bool addIntegrity(const std::string& password);
    /// Must be the last attribute.
    bool addFingerPrint();
    /// Sets the header length; copies the message when it is valid.
    virtual bool getStunMessage(tqByteBuffer& output);

    int length() const { return length_; }

protected:
    void tooLarge();

    uint8_t message_[STUN_MAX_MESSAGE];
    int length_ = STUN_HEADER_SIZE;
    bool valid_ = true;
};

}  // namespace Kesp
