#pragma once

#include <cstdint>
#include <memory>

namespace Kesp {

class HostAddress;

/// Which device server a device-server client talks to: the library's
/// "--device-server-host"/"--device-server-port" options, else a random
/// pick of the configured servers and ports.
class NeltoServersConfig {
public:
    NeltoServersConfig();
    ~NeltoServersConfig();
    NeltoServersConfig(const NeltoServersConfig&) = delete;
    NeltoServersConfig& operator=(const NeltoServersConfig&) = delete;

    /// The host is chosen on every call, the port once.
    void deviceServerHostAndPort(HostAddress& address, uint16_t& port);

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace Kesp
