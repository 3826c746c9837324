#pragma once

// The description of one file operation of the extensions' storage: the
// device the file belongs to. The copy and upload-body records build on it.

#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLEFileOperationInfo : public pf::Object {
public:
    /// The identifier (serial) of the device the file belongs to.
    const std::optional<std::string>& deviceID() const { return deviceID_; }
    void setDeviceID(std::optional<std::string> deviceID) { deviceID_ = std::move(deviceID); }

    /// A device identifier is set (an empty one passes).
    virtual bool isValid() const { return deviceID_.has_value(); }
    /// "kVLEDeviceIDDictionaryKey" → the device identifier, when set.
    virtual pf::Dictionary descriptionDictionary() const;

    std::string className() const override { return "VLEFileOperationInfo"; }

private:
    std::optional<std::string> deviceID_;
};
