#pragma once

#include "relay/connect/p2p/tqStunnedPair.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include <cstdint>
#include <string>

namespace Kesp {

class tqByteBuffer;
class tqDynaByteBuffer;
class UdpSocket;

/// The 32 characters of the one-time credentials.
inline constexpr char mapp[] = "23456789ABCDEFGHJKLMNPQRSTUVXYZa";

/// Four characters of `mapp` from one strong random number; empty when the
/// generator failed (never a fixed fallback).
std::string random4Chars();
/// One candidate line "x,y,address,port,z"; false for anything else.
bool parseOneLine(const std::string& line, tqStunnedPair& candidate);

namespace tqStunned {

/// Login line, password line, then a line per candidate (public first, then
/// the local address when `withLocal`), and a final NUL. Always true.
bool serializeOffer(const std::string& login, const std::string& password, const listOfStunnedPairs& candidates,
                    tqDynaByteBuffer& output, bool withLocal);
/// The peer's offer; candidates carry only the public half. Without
/// `acceptPrivate`, addresses beginning "192." or "10." are skipped.
bool deserializeOffer(const tqByteBuffer& offer, std::string& login, std::string& password,
                      listOfStunnedPairs& candidates, bool acceptPrivate);
/// Every interface address with the public address and port the configured
/// STUN server sees for a socket bound there. Blocks about a second.
bool gatherCandidates(listOfStunnedPairs& candidates);
bool printPair(const tqStunnedPair& candidate);

}  // namespace tqStunned

/// One probe socket.
struct UdpInfo {
    UdpSocket* socket = nullptr;
    HostAddress mappedAddress;
    uint16_t mappedPort = 0;
    bool resolved = false;
};

/// Learns the public mapping of UDP sockets from the configured STUN server.
class tqStunnedTool_impl {
public:
    static constexpr int kMaxSockets = 20;
    static constexpr uint32_t kBetweenRequestsMs = 10;
    static constexpr uint32_t kWaitMs = 1000;
    static constexpr int kReceiveBuffer = 2048;

    virtual ~tqStunnedTool_impl() = default;
    /// 0 when at least one socket learned its mapping, else -1.
    int getUdpSocketsPublicMapping(int count, UdpInfo* infos);
    bool analyzeBindingReply(UdpInfo& info, const uint8_t* transactionId);
    /// A Binding Success Response to that transaction with a mapped address
    /// (0x8020 preferred, else 0x0001).
    static bool readBindingReply(const tqDynaByteBuffer& datagram, const uint8_t* transactionId, HostAddress* address,
                                 uint16_t* port);

private:
    HostAddress server_;
    int32_t serverPort_ = 0;
};

}  // namespace Kesp
