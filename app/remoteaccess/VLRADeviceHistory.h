#pragma once

#include <functional>
#include <optional>
#include <string>

/// The shared device history's one call the bridge makes
/// (`saveAvailableDeviceInfoForDeviceId:address:vorrelUser:vorrelAddress:isRemote:`).
/// Until the extensions' shared core provides it, this seam keeps its
/// contract: in a dictionary keyed by device identifier, kept in the
/// app-group defaults, each given value is merged into the device's entry,
/// the remote flag is always set, and the history is saved.
class VLRADeviceHistory {
public:
    static constexpr const char* kHistoryKey = "ZRVDeviceHistory";
    static constexpr const char* kAddressKey = "address";
    static constexpr const char* kVorrelUserKey = "vorrelUser";
    static constexpr const char* kVorrelAddressKey = "vorrelAddress";
    static constexpr const char* kRemoteKey = "isRemote";

    using Saver = std::function<void(
        const std::optional<std::string>& deviceId, const std::optional<std::string>& address,
        const std::optional<std::string>& vorrelUser, const std::optional<std::string>& vorrelAddress, bool isRemote)>;

    static void saveAvailableDeviceInfo(const std::optional<std::string>& deviceId,
                                        const std::optional<std::string>& address,
                                        const std::optional<std::string>& vorrelUser,
                                        const std::optional<std::string>& vorrelAddress, bool isRemote);
    /// Replaces the call (the shared core installs its own); empty restores the stand-in.
    static void setSaver(Saver saver);
};
