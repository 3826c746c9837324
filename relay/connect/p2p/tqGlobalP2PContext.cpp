#include "relay/connect/p2p/tqGlobalP2PContext.h"

#include "relay/connect/p2p/tqStunnedClientBindingRead.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyRead.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyWrite.h"
#include "relay/connect/p2p/tqStunnedClientBindingWrite.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RandomDataGenerator.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"

#include <cstring>

namespace Kesp {

const char* tqUdpBindingPair::stateName(int32_t state) {
    switch (state) {
        case IDLE:
            return "IDLE";
        case IN_PROGRESS:
            return "IN_PROGRESS";
        case CONFIRMING:
            return "CONFIRMING";
        case NOMINATED:
            return "NOMINATED";
        default:
            return "????";
    }
}

void listOfBindingPairs::dump() const {
    int index = 0;
    for (const tqUdpBindingPair& pair : *this) {
        const tqStunnedPair& local = pair.localBinding->candidate;
        const tqStunnedPair& remote = pair.remoteBinding->candidate;
        Logger::Warning("dump", "[%d] Local:%s:%d <-> Remote : %s:%d %s\n", index++,
                        local.localAddress.toString().c_str(), local.localPort, remote.publicAddress.toString().c_str(),
                        remote.publicPort, tqUdpBindingPair::stateName(pair.state));
    }
}

tqGlobalP2PContext::tqGlobalP2PContext(bool controlling) : controlling_(controlling) {}

tqGlobalP2PContext::~tqGlobalP2PContext() {
    for (auto& binding : local_) {
        if (binding->socket != nullptr) {
            binding->socket->close();
            delete binding->socket;
            binding->socket = nullptr;
        }
    }
}

uint32_t tqGlobalP2PContext::nowMs() const {
    return static_cast<uint32_t>(clock_.elapsed() / 1000);
}

bool tqGlobalP2PContext::addLocalBindings(const std::string& localUfrag, const std::string& localPassword,
                                          const listOfStunnedPairs& candidates) {
    localUfrag_ = localUfrag;
    localPassword_ = localPassword;
    if (candidates.empty()) {
        Logger::Warning("addLocalBindings", "No local candidates \n");
        return false;
    }
    for (const tqStunnedPair& candidate : candidates) {
        if (!candidate.localAddress.isValid() || candidate.localPort <= 0 || candidate.localPort > 65535) {
            Logger::Warning("addLocalBindings", "Invalid local Host in localCandidate\n");
            return false;
        }
        auto* socket = new UdpSocket(candidate.localAddress.type());
        socket->setSocketReuseAddr(true);
        if (!socket->bind(candidate.localAddress, static_cast<uint16_t>(candidate.localPort))) {
            Logger::Warning("addLocalBindings", "Cannot bind local socket to %s:%d\n",
                            candidate.localAddress.toString().c_str(), candidate.localPort);
            delete socket;
            return false;
        }
        socket->setSocketNonBlocking(true);
        socket->setSendBufferSize(kSendBufferSize);
        socket->setReceiveBufferSize(kReceiveBufferSize);
        auto binding = std::make_unique<tqUdpBindings>();
        binding->socket = socket;
        binding->candidate = candidate;
        local_.push_back(std::move(binding));
    }
    return true;
}

bool tqGlobalP2PContext::addRemoteBindings(const std::string& remoteUfrag, const std::string& remotePassword,
                                           const listOfStunnedPairs& candidates) {
    remoteUfrag_ = remoteUfrag;
    remotePassword_ = remotePassword;
    if (candidates.empty()) {
        Logger::Warning("addRemoteBindings", "No remotes candidates \n");
        return false;
    }
    for (const tqStunnedPair& candidate : candidates) {
        if (candidate.publicPort <= 0 || candidate.publicPort > 65535 ||
            candidate.publicAddress.type() != HostAddress::IPv4)
            continue;
        auto binding = std::make_unique<tqUdpBindings>();
        binding->candidate = candidate;
        remote_.push_back(std::move(binding));
    }
    if (remote_.empty()) {
        Logger::Warning("addRemoteBindings", "Found no usable remote binding in provied list!!\n");
        return false;
    }
    return true;
}

void tqGlobalP2PContext::changeState(tqUdpBindingPair& pair, int32_t state) {
    Logger::Warning("changeState", "[PairStateChange]Changing state %s=>%s\n", tqUdpBindingPair::stateName(pair.state),
                    tqUdpBindingPair::stateName(state));
    pair.state = state;
}

bool tqGlobalP2PContext::populatePairList() {
    RandomDataGenerator random;
    random.initialize();
    pairs_.clear();
    uint32_t k = 0;
    for (auto& local : local_) {
        for (auto& remote : remote_) {
            tqUdpBindingPair pair;
            pair.localBinding = local.get();
            pair.remoteBinding = remote.get();
            // A guessable transaction ID would let anyone on the path answer for the peer.
            if (random.randomBytes(pair.transactionId, STUN_TRANSACTION_ID_SIZE) != 0) {
                Logger::Warning("populatePairList", "Cannot draw a transaction ID\n");
                pairs_.clear();
                return false;
            }
            pair.nextSendMs = kStaggerMs * ++k;
            Logger::Warning("changeState", "[PairStateChange]Changing state %s=>%s\n", "IDLE", "IDLE");
            pairs_.push_back(pair);
        }
    }
    return true;
}

bool tqGlobalP2PContext::nextState(tqUdpBindingPair& pair) {
    tqStunnedBindingRequest request;
    request.leftUser = remoteUfrag_;
    request.rightUser = localUfrag_;
    request.controlling = controlling_;
    request.priority = kPriority;
    request.tiebreaker = kTieBreaker;
    request.useCandidate = controlling_ && pair.state == tqUdpBindingPair::NOMINATED;
    tqStunnedClientBindingWrite writer(pair.transactionId);
    tqDynaByteBuffer message;
    if (!writer.setBindingRequest(request, remotePassword_) || !writer.getStunMessage(message)) return false;
    const tqStunnedPair& remote = pair.remoteBinding->candidate;
    const ssize_t sent =
        pair.localBinding->socket->sendto(message.getPointer(), static_cast<size_t>(message.size()),
                                          remote.publicAddress, static_cast<uint16_t>(remote.publicPort));
    if (sent != message.size()) {
        Logger::Warning("nextState", "Error sending BindRequest %d : %d\n", static_cast<int>(sent), message.size());
        return false;
    }
    pair.sentCount += 1;
    const uint32_t now = nowMs();
    int32_t outstanding = pair.sentCount - pair.replyCount;
    if (outstanding < 0) {
        Logger::Warning("getRendezVousForNextUpdate", "Error more Rxed packet than TxEdPacket\n");
        outstanding = 0;
    }
    const bool answered = pair.state == tqUdpBindingPair::CONFIRMING || pair.state == tqUdpBindingPair::NOMINATED;
    const uint32_t interval = answered ? kRetransmitMs : kRetransmitMs * (1 + static_cast<uint32_t>(outstanding) / 3);
    pair.nextSendMs = now + interval;
    return true;
}

tqUdpBindingPair* tqGlobalP2PContext::findPair(const tqUdpBindings* binding, const HostAddress& source,
                                               uint16_t sourcePort, const uint8_t* transactionId) {
    for (tqUdpBindingPair& pair : pairs_) {
        if (pair.localBinding != binding) continue;
        const tqStunnedPair& remote = pair.remoteBinding->candidate;
        if (remote.publicAddress != source || remote.publicPort != sourcePort) continue;
        if (transactionId != nullptr && std::memcmp(transactionId, pair.transactionId, STUN_TRANSACTION_ID_SIZE) != 0)
            continue;
        return &pair;
    }
    return nullptr;
}

bool tqGlobalP2PContext::processOneMessage(const tqByteBuffer& datagram, tqUdpBindings* binding,
                                           const HostAddress& source, uint16_t sourcePort) {
    uint8_t transactionId[STUN_TRANSACTION_ID_SIZE];
    switch (tqStunnedMessageRead::peekMessageType(datagram)) {
        case 1: {
            tqStunnedClientBindingRead reader;
            if (!reader.analyzeMessage(datagram, transactionId, localPassword_)) return true;
            tqStunnedBindingRequest request;
            reader.getBindingRequest(request);
            tqUdpBindingPair* pair = findPair(binding, source, sourcePort, nullptr);
            if (pair == nullptr) {
                Logger::Warning("processOneMessage", "This is not matching any known pair\n");
                return true;
            }
            return processBindingRequest(*pair, transactionId, request);
        }
        case 2: {
            tqStunnedClientBindingReplyRead reader;
            if (!reader.analyzeMessage(datagram, transactionId, remotePassword_)) return true;
            tqStunnedBindingReply reply;
            reader.getBindingReply(reply);
            // The answer must come from where the check went and echo its transaction.
            tqUdpBindingPair* pair = findPair(binding, source, sourcePort, transactionId);
            if (pair == nullptr) {
                Logger::Warning("processOneMessage", "Reply: This is not matching any known pair\n");
                return true;
            }
            return processBindingReply(*pair, transactionId, reply);
        }
        default:
            return false;
    }
}

bool tqGlobalP2PContext::processBindingRequest(tqUdpBindingPair& pair, const uint8_t* transactionId,
                                               const tqStunnedBindingRequest& request) {
    if (request.leftUser != localUfrag_ || request.rightUser != remoteUfrag_ || request.controlling == controlling_)
        return false;
    const tqStunnedPair& remote = pair.remoteBinding->candidate;
    tqStunnedBindingReply reply;
    reply.leftUser = remoteUfrag_;
    reply.rightUser = localUfrag_;
    reply.mappedAddress = remote.publicAddress;
    reply.mappedPort = remote.publicPort;
    tqStunnedClientBindingReplyWrite writer(transactionId);
    tqDynaByteBuffer message;
    if (!writer.setBindingReply(reply, localPassword_) || !writer.getStunMessage(message)) return false;
    const ssize_t sent =
        pair.localBinding->socket->sendto(message.getPointer(), static_cast<size_t>(message.size()),
                                          remote.publicAddress, static_cast<uint16_t>(remote.publicPort));
    if (sent != message.size()) {
        Logger::Warning("processBindingRequest", "Error sending BindRequestReply %d : %d\n", static_cast<int>(sent),
                        message.size());
        return false;
    }
    return true;
}

bool tqGlobalP2PContext::anyNominated() const {
    for (const tqUdpBindingPair& pair : pairs_) {
        if (pair.state == tqUdpBindingPair::NOMINATED) return true;
    }
    return false;
}

bool tqGlobalP2PContext::processBindingReply(tqUdpBindingPair& pair, const uint8_t*, const tqStunnedBindingReply&) {
    const bool nominated = anyNominated();
    const uint32_t now = nowMs();
    if (pair.state == tqUdpBindingPair::NOMINATED) {
        pair.replyCount += 1;
    } else if (pair.state == tqUdpBindingPair::CONFIRMING) {
        const int32_t before = pair.replyCount;
        pair.replyCount += 2;
        if (!nominated && before >= 2) {
            const tqStunnedPair& remote = pair.remoteBinding->candidate;
            Logger::Warning("processBindingReply", " Peer %s : %d is nominated",
                            remote.publicAddress.toString().c_str(), remote.publicPort);
            changeState(pair, tqUdpBindingPair::NOMINATED);
            pair.nextSendMs = now;
            pair.sentCount = 0;
            pair.replyCount = 0;
            nextState(pair);
        }
    } else {
        changeState(pair, tqUdpBindingPair::CONFIRMING);
        pair.sentCount = 0;
        pair.replyCount = 0;
    }
    pair.nextSendMs = now + kAfterReplyMs;
    return true;
}

bool tqGlobalP2PContext::processIncomingData() {
    uint8_t buffer[kDatagramBuffer];
    for (auto& binding : local_) {
        HostAddress source;
        uint16_t port = 0;
        const ssize_t n = binding->socket->recvfrom(buffer, sizeof buffer, &source, &port);
        if (n < kSmallestDatagram) continue;
        tqDynaByteBuffer datagram(buffer, static_cast<int>(n));
        processOneMessage(datagram, binding.get(), source, port);
    }
    return true;
}

bool tqGlobalP2PContext::runPairEngineTurn() {
    const uint32_t now = nowMs();
    for (tqUdpBindingPair& pair : pairs_) {
        if (pair.nextSendMs < now) nextState(pair);
    }
    processIncomingData();
    return anyNominated();
}

bool tqGlobalP2PContext::runPairEngine() {
    clock_.start();
    while (clock_.elapsed() < kNegotiationLimitUs) {
        const bool nominated = runPairEngineTurn();
        TimerSleep(kPollMs);
        if (nominated || anyNominated()) return true;
    }
    return false;
}

bool tqGlobalP2PContext::negotiateUdpPair(tqUdpBindingPair*& selected) {
    selected = nullptr;
    if (!populatePairList()) return false;
    if (!runPairEngine()) return false;
    pairs_.dump();
    for (size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].state != tqUdpBindingPair::NOMINATED) continue;
        Logger::Warning("negotiateUdpPair", "Establishing TCP connection with pair %d...\n", static_cast<int>(i));
        Logger::Warning("negotiateUdpPair", "Connected\n");
        selected = &pairs_[i];
        return true;
    }
    return false;
}

}  // namespace Kesp
