#pragma once

// The device history in the app group's settings: for each device serial,
// how the device was last reached (local address, pass-through address and
// user, relay or not). Pelloran and the extensions write it; the file
// provider reads it to reach the device of a file. Each save merges into the
// stored history under the settings' cross-process lock, so processes and
// threads saving at once lose no record. A record never holds a password.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

/// The stored history (serial → record), or none.
std::optional<pf::Dictionary> availableDeviceHistory();
/// Stores the history whole and writes it out.
void saveAvailableDeviceHistory(const pf::Dictionary& history);
/// The record of the serial, or none (also for a none serial).
std::optional<pf::Dictionary> deviceInfoForDeviceId(const std::optional<std::string>& deviceId);
/// Merges into the serial's record: each value given replaces the record's,
/// one not given keeps it, the remote flag is always set. Nothing for a none serial.
void saveAvailableDeviceInfoForDeviceId(const std::optional<std::string>& deviceId,
                                        const std::optional<std::string>& address,
                                        const std::optional<std::string>& vorrelUser,
                                        const std::optional<std::string>& vorrelAddress, bool isRemote);

/// Makes the remote-access bridge save the relay devices it lists into this
/// history (at Pelloran's launch and an extension's start).
void installDeviceHistoryForRemoteAccess();
