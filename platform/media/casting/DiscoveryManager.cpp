/*
 * Keeps a table of devices by id, fed by discovery sources, and tells a weakly held delegate what
 * happens to them. startDiscovery builds the sources and hands them the registered service names;
 * they report back through deviceFound, deviceLost, deviceUpdated and discoveryFailed. Services
 * and the network switch are read when discovery starts, so they must be set before it, while the
 * filters are applied at the time of a report or query. Stopping does not itself empty the table;
 * reset does.
 */
#include "platform/media/casting/DiscoveryManager.h"

#include <atomic>

#include "platform/media/casting/CastingDeviceModel.h"
#include "platform/media/casting/DLNARendererService.h"

namespace pf {

namespace {
std::atomic<bool> gNetworkDiscovery{false};
}

std::shared_ptr<DiscoveryManager> DiscoveryManager::shared() {
    // The private constructor rules out make_shared; shared ownership is needed because
    // startDiscovery calls shared_from_this.
    static const std::shared_ptr<DiscoveryManager> manager(new DiscoveryManager());
    return manager;
}

void DiscoveryManager::setNetworkDiscoveryEnabled(bool enabled) {
    gNetworkDiscovery = enabled;
}

bool DiscoveryManager::networkDiscoveryEnabled() {
    return gNetworkDiscovery;
}

void DiscoveryManager::setCapabilityFilters(std::vector<CapabilityFilter> filters) {
    filters_ = std::move(filters);
}

void DiscoveryManager::registerDeviceService(const std::string& service, const std::string& discovery) {
    services_[service] = discovery;
}

std::vector<std::shared_ptr<DeviceDiscoverySource>> DiscoveryManager::makeSources() {
    std::vector<std::shared_ptr<DeviceDiscoverySource>> sources{CastingDeviceModel::shared().discoverySource()};
    if (networkDiscoveryEnabled() && services_.count(kDLNAService)) sources.push_back(DLNARendererService::create());
    return sources;
}

void DiscoveryManager::startDiscovery() {
    if (discovering_) return;
    // Set before the sources run, so a source that calls back into startDiscovery returns at once.
    discovering_ = true;
    sources_ = makeSources();
    std::set<std::string> names;
    for (const auto& [service, discovery] : services_) names.insert(service);
    for (const auto& source : sources_) source->startDiscovery(names, shared_from_this());
}

void DiscoveryManager::stopDiscovery() {
    if (!discovering_) return;
    discovering_ = false;
    // Moved out first, so a source calling back while it stops cannot change the list being
    // walked.
    auto sources = std::move(sources_);
    sources_.clear();
    for (const auto& source : sources) source->stopDiscovery();
}

bool DiscoveryManager::isCompatible(const ConnectableDevice& device) const {
    // Without filters every device passes. With {A, B} and {C}, a device with A alone fails and
    // one with C passes.
    if (filters_.empty()) return true;
    for (const auto& filter : filters_)
        if (device.hasCapabilities(filter)) return true;
    return false;
}

std::map<std::string, ConnectableDevicePtr> DiscoveryManager::compatibleDevices() const {
    std::map<std::string, ConnectableDevicePtr> out;
    for (const auto& [id, device] : devices_)
        if (isCompatible(*device)) out.emplace(id, device);
    return out;
}

void DiscoveryManager::deviceFound(const ConnectableDevicePtr& device) {
    if (!device) return;
    const bool known = devices_.count(device->deviceID()) > 0;
    devices_[device->deviceID()] = device;
    if (known) {
        deviceUpdated(device);
        return;
    }
    if (!isCompatible(*device)) return;
    if (auto d = delegate()) d->discoveryManagerDidFindDevice(device);
}

void DiscoveryManager::deviceLost(const ConnectableDevicePtr& device) {
    if (!device) return;
    auto it = devices_.find(device->deviceID());
    if (it == devices_.end()) return;
    // Copied before the erase, which drops the table's own reference. The delegate gets this
    // stored object, matched by id, not the one passed in.
    auto lost = it->second;
    devices_.erase(it);
    if (!isCompatible(*lost)) return;
    if (auto d = delegate()) d->discoveryManagerDidLoseDevice(lost);
}

void DiscoveryManager::deviceUpdated(const ConnectableDevicePtr& device) {
    if (!device || !devices_.count(device->deviceID())) return;
    if (auto d = delegate()) d->discoveryManagerDidUpdateDevice(device);
}

void DiscoveryManager::discoveryFailed(const ErrorPtr& error) {
    if (auto d = delegate()) d->discoveryManagerDidFailWithError(error);
}

void DiscoveryManager::reset() {
    stopDiscovery();
    filters_.clear();
    services_.clear();
    devices_.clear();
    delegate_.reset();
}

}  // namespace pf
