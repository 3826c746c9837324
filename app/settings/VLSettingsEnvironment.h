#pragma once

// Two facts every settings screen and row asks at the moment it draws: the
// device idiom and whether the device's service is up.

#include "app/connection/VLPelloranConnectionManager.h"
#include "platform/ui/Device.h"

namespace pf {
class ViewController;
}

/// The navigation-bar theme the settings screens take on a phone.
inline constexpr long kVLSettingsPhoneNavigationBarTheme = 11;

inline bool VLSettingsOnTablet() {
    return pf::Device::currentDevice()->isPad();
}

/// The connection manager's serviceOK is 1.
inline bool VLSettingsServiceUp() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

/// The phone theme on the screen's own navigation bar (when it is in one),
/// then a redraw of the bar.
void VLSettingsThemeNavigationBarOnPhone(const pf::ViewController& screen);
