#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"

#include "app/remoteaccess/VLRADeviceHistory.h"
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/UserDefaults.h"

std::optional<pf::Dictionary> availableDeviceHistory() {
    return sharedContainer()->dictionaryForKey(kVLEAvailableDevicesHistoryKey);
}

void saveAvailableDeviceHistory(const pf::Dictionary& history) {
    sharedContainer()->transaction(
        [&](pf::Dictionary& values) { values.set(kVLEAvailableDevicesHistoryKey, pf::Value(history)); });
}

std::optional<pf::Dictionary> deviceInfoForDeviceId(const std::optional<std::string>& deviceId) {
    if (!deviceId) return std::nullopt;
    const std::optional<pf::Dictionary> history = availableDeviceHistory();
    if (!history) return std::nullopt;
    const pf::Value* record = history->find(*deviceId);
    if (record == nullptr || record->dictionary() == nullptr) return std::nullopt;
    return *record->dictionary();
}

void saveAvailableDeviceInfoForDeviceId(const std::optional<std::string>& deviceId,
                                        const std::optional<std::string>& address,
                                        const std::optional<std::string>& vorrelUser,
                                        const std::optional<std::string>& vorrelAddress, bool isRemote) {
    if (!deviceId) return;
    // Read, merge and write under the lock: another process's record saved
    // in between would otherwise be written over.
    sharedContainer()->transaction([&](pf::Dictionary& values) {
        pf::Dictionary history;
        if (const pf::Dictionary* stored = values[kVLEAvailableDevicesHistoryKey].dictionary()) history = *stored;
        pf::Dictionary record;
        if (const pf::Value* old = history.find(*deviceId); old != nullptr && old->dictionary() != nullptr)
            record = *old->dictionary();
        if (address) record.set(kVLEDeviceInfoDictionaryAddressKey, pf::Value(*address));
        if (vorrelUser) record.set(kVLEDeviceInfoDictionaryVorrelUserKey, pf::Value(*vorrelUser));
        if (vorrelAddress) record.set(kVLEDeviceInfoDictionaryVorrelAddressKey, pf::Value(*vorrelAddress));
        record.set(kVLEDeviceInfoDictionaryRemote, pf::Value(isRemote));
        history.set(*deviceId, pf::Value(std::move(record)));
        values.set(kVLEAvailableDevicesHistoryKey, pf::Value(std::move(history)));
    });
}

void installDeviceHistoryForRemoteAccess() {
    VLRADeviceHistory::setSaver(saveAvailableDeviceInfoForDeviceId);
}
