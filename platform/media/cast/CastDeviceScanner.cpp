/*
 * Keeps the list of online devices from what the receiver model reports and passes each change on
 * to the listeners. Scanning gates arrivals only: departures are handled after stopScan too, and
 * the list survives a stop, so a restarted scan does not announce the same devices again.
 */
#include "platform/media/cast/CastDeviceScanner.h"

#include <algorithm>

#include "platform/media/cast/CastReceiverModel.h"

namespace pf {

std::shared_ptr<CastDeviceScanner> CastDeviceScanner::create() {
    return std::shared_ptr<CastDeviceScanner>(new CastDeviceScanner());
}

CastDeviceScanner::~CastDeviceScanner() = default;

void CastDeviceScanner::addListener(const std::shared_ptr<CastDeviceScannerListener>& listener) {
    if (listener) listeners_.push_back(listener);
}

// Expired listeners are swept out in the same pass. One that was added twice loses both entries.
void CastDeviceScanner::removeListener(const CastDeviceScannerListener* listener) {
    std::erase_if(listeners_, [listener](const std::weak_ptr<CastDeviceScannerListener>& weak) {
        auto held = weak.lock();
        return !held || held.get() == listener;
    });
}

void CastDeviceScanner::startScan() {
    if (scanning_) return;
    // Set before the model is told, because deviceCameOnline ignores devices while the flag is
    // false.
    scanning_ = true;
    CastReceiverModel::shared().scannerStarted(shared_from_this());
}

void CastDeviceScanner::stopScan() {
    if (!scanning_) return;
    scanning_ = false;
    CastReceiverModel::shared().scannerStopped(this);
}

// Returns strong pointers in a separate list, so listeners stay alive while they are told and may
// add or remove listeners from their callbacks.
std::vector<std::shared_ptr<CastDeviceScannerListener>> CastDeviceScanner::liveListeners() {
    std::vector<std::shared_ptr<CastDeviceScannerListener>> live;
    for (const auto& weak : listeners_)
        if (auto l = weak.lock()) live.push_back(std::move(l));
    return live;
}

void CastDeviceScanner::deviceCameOnline(const CastDevicePtr& device) {
    if (!scanning_ || !device) return;
    auto same = [&](const CastDevicePtr& d) { return d->isEqual(*device); };
    if (std::any_of(devices_.begin(), devices_.end(), same)) return;
    devices_.push_back(device);
    for (const auto& listener : liveListeners()) listener->deviceDidComeOnline(device);
}

void CastDeviceScanner::deviceWentOffline(const CastDevicePtr& device) {
    if (!device) return;
    auto same = [&](const CastDevicePtr& d) { return d->isEqual(*device); };
    auto it = std::find_if(devices_.begin(), devices_.end(), same);
    if (it == devices_.end()) return;
    // Listeners get the object they were given when the device came online, which may differ from
    // the argument in everything but its id.
    CastDevicePtr gone = *it;
    devices_.erase(it);
    for (const auto& listener : liveListeners()) listener->deviceDidGoOffline(gone);
}

}  // namespace pf
