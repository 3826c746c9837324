#pragma once

// The one list of devices that can be reached now, as the device choice
// screens of the extensions show it: the local-network devices in their
// order, then the relay devices, then the pass-through devices, each of the
// last two left out when a local-network device has its serial. Relay and
// pass-through devices are compared with the local ones only, so a device
// both services list shows twice.

#include <vector>

#include "extensions/shared/VLEZRVAccessProtocol.h"

class VLEBonjourDiscoveryManager;
class VLEDeviceManager;

/// The merge itself (an empty entry is skipped; serials compared exactly).
std::vector<VLEZRVDevicePtr> VLEMergeOnlineDevices(const std::vector<VLEZRVDevicePtr>& lanDevices,
                                                   const std::vector<VLEZRVDevicePtr>& relayDevices,
                                                   const std::vector<VLEZRVDevicePtr>& passThroughDevices);

/// The merge of the discovery's filtered devices, the manager's relay
/// connection's list and its pass-through lister's retrieved devices; a
/// missing manager, connection or list counts as empty.
std::vector<VLEZRVDevicePtr> VLEOnlineDevices(const VLEBonjourDiscoveryManager* discoveryManager,
                                              const VLEDeviceManager* deviceManager);
