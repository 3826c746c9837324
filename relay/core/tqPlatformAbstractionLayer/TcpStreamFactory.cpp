#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/NAT64Prefix.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkInterface.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

#include <cstring>
#include <vector>

namespace Kesp {

namespace {
constexpr int64_t kNoTimeout = -1;
}

TcpStream* TcpStreamFactory::getInstanceAndConnect(const HostAddress& address, uint16_t port,
                                                   const ConfigureCallback& configure, void* userData) {
    return getInstanceAndConnectGeneric(kNoTimeout, nullptr, &address, port, configure, userData);
}

TcpStream* TcpStreamFactory::getInstanceAndConnectTimeout(const HostAddress& address, uint16_t port, int64_t timeoutMs,
                                                          const ConfigureCallback& configure, void* userData) {
    return getInstanceAndConnectGeneric(timeoutMs, nullptr, &address, port, configure, userData);
}

TcpStream* TcpStreamFactory::getInstanceAndConnectTimeout(const std::string& hostName, uint16_t port, int64_t timeoutMs,
                                                          const ConfigureCallback& configure, void* userData) {
    return getInstanceAndConnectGeneric(timeoutMs, &hostName, nullptr, port, configure, userData);
}

TcpStream* TcpStreamFactory::getInstanceAndConnectGeneric(int64_t timeoutMs, const std::string* hostName,
                                                          const HostAddress* address, uint16_t port,
                                                          const ConfigureCallback& configure, void* userData) {
    HostAddress local;
    NAT64Prefix prefix;
    const bool havePreferred = NetworkInterface::getPreferredInterfaceNAT64(&local, &prefix);

    HostAddress target;
    if (address != nullptr) {
        target = *address;
    } else if (hostName != nullptr) {
        const std::vector<HostAddress> found = HostAddress::ResolveHostName(*hostName, local.type());
        if (found.empty()) return nullptr;
        target = found.front();
    } else {
        return nullptr;
    }
    if (!havePreferred || !local.isValid()) return nullptr;

    if (prefix.present && target.type() == HostAddress::IPv4) {
        uint8_t bytes[16];
        std::memcpy(bytes, prefix.prefix, sizeof prefix.prefix);
        uint8_t v4[4];
        size_t len = sizeof v4;
        target.toBytes(v4, &len);
        std::memcpy(bytes + 12, v4, 4);
        target = HostAddress(HostAddress::IPv6, bytes);
    }

    Socket::Family family;
    if (local.type() == HostAddress::IPv6) {
        family = Socket::IPv6;
    } else if (local.type() == HostAddress::IPv4) {
        family = Socket::IPv4;
    } else {
        return nullptr;
    }
    auto* stream = new TcpStream(family);
    (void)stream->bind(local, 0);  // leaving the choice to the system is fine
    if (configure) configure(stream, userData);
    const bool connected = timeoutMs < 0 ? stream->connect(target, port) : stream->connect(target, port, timeoutMs);
    if (!connected) {
        delete stream;
        return nullptr;
    }
    return stream;
}

void TcpStreamFactory::basicConfiguration(TcpStream* stream, void* userData) {
    const auto* config = static_cast<const StreamConfiguration*>(userData);
    if (stream == nullptr || config == nullptr) return;
    if (config->sendBufferSize > 0) stream->setSendBufferSize(config->sendBufferSize);
    if (config->receiveBufferSize > 0) stream->setReceiveBufferSize(config->receiveBufferSize);
    stream->setLowDelay(config->lowDelay);
}

}  // namespace Kesp
