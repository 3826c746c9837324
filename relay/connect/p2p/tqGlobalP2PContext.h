#pragma once

#include "relay/connect/p2p/tqStunnedPair.h"
#include "relay/connect/p2p/tqStunnedTypes.h"
#include "relay/core/tqPlatformAbstractionLayer/tqClock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesp {

class tqByteBuffer;
class UdpSocket;

/// A binding: a local candidate with its socket (owned by the context), or a
/// remote candidate without one.
struct tqUdpBindings {
    UdpSocket* socket = nullptr;
    tqStunnedPair candidate;
};

/// One entry of the check list.
struct tqUdpBindingPair {
    enum State : int32_t { IDLE = 0, IN_PROGRESS = 1, CONFIRMING = 2, NOMINATED = 3 };

    tqUdpBindings* localBinding = nullptr;
    tqUdpBindings* remoteBinding = nullptr;
    uint32_t nextSendMs = 0;  // on the negotiation clock
    int32_t sentCount = 0;    // since the last state change
    int32_t replyCount = 0;
    uint8_t transactionId[STUN_TRANSACTION_ID_SIZE] = {0};  // one per pair, for every request on it
    int32_t state = IDLE;

    static const char* stateName(int32_t state);
};

/// The ordered check list.
class listOfBindingPairs : public std::vector<tqUdpBindingPair> {
public:
    void dump() const;
};

/// A reduced ICE agent: one UDP socket per local candidate, a check on every
/// local/remote pair with its own pacing, answers to the peer's checks, and a
/// nomination within 3 seconds. Used by one thread at a time.
class tqGlobalP2PContext {
public:
    static constexpr int32_t kSendBufferSize = 32768;
    static constexpr int32_t kReceiveBufferSize = 71680;
    static constexpr uint32_t kStaggerMs = 50;
    static constexpr uint32_t kPriority = 256;
    static constexpr uint64_t kTieBreaker = 256;
    static constexpr uint32_t kRetransmitMs = 200;
    static constexpr uint32_t kAfterReplyMs = 100;
    static constexpr int64_t kNegotiationLimitUs = 3000000;
    static constexpr uint32_t kPollMs = 10;
    static constexpr int kDatagramBuffer = 2000;
    static constexpr int kSmallestDatagram = 21;

    explicit tqGlobalP2PContext(bool controlling);
    virtual ~tqGlobalP2PContext();
    tqGlobalP2PContext(const tqGlobalP2PContext&) = delete;
    tqGlobalP2PContext& operator=(const tqGlobalP2PContext&) = delete;

    bool addLocalBindings(const std::string& localUfrag, const std::string& localPassword,
                          const listOfStunnedPairs& localCandidates);
    bool addRemoteBindings(const std::string& remoteUfrag, const std::string& remotePassword,
                           const listOfStunnedPairs& remoteCandidates);
    /// Every local binding with every remote one, first checks staggered.
    /// False only when no transaction ID could be drawn.
    bool populatePairList();
    /// Sends one check on the pair and schedules the next.
    bool nextState(tqUdpBindingPair& pair);
    bool processBindingRequest(tqUdpBindingPair& pair, const uint8_t* transactionId,
                               const tqStunnedBindingRequest& request);
    bool processBindingReply(tqUdpBindingPair& pair, const uint8_t* transactionId, const tqStunnedBindingReply& reply);
    /// One datagram that arrived on `binding` from the source.
    bool processOneMessage(const tqByteBuffer& datagram, tqUdpBindings* binding, const HostAddress& source,
                           uint16_t sourcePort);
    /// At most one datagram per local binding.
    bool processIncomingData();
    /// One turn of the negotiation loop: the checks that are due, then one
    /// receive pass. True once a pair is nominated.
    bool runPairEngineTurn();
    /// Checks until a pair is nominated (true) or the limit passes (false).
    bool runPairEngine();
    /// populatePairList then runPairEngine; the nominated pair, or none.
    bool negotiateUdpPair(tqUdpBindingPair*& selected);

    bool controlling() const { return controlling_; }
    listOfBindingPairs& pairs() { return pairs_; }
    const std::vector<std::unique_ptr<tqUdpBindings>>& localBindings() const { return local_; }
    const std::vector<std::unique_ptr<tqUdpBindings>>& remoteBindings() const { return remote_; }
    /// Negotiation clock in whole milliseconds.
    uint32_t nowMs() const;
    /// Starts the negotiation clock (runPairEngine does).
    void startClock() { clock_.start(); }

private:
    void changeState(tqUdpBindingPair& pair, int32_t state);
    bool anyNominated() const;
    tqUdpBindingPair* findPair(const tqUdpBindings* binding, const HostAddress& source, uint16_t sourcePort,
                               const uint8_t* transactionId);

    std::string localUfrag_;
    std::string localPassword_;
    std::string remoteUfrag_;
    std::string remotePassword_;
    std::vector<std::unique_ptr<tqUdpBindings>> local_;
    std::vector<std::unique_ptr<tqUdpBindings>> remote_;
    listOfBindingPairs pairs_;
    tqClock clock_;
    const bool controlling_;
};

}  // namespace Kesp
