#pragma once

// DLNA media renderers on the real network: SSDP search, the device
// description, AVTransport and RenderingControl, over GUPnP on a GLib main
// context of its own thread; every answer is posted to the main run loop.

#include <memory>

#include "platform/media/casting/DiscoveryManager.h"

namespace pf {

class DLNARendererService {
public:
    static std::shared_ptr<DeviceDiscoverySource> create();
};

}  // namespace pf
