/*
 * Holds the process-wide device object, reports orientation changes and compares system versions.
 */
#include "platform/ui/Device.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

std::shared_ptr<Device>& sharedDeviceSlot() {
    // Created on first use; the reference returned lets the reset swap the object.
    static std::shared_ptr<Device> device = std::make_shared<Device>();
    return device;
}

std::vector<long> numbers(const std::string& version) {
    std::vector<long> out;
    std::stringstream in(version);
    // "10.3" becomes 10 and 3; a part without leading digits becomes 0.
    std::string part;
    while (std::getline(in, part, '.')) out.push_back(std::strtol(part.c_str(), nullptr, 10));
    return out;
}

}  // namespace

std::shared_ptr<Device> Device::currentDevice() {
    return sharedDeviceSlot();
}

void Device::resetCurrentDevice() {
    // Holders of the previous device keep that object, so fetch the current one again after a
    // reset.
    sharedDeviceSlot() = std::make_shared<Device>();
}

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == orientation_) return;
    // Stored before anyone is told, so observers that ask this device read the new value.
    orientation_ = orientation;
    if (isGeneratingDeviceOrientationNotifications())
        UIRuntime::post(kDeviceOrientationDidChangeNotification, currentDevice());
    Application::sharedApplication()->deviceOrientationDidChange(orientation);
}

int Device::compareSystemVersion(const std::string& version) const {
    auto a = numbers(systemVersion_);
    auto b = numbers(version);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing parts count as 0, so "10" equals "10.0" and is below "10.3".
        long x = i < a.size() ? a[i] : 0;
        long y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace pf
