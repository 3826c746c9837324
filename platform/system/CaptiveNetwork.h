#pragma once

// The phone's Wi-Fi network information: the interfaces that can carry Wi-Fi
// and, for each, the network it is joined to. An in-memory model that tests
// (and a person trying the app) script; by default there is no Wi-Fi
// interface, so nothing reports an SSID. Callable from any thread.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace pf {

/// The key of the SSID in a network information dictionary.
inline constexpr char kCNNetworkInfoKeySSID[] = "SSID";

class CaptiveNetwork {
public:
    /// One scripted interface; no SSID: the interface is not joined (or the
    /// app may not read it), so it gives no information.
    struct Interface {
        std::string name;
        std::optional<std::string> ssid;
    };

    /// The names of the Wi-Fi interfaces, in the platform's order; none when
    /// there is none.
    static std::optional<std::vector<std::string>> copySupportedInterfaces();
    /// {"SSID": ...} of the network the interface is joined to; none for an
    /// interface that is not joined or not known.
    static std::optional<Dictionary> copyCurrentNetworkInfo(const std::string& interfaceName);

    /// The phone's SSID, by the one rule every reader uses: in interface
    /// order, the first interface whose information holds a non-empty SSID.
    static std::optional<std::string> currentSSID();

    // The model.
    static void setInterfaces(std::vector<Interface> interfaces);
    /// One interface "en0" joined to `ssid` (none: not joined).
    static void setCurrentSSID(std::optional<std::string> ssid);
};

}  // namespace pf
