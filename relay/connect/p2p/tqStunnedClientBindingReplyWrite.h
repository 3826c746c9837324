#pragma once

#include "relay/connect/p2p/tqStunnedMessageWrite.h"

#include <string>

namespace Kesp {

/// The Binding Success Response of a connectivity check.
class tqStunnedClientBindingReplyWrite : public tqStunnedMessageWrite {
public:
    /// Normally the request's transaction ID.
    explicit tqStunnedClientBindingReplyWrite(const uint8_t* transactionId);
    /// Refuses a record without user fragments, port or valid address.
    bool setBindingReply(const tqStunnedBindingReply& reply, const std::string& password);
    bool getStunMessage(tqByteBuffer& output) override;

private:
    tqStunnedBindingReply reply_;
    std::string password_;
};

}  // namespace Kesp
