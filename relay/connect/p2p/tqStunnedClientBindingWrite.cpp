#include "relay/connect/p2p/tqStunnedClientBindingWrite.h"

#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

tqStunnedClientBindingWrite::tqStunnedClientBindingWrite(const uint8_t* transactionId)
    : tqStunnedMessageWrite(STUN_BINDING_REQUEST, transactionId) {}

bool tqStunnedClientBindingWrite::setBindingRequest(const tqStunnedBindingRequest& request,
                                                    const std::string& peerPassword) {
    const char* refusal = nullptr;
    if (request.tiebreaker == 0) {
        refusal = "No tiebreaker\n";
    } else if (request.priority == 0) {
        refusal = "No priority\n";
    } else if (request.leftUser.empty()) {
        refusal = "No left user size\n";
    } else if (request.rightUser.empty()) {
        refusal = "No Right user size\n";
    } else if (request.useCandidate && !request.controlling) {
        refusal = "Inconsistency betwwen useCandidate and controlling\n";
    }
    if (refusal != nullptr) {
        Logger::Warning("setBindingRequest", "%s", refusal);
        return false;
    }
    request_ = request;
    peerPassword_ = peerPassword;
    return true;
}

bool tqStunnedClientBindingWrite::getStunMessage(tqByteBuffer& output) {
    uint8_t tie[12];
    for (int i = 0; i < 8; ++i) tie[i] = static_cast<uint8_t>(request_.tiebreaker >> (56 - 8 * i));
    for (int i = 0; i < 4; ++i) tie[8 + i] = static_cast<uint8_t>(request_.priority >> (24 - 8 * i));
    const std::string user = request_.leftUser + ":" + request_.rightUser;

    if (request_.useCandidate && !addAttribute(STUN_USE_CANDIDATE, nullptr, 0)) {
        Logger::Warning("getStunMessage", "addAttribute(STUN_USE_CANDIDATE,NULL,0) failed at line %d\n", __LINE__);
        return false;
    }
    if (request_.controlling) {
        if (!addAttribute(STUN_ICECONTROLLING, tie, 8)) {
            Logger::Warning("getStunMessage", "addAttribute(STUN_ICECONTROLLING,tie,8) failed at line %d\n", __LINE__);
            return false;
        }
    } else if (!addAttribute(STUN_ICECONTROLLED, tie, 8)) {
        Logger::Warning("getStunMessage", "addAttribute(STUN_ICECONTROLLED,tie,8) failed at line %d\n", __LINE__);
        return false;
    }
    if (!addAttribute(STUN_USERNAME, reinterpret_cast<const uint8_t*>(user.c_str()), static_cast<int>(user.size()))) {
        Logger::Warning("getStunMessage",
                        "addAttribute(STUN_USERNAME,(uint8_t *)user.c_str(),user.size()) failed at line %d\n",
                        __LINE__);
        return false;
    }
    if (!addAttribute(STUN_PRIORITY, tie + 8, 4)) {
        Logger::Warning("getStunMessage", "addAttribute(STUN_PRIORITY,tie+4,4) failed at line %d\n", __LINE__);
        return false;
    }
    if (!addSoftware()) {
        Logger::Warning("getStunMessage", "addSoftware() failed at line %d\n", __LINE__);
        return false;
    }
    if (!addIntegrity(peerPassword_)) {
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
