#pragma once

// DLNA media renderers on the real network: SSDP search, the device
// description, AVTransport and RenderingControl, over GUPnP on a GLib main
// context of its own thread; every answer is posted to the main run loop.

#include <memory>
#include <optional>
#include <string>

#include "platform/media/casting/DiscoveryManager.h"

namespace pf {

class DLNARendererService {
public:
    static std::shared_ptr<DeviceDiscoverySource> create();

    /// The one network interface renderers are searched on and answered from:
    /// the phone's Wi-Fi network, in the stand-in the interface it is told
    /// (by this, else by PELLORAN_CAST_INTERFACE), never every interface.
    /// None told: discovery binds nothing and finds no renderer. Its sockets
    /// exist only while discovery runs. Read when discovery starts.
    static void setNetworkInterface(std::optional<std::string> name);
    static std::optional<std::string> networkInterface();
};

}  // namespace pf
