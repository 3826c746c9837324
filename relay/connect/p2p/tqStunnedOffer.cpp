#include "relay/connect/p2p/tqStunnedOffer.h"

#include "relay/connect/p2p/tqStunnedMessageRead.h"
#include "relay/connect/p2p/tqStunnedMessageWrite.h"
#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RandomDataGenerator.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkInterface.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Kesp {

namespace {

constexpr const char* kLineStart = "4,838861311,";
constexpr const char* kLineEnd = ",srflx\n";

std::string candidateLine(const HostAddress& address, int32_t port) {
    return kLineStart + address.toString() + "," + std::to_string(port) + kLineEnd;
}

}  // namespace

std::string random4Chars() {
    RandomDataGenerator random;
    const std::optional<uint32_t> r = random.random32BitsNumber();
    if (!r) return std::string();
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = mapp[(*r >> (5 * i)) & 31];
    return text;
}

bool parseOneLine(const std::string& line, tqStunnedPair& candidate) {
    std::vector<std::string> pieces;
    tqStunned_stringSplit(pieces, line, ",");
    if (pieces.size() != 5) {
        Logger::Warning("parseOneLine", "Not 5 parameters\n");
        return false;
    }
    const HostAddress address(pieces[2]);
    if (!address.isValid()) {
        Logger::Warning("parseOneLine", "IP address invalid %s", pieces[2].c_str());
        return false;
    }
    // Leading digits only, as a decimal reader takes them; bounded before it can overflow.
    const std::string& text = pieces[3];
    long port = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) i = 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && port <= 65535; ++i)
        port = port * 10 + (text[i] - '0');
    if (negative) port = -port;
    if (port < 0 || port > 65535) {
        Logger::Warning("parseOneLine", "Port invalid <%s>", text.c_str());
        return false;
    }
    candidate = tqStunnedPair();
    candidate.publicAddress = address;
    candidate.publicPort = static_cast<int32_t>(port);
    return true;
}

namespace tqStunned {

bool serializeOffer(const std::string& login, const std::string& password, const listOfStunnedPairs& candidates,
                    tqDynaByteBuffer& output, bool withLocal) {
    std::string text = login + "\n" + password + "\n";
    for (const tqStunnedPair& c : candidates) {
        text += candidateLine(c.publicAddress, c.publicPort);
        if (withLocal) text += candidateLine(c.localAddress, c.localPort);
    }
    output.setCapacity(static_cast<int>(text.size()) + 1);
    output.assign(text.c_str(), static_cast<int>(text.size()) + 1);
    return true;
}

bool deserializeOffer(const tqByteBuffer& offer, std::string& login, std::string& password,
                      listOfStunnedPairs& candidates, bool acceptPrivate) {
    login.clear();
    password.clear();
    candidates.clear();
    const char* bytes = reinterpret_cast<const char*>(offer.getPointer());
    const size_t size = bytes == nullptr || offer.size() < 0 ? 0 : static_cast<size_t>(offer.size());
    const void* nul = size == 0 ? nullptr : std::memchr(bytes, 0, size);
    const std::string text(bytes == nullptr ? "" : bytes,
                           nul == nullptr ? size : static_cast<size_t>(static_cast<const char*>(nul) - bytes));
    std::vector<std::string> lines;
    tqStunned_stringSplit(lines, text, "\n");
    if (lines.size() < 3) {
        Logger::Warning("deserializeOffer", "Not enough data\n");
        return false;
    }
    login = lines[0];
    password = lines[1];
    for (size_t i = 2; i < lines.size(); ++i) {
        tqStunnedPair candidate;
        if (!parseOneLine(lines[i], candidate)) {
            Logger::Warning("deserializeOffer", "Incorrect line : %s\n", lines[i].c_str());
            candidates.clear();
            return false;
        }
        const std::string address = candidate.publicAddress.toString();
        if (!acceptPrivate && (address.rfind("192.", 0) == 0 || address.rfind("10.", 0) == 0)) continue;
        candidates.push_back(candidate);
    }
    return !candidates.empty();
}

bool printPair(const tqStunnedPair& c) {
    Logger::Warning("printPair", "Local %s:%d Remote : %s:%d\n", c.localAddress.toString().c_str(), c.localPort,
                    c.publicAddress.toString().c_str(), c.publicPort);
    return true;
}

bool gatherCandidates(listOfStunnedPairs& candidates) {
    candidates.clear();
    std::vector<NetworkInterfaceInfo> interfaces;
    if (!NetworkInterface::getInterfaces(&interfaces)) {
        Logger::Warning("gatherCandidates", "Cannot get network interfaces\n");
        return false;
    }
    std::vector<UdpInfo> infos(interfaces.size());
    for (size_t i = 0; i < interfaces.size(); ++i) {
        infos[i].socket = new UdpSocket(interfaces[i].address.type());
        infos[i].socket->setSocketReuseAddr(true);
        // Not checked: an unbound socket is probed all the same.
        infos[i].socket->bind(interfaces[i].address, 0);
    }
    auto closeAll = [&] {
        for (UdpInfo& info : infos) {
            info.socket->close();
            delete info.socket;
            info.socket = nullptr;
        }
    };
    tqStunnedTool_impl tool;
    if (tool.getUdpSocketsPublicMapping(static_cast<int>(infos.size()), infos.data()) != 0) {
        Logger::Warning("gatherCandidates", "Failed to probe\n");
        closeAll();
        return false;
    }
    for (size_t i = 0; i < interfaces.size(); ++i) {
        if (!infos[i].resolved) continue;
        tqStunnedPair candidate;
        candidate.localAddress = interfaces[i].address;
        candidate.localPort = infos[i].socket->localPort();
        candidate.publicAddress = infos[i].mappedAddress;
        candidate.publicPort = infos[i].mappedPort;
        candidates.push_back(candidate);
    }
    closeAll();
    return !candidates.empty();
}

}  // namespace tqStunned

