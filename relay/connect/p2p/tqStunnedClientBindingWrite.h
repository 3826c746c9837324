#pragma once

#include "relay/connect/p2p/tqStunnedMessageWrite.h"

#include <string>

namespace Kesp {

/// The Binding Request of a connectivity check.
class tqStunnedClientBindingWrite : public tqStunnedMessageWrite {
public:
    explicit tqStunnedClientBindingWrite(const uint8_t* transactionId);
    /// Refuses a record without tiebreaker, priority or user fragments, or
    /// nominating without controlling.
    bool setBindingRequest(const tqStunnedBindingRequest& request, const std::string& peerPassword);
    bool getStunMessage(tqByteBuffer& output) override;

private:
    tqStunnedBindingRequest request_;
    std::string peerPassword_;
};

}  // namespace Kesp
