#pragma once

// The transfer records the device operations take: made empty, filled
// through their setters on one thread, then handed to the performer, which
// refuses one that is not valid. The credentials go into the request's Basic
// authorization only when both are set.

#include <optional>
#include <string>

#include "extensions/shared/VLEZRVAuthenticationInfo.h"

class VLEZRVOperationInfo : public VLEZRVAuthenticationInfo {
public:
    /// The device's serial, after which its folders in the storage are named.
    const std::optional<std::string>& deviceID() const { return deviceID_; }
    void setDeviceID(std::optional<std::string> deviceID) { deviceID_ = std::move(deviceID); }

    /// The device identifier is not empty.
    virtual bool isValid() const { return deviceID_ && !deviceID_->empty(); }

    std::string className() const override { return "VLEZRVOperationInfo"; }

private:
    std::optional<std::string> deviceID_;
};