int tqStunnedTool_impl::getUdpSocketsPublicMapping(int count, UdpInfo* infos) {
    if (count > kMaxSockets) {
        Logger::Warning("tqStunned", "Too many sockets, maximum is 20\n");
        return -1;
    }
    if (!OEMConfiguration::pickRandomStun(&server_, &serverPort_)) {
        Logger::Warning("getUdpSocketsPublicMapping", "Cannot get a stun server\n");
        return -1;
    }
    Logger::Warning("getUdpSocketsPublicMapping", "Using server %s:%d\n", server_.toString().c_str(), serverPort_);
    RandomDataGenerator random;
    std::vector<std::array<uint8_t, STUN_TRANSACTION_ID_SIZE>> ids(static_cast<size_t>(count));
    std::vector<bool> sent(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        UdpInfo& info = infos[i];
        info.mappedAddress = HostAddress();
        info.mappedPort = 0;
        info.resolved = false;
        if (random.randomBytes(ids[static_cast<size_t>(i)].data(), STUN_TRANSACTION_ID_SIZE) != 0) {
            Logger::Warning("tqStunned", "Cannot draw a transaction ID\n");
            return -1;
        }
        info.socket->setSocketNonBlocking(true);
        tqStunnedMessageWrite request(STUN_BINDING_REQUEST, ids[static_cast<size_t>(i)].data());
        tqDynaByteBuffer message;
        request.getStunMessage(message);
        const ssize_t n = info.socket->sendto(message.getPointer(), static_cast<size_t>(message.size()), server_,
                                              static_cast<uint16_t>(serverPort_));
        if (n != message.size()) {
            Logger::Warning("tqStunned", "Sending failed\n");
            continue;
        }
        sent[static_cast<size_t>(i)] = true;
        TimerSleep(kBetweenRequestsMs);
    }
    TimerSleep(kWaitMs);
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (!sent[static_cast<size_t>(i)]) continue;
        analyzeBindingReply(infos[i], ids[static_cast<size_t>(i)].data());
        any = any || infos[i].resolved;
    }
    return any ? 0 : -1;
}

bool tqStunnedTool_impl::analyzeBindingReply(UdpInfo& info, const uint8_t* transactionId) {
    uint8_t buffer[kReceiveBuffer];
    for (;;) {
        HostAddress source;
        uint16_t port = 0;
        const ssize_t n = info.socket->recvfrom(buffer, sizeof buffer, &source, &port);
        if (n < 0) break;
        // Only the server's own address and port count.
        if (n < STUN_HEADER_SIZE || source != server_ || port != serverPort_) continue;
        tqDynaByteBuffer datagram(buffer, static_cast<int>(n));
        HostAddress mapped;
        uint16_t mappedPort = 0;
        if (!readBindingReply(datagram, transactionId, &mapped, &mappedPort)) continue;
        info.mappedAddress = mapped;
        info.mappedPort = mappedPort;
        info.resolved = true;
        break;
    }
    return true;
}

bool tqStunnedTool_impl::readBindingReply(const tqDynaByteBuffer& datagram, const uint8_t* transactionId,
                                          HostAddress* address, uint16_t* port) {
    tqStunnedMessageRead reader;
    uint8_t id[STUN_TRANSACTION_ID_SIZE];
    uint16_t type = 0;
    listOfStunAttributes attributes;
    if (!reader.analyzeMessage(datagram, id, &type, attributes)) return false;
    if (type != STUN_BINDING_SUCCESS || std::memcmp(id, transactionId, STUN_TRANSACTION_ID_SIZE) != 0) return false;
    bool found = false;
    for (const tqStunAttribute& a : attributes) {
        const bool pre = a.type == STUN_ATTR_XOR_MAPPED_OLD;
        if ((!pre && a.type != STUN_MAPPED_ADDRESS) || a.value.size() != 8) continue;
        if (!pre && found) continue;
        HostAddress decoded;
        uint16_t decodedPort = 0;
        if (!tqBlock_to_HostPort(a.value.getPointer(), pre, &decoded, &decodedPort)) {
            Logger::Warning("readBindingReply", "Error decoding MAPPED/XOR mapped\n");
            return false;
        }
        *address = decoded;
        *port = decodedPort;
        found = true;
    }
    return found;
}

}  // namespace Kesp
