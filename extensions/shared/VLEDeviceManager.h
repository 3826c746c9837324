#pragma once

// The one device manager of an extension process and the device the
// extension works with. The screens set the current device on the main
// thread; requests and transfers read it on whatever thread they run.

#include <memory>
#include <mutex>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Observable.h"

/// The observable key of `currentDevice`.
inline constexpr char kVLEDeviceManagerCurrentDeviceKey[] = "currentDevice";

class VLEDeviceManager : public pf::Observable, public std::enable_shared_from_this<VLEDeviceManager> {
public:
    /// The process's manager, made on first use (once, whichever threads ask).
    static std::shared_ptr<VLEDeviceManager> sharedManager();

    /// None until a screen picks a device.
    VLEZRVDevicePtr currentDevice() const;
    /// Tells observers of "currentDevice", with the old and the new device.
    void setCurrentDevice(VLEZRVDevicePtr device);

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEDeviceManager"; }

    VLEDeviceManager() = default;

private:
    mutable std::mutex currentDeviceMutex_;
    VLEZRVDevicePtr currentDevice_;
};
