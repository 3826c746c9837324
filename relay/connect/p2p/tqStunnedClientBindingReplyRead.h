#pragma once

#include "relay/connect/p2p/tqStunnedMessageRead.h"

#include <string>

namespace Kesp {

/// Reads the Binding Success Response of a connectivity check; accepted only
/// with a MESSAGE-INTEGRITY verified under the password.
class tqStunnedClientBindingReplyRead : public tqStunnedMessageRead {
public:
    bool analyzeMessage(const tqByteBuffer& buffer, uint8_t* transactionId, const std::string& password);
    /// Always true; status 0.
    bool getBindingReply(tqStunnedBindingReply& output);

protected:
    bool processAttribute(const tqByteBuffer& buffer, uint16_t type, const uint8_t* value, int valueLength,
                          listOfStunAttributes& attributes, bool& closingSeen) override;

private:
    tqStunnedBindingReply reply_;
    std::string password_;
    bool integrityVerified_ = false;
};

}  // namespace Kesp
