#pragma once

#include "relay/core/serialize/TlvTypes.h"

#include <cstdint>

namespace Kesp {

/// Where the builders queue an admin message (the engine's admin queue).
class tqMuxerAdminSender {
public:
    virtual ~tqMuxerAdminSender() = default;
    virtual bool sendAdminPacket(uint32_t command, const uint8_t* body, int length) = 0;
};

namespace tqMuxerMessage {

inline constexpr uint32_t kSTRQ = tqTag("STRQ");
inline constexpr uint32_t kSTRR = tqTag("STRR");
inline constexpr uint32_t kCNTQ = tqTag("CNTQ");
inline constexpr uint32_t kCNTR = tqTag("CNTR");
inline constexpr uint32_t kDCNQ = tqTag("DCNQ");
inline constexpr uint32_t kDCNR = tqTag("DCNR");
inline constexpr uint32_t kCLSQ = tqTag("CLSQ");
inline constexpr uint32_t kECPI = tqTag("ECPI");
inline constexpr uint32_t kECPO = tqTag("ECPO");
inline constexpr uint32_t kSYNL = tqTag("SYNL");
inline constexpr uint32_t kSYNM = tqTag("SYNM");
/// The connection id's tag: "ID" and two spaces.
inline constexpr uint32_t kTagID = 0x49442020;
inline constexpr uint32_t kServerMagic = tqTag("TQFX");
inline constexpr uint32_t kStartAppCode = 0x1234;
inline constexpr uint32_t kMappedAppCode = 1234;

/// Connection reply statuses.
enum ConnectStatus : uint32_t { kAccepted = 0, kDuplicateId = 2, kRefused = 3, kNoFreeSlot = 4 };

bool sendSTRQ(tqMuxerAdminSender& to, uint32_t appCode, uint32_t appVersion);
bool sendSTRR(tqMuxerAdminSender& to, bool accepted, uint32_t serverMagic, uint32_t serverVersion);
bool sendConnectionRequest(tqMuxerAdminSender& to, uint16_t port, uint32_t appCode, uint32_t connectionId);
bool sendCNTR(tqMuxerAdminSender& to, uint32_t status, uint16_t slot, uint32_t connectionId);
bool sendDCNR(tqMuxerAdminSender& to, bool found, uint16_t slot);
bool sendCLSQ(tqMuxerAdminSender& to);
bool sendPingOrPong(tqMuxerAdminSender& to, bool pong, uint32_t counter);
/// The body of a stream's own disconnect request (at most 16 bytes); its length or -1.
int buildDCNQ(uint8_t* out, int capacity, uint16_t slot);

bool analyzeSTRQ(int length, const uint8_t* body, uint32_t& appCode, uint32_t& appVersion);
bool analyzeSTRR(int length, const uint8_t* body, uint32_t& serverMagic, uint32_t& serverVersion, bool& accepted);
bool analyzeCNTQ(int length, const uint8_t* body, uint16_t& port, uint32_t& connectionId, uint32_t& appCode);
bool analyzeCNTR(int length, const uint8_t* body, uint16_t& slot, uint32_t& status, uint32_t& connectionId);
bool analyzeDCNQ(int length, const uint8_t* body, uint16_t& slot);
bool analyzeDCNR(int length, const uint8_t* body, uint16_t& slot, uint32_t& status);
bool analyzePingOrPong(int length, const uint8_t* body, uint32_t& counter);

}  // namespace tqMuxerMessage
}  // namespace Kesp
