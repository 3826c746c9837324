#include "relay/connect/p2p/tqStunnedClientBindingReplyRead.h"

#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

bool tqStunnedClientBindingReplyRead::analyzeMessage(const tqByteBuffer& buffer, uint8_t* transactionId,
                                                     const std::string& password) {
    password_ = password;
    integrityVerified_ = false;
    uint16_t type = 0;
    listOfStunAttributes attributes;
    if (!tqStunnedMessageRead::analyzeMessage(buffer, transactionId, &type, attributes)) {
        Logger::Warning("analyzeMessage", "Low level analysis failed\n");
        return false;
    }
    if (type != STUN_BINDING_SUCCESS) {
        Logger::Warning("analyzeMessage", "Unexpected message type (%d)\n", type);
        return false;
    }
    if (!integrityVerified_) {
        Logger::Warning("analyzeMessage", "No message integrity\n");
        return false;
    }
    return true;
}

bool tqStunnedClientBindingReplyRead::getBindingReply(tqStunnedBindingReply& output) {
    reply_.status = 0;
    output = reply_;
    return true;
}

bool tqStunnedClientBindingReplyRead::processAttribute(const tqByteBuffer& buffer, uint16_t type, const uint8_t* value,
                                                       int valueLength, listOfStunAttributes& attributes,
                                                       bool& closingSeen) {
    switch (type) {
        case STUN_USERNAME:
            return splitUserName(value, valueLength, &reply_.leftUser, &reply_.rightUser);
        case STUN_MESSAGE_INTEGRITY:
            if (!verifyIntegrity(buffer, value, valueLength, password_)) return false;
            integrityVerified_ = true;
            closingSeen = true;
            return true;
        case STUN_ATTR_XOR_MAPPED2:
        case STUN_ATTR_XOR_MAPPED_OLD: {
            if (valueLength != 8) return false;
            uint16_t port = 0;
            if (!tqBlock_to_HostPort(value, true, &reply_.mappedAddress, &port)) return false;
            reply_.mappedPort = port;
            return true;
        }
        default:
            return tqStunnedMessageRead::processAttribute(buffer, type, value, valueLength, attributes, closingSeen);
    }
}

}  // namespace Kesp
