/*
 * Checks a device's capabilities against a list of names and hands its ready and disconnected
 * events to its delegate in blocks on the main run loop.
 */
#include "platform/media/casting/ConnectableDevice.h"

#include "platform/foundation/RunLoop.h"

namespace pf {

bool ConnectableDevice::hasCapabilities(const std::vector<std::string>& names) const {
    const auto have = capabilities();
    // An empty list is satisfied by every device.
    for (const auto& name : names)
        if (!have.count(name)) return false;
    return true;
}

std::string ConnectableDevice::description() const {
    return "<ConnectableDevice " + friendlyName() + " (" + modelName() + ")>";
}

void ConnectableDevice::notifyReady() {
    // Held weakly, the device may go before the block runs; the delegate is looked up then, so one
    // set meanwhile hears the event.
    std::weak_ptr<ConnectableDevice> weak = weak_from_this();
    RunLoop::main().perform([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->connectableDeviceReady(self);
    });
}

void ConnectableDevice::notifyDisconnected(const ErrorPtr& error) {
    std::weak_ptr<ConnectableDevice> weak = weak_from_this();
    RunLoop::main().perform([weak, error] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->connectableDeviceDisconnected(self, error);
    });
}

}  // namespace pf
