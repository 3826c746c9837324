#include "extensions/shared/VLEDeviceManager.h"

std::shared_ptr<VLEDeviceManager> VLEDeviceManager::sharedManager() {
    static const std::shared_ptr<VLEDeviceManager> manager = std::make_shared<VLEDeviceManager>();
    return manager;
}

VLEZRVDevicePtr VLEDeviceManager::currentDevice() const {
    std::lock_guard lock(currentDeviceMutex_);
    return currentDevice_;
}

void VLEDeviceManager::setCurrentDevice(VLEZRVDevicePtr device) {
    willChangeValueForKey(kVLEDeviceManagerCurrentDeviceKey);
    {
        std::lock_guard lock(currentDeviceMutex_);
        currentDevice_ = std::move(device);
    }
    didChangeValueForKey(kVLEDeviceManagerCurrentDeviceKey);
}

pf::Value VLEDeviceManager::valueForKey(const std::string& key) const {
    if (key == kVLEDeviceManagerCurrentDeviceKey) return zrvDeviceValue(currentDevice());
    return pf::Observable::valueForKey(key);
}
