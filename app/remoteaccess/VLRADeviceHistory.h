#pragma once

#include <functional>
#include <optional>
#include <string>

/// The shared device history's one call the bridge makes
/// (`saveAvailableDeviceInfoForDeviceId:address:vorrelUser:vorrelAddress:isRemote:`).
/// The history lives in the extensions' core, a floor above the bridge: the
/// process installs it here at launch (`installDeviceHistoryForRemoteAccess`).
/// Until then a save does nothing.
class VLRADeviceHistory {
public:
    using Saver = std::function<void(
        const std::optional<std::string>& deviceId, const std::optional<std::string>& address,
        const std::optional<std::string>& vorrelUser, const std::optional<std::string>& vorrelAddress, bool isRemote)>;

    static void saveAvailableDeviceInfo(const std::optional<std::string>& deviceId,
                                        const std::optional<std::string>& address,
                                        const std::optional<std::string>& vorrelUser,
                                        const std::optional<std::string>& vorrelAddress, bool isRemote);
    /// Installs the history's save; empty uninstalls it.
    static void setSaver(Saver saver);
};
