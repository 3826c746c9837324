#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Kesp {

class HostAddress;
class TcpStream;

/// Opens outgoing TCP streams from the preferred local interface, through
/// the network's NAT64 prefix when it has one. Each returns a connected
/// stream attached to the calling thread, or null.
class TcpStreamFactory {
public:
    /// Called with the stream before it connects.
    using ConfigureCallback = std::function<void(TcpStream* stream, void* userData)>;

    /// The user data of basicConfiguration.
    struct StreamConfiguration {
        bool lowDelay = true;
        int32_t sendBufferSize = 0;     // 0 or less: the system's value
        int32_t receiveBufferSize = 0;  // 0 or less: the system's value
    };

    static TcpStream* getInstanceAndConnect(const HostAddress& address, uint16_t port,
                                            const ConfigureCallback& configure = {}, void* userData = nullptr);
    static TcpStream* getInstanceAndConnectTimeout(const HostAddress& address, uint16_t port, int64_t timeoutMs,
                                                   const ConfigureCallback& configure = {}, void* userData = nullptr);
    static TcpStream* getInstanceAndConnectTimeout(const std::string& hostName, uint16_t port, int64_t timeoutMs,
                                                   const ConfigureCallback& configure = {}, void* userData = nullptr);
    /// timeoutMs < 0: blocking connect. Either a host name or an address.
    static TcpStream* getInstanceAndConnectGeneric(int64_t timeoutMs, const std::string* hostName,
                                                   const HostAddress* address, uint16_t port,
                                                   const ConfigureCallback& configure, void* userData);

    /// userData is a StreamConfiguration.
    static void basicConfiguration(TcpStream* stream, void* userData);
};

}  // namespace Kesp
