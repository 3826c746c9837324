#include "relay/connect/p2p/tqStunnedClientBindingRead.h"

#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

bool tqStunnedClientBindingRead::analyzeMessage(const tqByteBuffer& buffer, uint8_t* transactionId,
                                                const std::string& password) {
    password_ = password;
    integrityVerified_ = false;
    uint16_t type = 0;
    listOfStunAttributes attributes;
    if (!tqStunnedMessageRead::analyzeMessage(buffer, transactionId, &type, attributes)) {
        Logger::Warning("analyzeMessage", "Low level analysis failed\n");
        return false;
    }
    if (type != STUN_BINDING_REQUEST) {
        Logger::Warning("analyzeMessage", "Unexpected message type (%d)\n", type);
        return false;
    }
    if (!integrityVerified_) {
        Logger::Warning("analyzeMessage", "No message integrity\n");
        return false;
    }
    return true;
}

bool tqStunnedClientBindingRead::getBindingRequest(tqStunnedBindingRequest& output) {
    request_.status = 0;
    output = request_;
    return true;
}

bool tqStunnedClientBindingRead::processAttribute(const tqByteBuffer& buffer, uint16_t type, const uint8_t* value,
                                                  int valueLength, listOfStunAttributes& attributes,
                                                  bool& closingSeen) {
    switch (type) {
        case STUN_USERNAME:
            return splitUserName(value, valueLength, &request_.leftUser, &request_.rightUser);
        case STUN_MESSAGE_INTEGRITY:
            if (!verifyIntegrity(buffer, value, valueLength, password_)) return false;
            integrityVerified_ = true;
            closingSeen = true;
            return true;
        case STUN_PRIORITY:
            if (valueLength != 4) return false;
            request_.priority =
                (uint32_t(value[0]) << 24) | (uint32_t(value[1]) << 16) | (uint32_t(value[2]) << 8) | value[3];
            return true;
        case STUN_USE_CANDIDATE:
            if (valueLength != 0) return false;
            request_.useCandidate = true;
            return true;
        case STUN_ICECONTROLLED:
        case STUN_ICECONTROLLING: {
            if (valueLength != 8) return false;
            request_.controlling = type == STUN_ICECONTROLLING;
            uint64_t tie = 0;
            for (int i = 0; i < 8; ++i) tie = (tie << 8) | value[i];
            request_.tiebreaker = tie;
            return true;
        }
        default:
            return tqStunnedMessageRead::processAttribute(buffer, type, value, valueLength, attributes, closingSeen);
    }
}

}  // namespace Kesp
