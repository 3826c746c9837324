#include "relay/connect/p2p/tqStunnedClientBindingReplyWrite.h"

#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

tqStunnedClientBindingReplyWrite::tqStunnedClientBindingReplyWrite(const uint8_t* transactionId)
    : tqStunnedMessageWrite(STUN_BINDING_SUCCESS, transactionId) {}

bool tqStunnedClientBindingReplyWrite::setBindingReply(const tqStunnedBindingReply& reply,
                                                       const std::string& password) {
    const char* refusal = nullptr;
    if (reply.leftUser.empty()) {
        refusal = "No left user size\n";
    } else if (reply.rightUser.empty()) {
        refusal = "No Right user size\n";
    } else if (reply.mappedPort <= 0 || reply.mappedPort > 0xFFFF) {
        refusal = "Invalid port\n";
    } else if (!reply.mappedAddress.isValid()) {
        refusal = "Invalid host\n";
    }
    if (refusal != nullptr) {
        Logger::Warning("setBindingReply", "%s", refusal);
        return false;
    }
    reply_ = reply;
    password_ = password;
    return true;
}

bool tqStunnedClientBindingReplyWrite::getStunMessage(tqByteBuffer& output) {
    const std::string user = reply_.leftUser + ":" + reply_.rightUser;
    if (!addAttribute(STUN_USERNAME, reinterpret_cast<const uint8_t*>(user.c_str()), static_cast<int>(user.size()))) {
        Logger::Warning("getStunMessage",
                        "addAttribute(STUN_USERNAME,(uint8_t *)user.c_str(),user.size()) failed at line %d\n",
                        __LINE__);
        return false;
    }
    uint8_t tie[8];
    if (!tqHostPort_to_Block(reply_.mappedAddress, static_cast<uint16_t>(reply_.mappedPort), true, tie)) return false;
    if (!addAttribute(STUN_ATTR_XOR_MAPPED2, tie, 8)) {
        Logger::Warning("getStunMessage", "addAttribute(STUN_ATTR_XOR_MAPPED2,tie,8) failed at line %d\n", __LINE__);
        return false;
    }
    if (!addSoftware()) {
        Logger::Warning("getStunMessage", "addSoftware() failed at line %d\n", __LINE__);
        return false;
    }
    if (!addIntegrity(password_)) {
        Logger::Warning("getStunMessage", "addIntegrity(peerPassword) failed at line %d\n", __LINE__);
        return false;
    }
    if (!addFingerPrint()) {
        Logger::Warning("getStunMessage", "addFingerPrint() failed at line %d\n", __LINE__);
        return false;
    }
    return tqStunnedMessageWrite::getStunMessage(output);
}

}  // namespace Kesp
