/*
 * Forwards device history saves to one process-wide function, which setSaver can replace at any
 * time under a mutex.
 */
#include "app/remoteaccess/VLRADeviceHistory.h"

#include <mutex>

namespace {

std::mutex& raHistoryMutex() {
    static std::mutex m;
    return m;
}

VLRADeviceHistory::Saver& raHistorySaver() {
    // Allocated once and never freed, so a save made while the process is exiting still finds a
    // valid object.
    static auto* s = new VLRADeviceHistory::Saver();
    return *s;
}

}  // namespace

void VLRADeviceHistory::saveAvailableDeviceInfo(const std::optional<std::string>& deviceId,
                                                const std::optional<std::string>& address,
                                                const std::optional<std::string>& vorrelUser,
                                                const std::optional<std::string>& vorrelAddress, bool isRemote) {
    // The saver is copied under the lock and called outside it, so a slow one holds nobody up and
    // one that calls setSaver does not deadlock.
    Saver s;
    {
        std::lock_guard<std::mutex> l(raHistoryMutex());
        s = raHistorySaver();
    }
    // The saver does its own locking (across processes too).
    if (s) s(deviceId, address, vorrelUser, vorrelAddress, isRemote);
}

void VLRADeviceHistory::setSaver(Saver s) {
    std::lock_guard<std::mutex> l(raHistoryMutex());
    raHistorySaver() = std::move(s);
}
