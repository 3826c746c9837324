#pragma once

// The phone's Wi-Fi address on loopback for the share screens: the
// discovery's first question goes to the gateway (the Wi-Fi address's ".1"),
// which then stays on the machine and is refused, instead of leaving for the
// platform's default gateway.

#include <optional>
#include <vector>

#include "platform/system/NetworkInterfaces.h"

namespace sharetest {

inline void useLoopbackWiFi() {
    pf::setInterfaceAddressSource([] {
        pf::InterfaceAddress wifi;
        wifi.name = "en0";
        wifi.flags = 1;
        wifi.hasAddress = true;
        wifi.family = pf::AddressFamily::IPv4;
        wifi.address = "127.0.0.2";
        return std::optional(std::vector<pf::InterfaceAddress>{wifi});
    });
}

inline void restoreWiFi() {
    pf::setInterfaceAddressSource(nullptr);
}

}  // namespace sharetest
