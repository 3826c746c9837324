/*
 * Sorts a cast device by the start of its model name, then by its connected services, with Other
 * as the fallback; Roku players are recognised by model name alone.
 */
#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"

long streamingDeviceType(const pf::ConnectableDevice& device) {
    const auto model = device.modelName();
    if (model.starts_with("Chromecast") || model.starts_with("Eureka Dongle")) return VLStreamingDeviceTypeChromecast;
    if (device.connectedServiceNames().find("Netcast TV") != std::string::npos) return VLStreamingDeviceTypeNetcastTV;
    return VLStreamingDeviceTypeOther;
}

bool isRokuDevice(const pf::ConnectableDevice& device) {
    return device.modelName().starts_with("Roku");
}
