#include "extensions/shared/VLEOnlineDeviceList.h"

#include <algorithm>

#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEVorrelConnectivity.h"

std::vector<VLEZRVDevicePtr> VLEMergeOnlineDevices(const std::vector<VLEZRVDevicePtr>& lanDevices,
                                                   const std::vector<VLEZRVDevicePtr>& relayDevices,
                                                   const std::vector<VLEZRVDevicePtr>& passThroughDevices) {
    std::vector<VLEZRVDevicePtr> merged;
    for (const auto& device : lanDevices)
        if (device) merged.push_back(device);
    const std::size_t lanCount = merged.size();
    auto hasLanTwin = [&](const VLEZRVDevicePtr& device) {
        const auto serial = device->zrvDeviceSerial();
        return std::any_of(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(lanCount),
                           [&](const VLEZRVDevicePtr& lan) { return lan->zrvDeviceSerial() == serial; });
    };
    for (const auto* list : {&relayDevices, &passThroughDevices})
        for (const auto& device : *list)
            if (device && !hasLanTwin(device)) merged.push_back(device);
    return merged;
}

std::vector<VLEZRVDevicePtr> VLEOnlineDevices(const VLEBonjourDiscoveryManager* discoveryManager,
                                              const VLEDeviceManager* deviceManager) {
    std::vector<VLEZRVDevicePtr> lan, relay, passThrough;
    if (discoveryManager)
        for (const auto& device : discoveryManager->filteredZRVDevices()) lan.push_back(device);
    if (deviceManager) {
        if (auto members = VLEDeviceManagerRelay::of(*deviceManager))
            if (auto connection = members->remoteConnection())
                for (const auto& device : connection->deviceList()) relay.push_back(device);
        if (const auto& lister = deviceManager->vorrelConnection())
            if (auto devices = lister->retrievedDevices())
                for (const auto& device : *devices) passThrough.push_back(device);
    }
    return VLEMergeOnlineDevices(lan, relay, passThrough);
}
