#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

/// A Cast receiver found on the network.
class CastDevice : public Object {
public:
    CastDevice(std::string deviceID, std::string friendlyName, std::string modelName, std::string ipAddress);

    const std::string& deviceID() const { return deviceID_; }
    const std::string& friendlyName() const { return friendlyName_; }
    const std::string& modelName() const { return modelName_; }
    const std::string& ipAddress() const { return ipAddress_; }

    /// Devices are the same receiver when their ids are.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    std::string description() const override;

private:
    std::string deviceID_;
    std::string friendlyName_;
    std::string modelName_;
    std::string ipAddress_;
};
using CastDevicePtr = std::shared_ptr<CastDevice>;

}  // namespace pf
