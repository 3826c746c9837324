#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/media/cast/CastDevice.h"

namespace pf {

class CastDeviceScanner;

class CastDeviceScannerListener {
public:
    virtual ~CastDeviceScannerListener() = default;
    virtual void deviceDidComeOnline(const CastDevicePtr& device) { (void)device; }
    virtual void deviceDidGoOffline(const CastDevicePtr& device) { (void)device; }
};

/// Finds Cast receivers on the local network while it scans, and keeps the
/// list of those online. Listeners are held weakly and told on the main
/// thread. Here the network is the in-memory receiver model
/// (CastReceiverModel): its receivers come online when scanning starts or
/// when they are added during a scan.
class CastDeviceScanner : public Object, public std::enable_shared_from_this<CastDeviceScanner> {
public:
    static std::shared_ptr<CastDeviceScanner> create();
    ~CastDeviceScanner() override;

    void addListener(const std::shared_ptr<CastDeviceScannerListener>& listener);
    void removeListener(const CastDeviceScannerListener* listener);
    void startScan();
    void stopScan();
    bool scanning() const { return scanning_; }
    /// The devices online, in the order they came.
    const std::vector<CastDevicePtr>& devices() const { return devices_; }

    // From the receiver model, on the main thread.
    void deviceCameOnline(const CastDevicePtr& device);
    void deviceWentOffline(const CastDevicePtr& device);

private:
    CastDeviceScanner() = default;
    std::vector<std::shared_ptr<CastDeviceScannerListener>> liveListeners();

    bool scanning_ = false;
    std::vector<CastDevicePtr> devices_;
    std::vector<std::weak_ptr<CastDeviceScannerListener>> listeners_;
};
using CastDeviceScannerPtr = std::shared_ptr<CastDeviceScanner>;

}  // namespace pf
