#pragma once

// The application's reaction to a new current device of the extensions'
// device manager (the one the import screen uses): a device reached through
// the relay is connected first, then the device's supported calls are read
// and its top folder listed with the application's own media-server
// performer; a single folder there becomes the root partition and the
// upload destination.

#include <memory>

#include "extensions/shared/VLEZRVAccessProtocol.h"

class VLEDeviceManager;

/// The device manager reacts so from now on.
void VLInstallPNXOperationsPerformer(VLEDeviceManager& manager);

/// The reaction itself (`observeValueForKeyPath:` of the category): acts only
/// on a device that differs from the one before.
void PNXOperationsPerformerCurrentDeviceChanged(VLEDeviceManager& manager, const VLEZRVDevicePtr& old,
                                                const VLEZRVDevicePtr& device);
