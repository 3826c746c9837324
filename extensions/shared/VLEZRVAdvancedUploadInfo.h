#pragma once

// An upload to a device reached at an address of its own (the file provider's).

#include "extensions/shared/VLEZRVUploadInfo.h"

class VLEZRVAdvancedUploadInfo : public VLEZRVUploadInfo {
public:
    /// The base address the request goes to.
    const std::optional<std::string>& deviceAddress() const { return deviceAddress_; }
    void setDeviceAddress(std::optional<std::string> address) { deviceAddress_ = std::move(address); }

    bool isValid() const override { return VLEZRVUploadInfo::isValid() && deviceAddress_ && !deviceAddress_->empty(); }

    std::string className() const override { return "VLEZRVAdvancedUploadInfo"; }

private:
    std::optional<std::string> deviceAddress_;
};
