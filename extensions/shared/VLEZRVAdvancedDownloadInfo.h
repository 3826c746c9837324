#pragma once

// A download from a device reached at an address of its own (the file
// provider's), rather than from the current device.

#include "extensions/shared/VLEZRVDownloadInfo.h"

class VLEZRVAdvancedDownloadInfo : public VLEZRVDownloadInfo {
public:
    /// The base address the request goes to.
    const std::optional<std::string>& deviceAddress() const { return deviceAddress_; }
    void setDeviceAddress(std::optional<std::string> address) { deviceAddress_ = std::move(address); }

    bool isValid() const override {
        return VLEZRVDownloadInfo::isValid() && deviceAddress_ && !deviceAddress_->empty();
    }

    std::string className() const override { return "VLEZRVAdvancedDownloadInfo"; }

private:
    std::optional<std::string> deviceAddress_;
};
