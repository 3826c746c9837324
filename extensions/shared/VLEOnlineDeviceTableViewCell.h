#pragma once

// One device row of the device choice screens, kept current by observing
// the device's reachability: dimmed while it cannot be reached, with a
// picture of how it is reached. The observation may fire on any thread; the
// row changes on the main thread.

#include <memory>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/ui/TableViewCell.h"

class VLEOnlineDeviceTableViewCell : public pf::TableViewCell {
public:
    using pf::TableViewCell::TableViewCell;
    ~VLEOnlineDeviceTableViewCell() override;

    const VLEZRVDevicePtr& currentDevice() const { return currentDevice_; }
    /// Stops observing the previous device and observes the new one, which fills the row at once.
    void setCurrentDevice(VLEZRVDevicePtr device);
    /// The observation's action (its argument is not used).
    void updateDeviceInfo(const pf::Dictionary& change);

    /// The picture of a network type: "icon-net", "icon-wifi", "icon-lan", or "" for none.
    static const char* imageNameForNetworkType(unsigned long type);

    std::string className() const override { return "VLEOnlineDeviceTableViewCell"; }

private:
    void showDevice();

    VLEZRVDevicePtr currentDevice_;
};
