#pragma once

#include "relay/connect/p2p/tqStunnedTypes.h"

#include <cstdint>
#include <string>

namespace Kesp {

class tqByteBuffer;

/// Walks a STUN message: header checks, then each attribute handed to
/// processAttribute. The base checks FINGERPRINT and collects the rest.
class tqStunnedMessageRead {
public:
    virtual ~tqStunnedMessageRead() = default;

    /// 1 for a well-formed Binding Request, 2 for a Binding Success Response, 0 otherwise.
    static int peekMessageType(const tqByteBuffer& buffer);

    bool analyzeMessage(const tqByteBuffer& buffer, uint8_t* transactionId, uint16_t* messageType,
                        listOfStunAttributes& attributes);

protected:
    /// `value` points into `buffer`; `closingSeen` turns true after FINGERPRINT
    /// (and, in the binding readers, a verified MESSAGE-INTEGRITY).
    virtual bool processAttribute(const tqByteBuffer& buffer, uint16_t type, const uint8_t* value, int valueLength,
                                  listOfStunAttributes& attributes, bool& closingSeen);

    // Shared by the binding readers.
    /// MESSAGE-INTEGRITY at `value` recomputed over the bytes before it; compared in constant time.
    static bool verifyIntegrity(const tqByteBuffer& buffer, const uint8_t* value, int valueLength,
                                const std::string& password);
    /// USERNAME must be exactly two non-empty fragments around ':'.
    static bool splitUserName(const uint8_t* value, int valueLength, std::string* left, std::string* right);
};

}  // namespace Kesp
