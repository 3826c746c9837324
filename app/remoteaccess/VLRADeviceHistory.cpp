#include "app/remoteaccess/VLRADeviceHistory.h"

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

namespace {

std::mutex& mutex() {
    static std::mutex m;
    return m;
}

VLRADeviceHistory::Saver& saver() {
    static auto* s = new VLRADeviceHistory::Saver();
    return *s;
}

void standIn(const std::optional<std::string>& deviceId, const std::optional<std::string>& address,
             const std::optional<std::string>& vorrelUser, const std::optional<std::string>& vorrelAddress,
             bool isRemote) {
    if (!deviceId) return;
    const std::shared_ptr<pf::UserDefaults> defaults = sharedUserDefaults();
    if (!defaults) return;
    pf::Dictionary history = defaults->dictionaryForKey(VLRADeviceHistory::kHistoryKey).value_or(pf::Dictionary());
    pf::Dictionary entry;
    if (const pf::Value* old = history.find(*deviceId); old != nullptr && old->dictionary() != nullptr)
        entry = *old->dictionary();
    if (address) entry.set(VLRADeviceHistory::kAddressKey, *address);
    if (vorrelUser) entry.set(VLRADeviceHistory::kVorrelUserKey, *vorrelUser);
    if (vorrelAddress) entry.set(VLRADeviceHistory::kVorrelAddressKey, *vorrelAddress);
    entry.set(VLRADeviceHistory::kRemoteKey, isRemote);
    history.set(*deviceId, entry);
    defaults->setObject(history, VLRADeviceHistory::kHistoryKey);
    defaults->synchronize();
}

}  // namespace

void VLRADeviceHistory::saveAvailableDeviceInfo(const std::optional<std::string>& deviceId,
                                                const std::optional<std::string>& address,
                                                const std::optional<std::string>& vorrelUser,
                                                const std::optional<std::string>& vorrelAddress, bool isRemote) {
    Saver s;
    {
        std::lock_guard<std::mutex> l(mutex());
        s = saver();
    }
    if (s) {
        s(deviceId, address, vorrelUser, vorrelAddress, isRemote);
    } else {
        std::lock_guard<std::mutex> l(mutex());  // one read-modify-write at a time
        standIn(deviceId, address, vorrelUser, vorrelAddress, isRemote);
    }
}

void VLRADeviceHistory::setSaver(Saver s) {
    std::lock_guard<std::mutex> l(mutex());
    saver() = std::move(s);
}
