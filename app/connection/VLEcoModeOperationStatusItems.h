#pragma once

// What the device-state records of the NAS services and the economy mode
// (VLEcoModeOperationStatusItem, VLAllEcoModeOperationStatusItem, read by the
// web-service client) tell beyond their fields: their texts, and the energy
// state the power settings screen shows.

#include <array>
#include <string>

#include "app/webservice/VLServiceSettingsAPI.h"

std::string descriptionOfEcoModeOperationStatusItem(const VLEcoModeOperationStatusItem& item);
std::string descriptionOfAllEcoModeOperationStatusItem(const VLAllEcoModeOperationStatusItem& item);

/// Economy mode on; download-and-play in economy mode; the phone is not on the drive's own access point.
std::array<bool, 3> calculateEnergyConservationState(const VLAllEcoModeOperationStatusItem& item);
/// The battery-saving setting is on and the phone is on the drive's own access point.
bool downloadAndPlayStatusForEcoMode();
