#pragma once

// Finds TVs, renderers and players on the local network through the device
// services registered with it, and keeps those that meet one of its
// capability filters. Its delegate hears on the main run loop of every
// compatible device found, lost or updated and of a failed discovery.
//
// Where devices come from: every service is served by the in-memory device
// model (CastingDeviceModel), the Google Cast service by the Cast kit's
// receivers; DLNA renderers are also searched for on the real network when
// network discovery is on (off until the application turns it on, so that
// tests meet only the peers they start). Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/media/casting/ConnectableDevice.h"

namespace pf {

// Device services and the mechanisms that find them.
inline constexpr char kAirPlayService[] = "AirPlay";
inline constexpr char kDIALService[] = "DIAL";
inline constexpr char kDLNAService[] = "DLNA";
inline constexpr char kNetcastTVService[] = "Netcast TV";
inline constexpr char kRokuService[] = "Roku";
inline constexpr char kWebOSTVService[] = "webOS TV";
inline constexpr char kCastService[] = "Chromecast";
inline constexpr char kFireTVService[] = "FireTV";
inline constexpr char kZeroConfDiscovery[] = "ZeroConf";
inline constexpr char kSSDPDiscovery[] = "SSDP";
inline constexpr char kCastDiscovery[] = "Cast";
inline constexpr char kFireTVDiscovery[] = "FireTV";

class DiscoveryManagerDelegate {
public:
    virtual ~DiscoveryManagerDelegate() = default;
    virtual void discoveryManagerDidFindDevice(const ConnectableDevicePtr& device) { (void)device; }
    virtual void discoveryManagerDidLoseDevice(const ConnectableDevicePtr& device) { (void)device; }
    virtual void discoveryManagerDidUpdateDevice(const ConnectableDevicePtr& device) { (void)device; }
    virtual void discoveryManagerDidFailWithError(const ErrorPtr& error) { (void)error; }
};

class DiscoveryManager;

/// Something that finds devices for some services and tells the manager.
class DeviceDiscoverySource {
public:
    virtual ~DeviceDiscoverySource() = default;
    /// `services`: the names registered; `manager` is told of devices on the main thread.
    virtual void startDiscovery(const std::set<std::string>& services,
                                const std::shared_ptr<DiscoveryManager>& manager) = 0;
    virtual void stopDiscovery() = 0;
};

class DiscoveryManager : public std::enable_shared_from_this<DiscoveryManager> {
public:
    using CapabilityFilter = std::vector<std::string>;

    static std::shared_ptr<DiscoveryManager> shared();

    /// A device is compatible when it has every capability of at least one filter.
    void setCapabilityFilters(std::vector<CapabilityFilter> filters);
    const std::vector<CapabilityFilter>& capabilityFilters() const { return filters_; }
    /// Registering a service again changes nothing.
    void registerDeviceService(const std::string& service, const std::string& discovery);
    const std::map<std::string, std::string>& registeredServices() const { return services_; }

    void startDiscovery();
    void stopDiscovery();
    bool isDiscovering() const { return discovering_; }

    /// Every device found, by id.
    const std::map<std::string, ConnectableDevicePtr>& allDevices() const { return devices_; }
    /// The compatible ones, by id.
    std::map<std::string, ConnectableDevicePtr> compatibleDevices() const;
    bool isCompatible(const ConnectableDevice& device) const;

    std::shared_ptr<DiscoveryManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DiscoveryManagerDelegate>& delegate) { delegate_ = delegate; }

    /// Searching the real network for DLNA renderers (see above).
    static void setNetworkDiscoveryEnabled(bool enabled);
    static bool networkDiscoveryEnabled();

    // ---- From the sources, on the main thread
    void deviceFound(const ConnectableDevicePtr& device);
    void deviceLost(const ConnectableDevicePtr& device);
    void deviceUpdated(const ConnectableDevicePtr& device);
    void discoveryFailed(const ErrorPtr& error);

    /// Tests: stopped, no filters, services, devices or delegate.
    void reset();

private:
    DiscoveryManager() = default;
    std::vector<std::shared_ptr<DeviceDiscoverySource>> makeSources();

    std::vector<CapabilityFilter> filters_;
    std::map<std::string, std::string> services_;
    std::map<std::string, ConnectableDevicePtr> devices_;
    std::vector<std::shared_ptr<DeviceDiscoverySource>> sources_;
    std::weak_ptr<DiscoveryManagerDelegate> delegate_;
    bool discovering_ = false;
};
using DiscoveryManagerPtr = std::shared_ptr<DiscoveryManager>;

}  // namespace pf
