#pragma once

// Two facts every settings screen and row asks at the moment it draws: the
// device idiom and whether the device's service is up.

#include "app/connection/VLPelloranConnectionManager.h"
#include "platform/ui/Device.h"

inline bool VLSettingsOnTablet() {
    return pf::Device::currentDevice()->isPad();
}

/// The connection manager's serviceOK is 1.
inline bool VLSettingsServiceUp() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}
