/*
 * Gives a device its identity, which rests on the id alone, and a readable form for logs.
 */
#include "platform/media/cast/CastDevice.h"

#include <functional>

#include "platform/foundation/Format.h"

namespace pf {

CastDevice::CastDevice(std::string deviceID, std::string friendlyName, std::string modelName, std::string ipAddress)
    : deviceID_(std::move(deviceID)),
      friendlyName_(std::move(friendlyName)),
      modelName_(std::move(modelName)),
      ipAddress_(std::move(ipAddress)) {}

bool CastDevice::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const CastDevice*>(&other);
    return o && o->deviceID_ == deviceID_;
}

// Must use the same field as isEqual: two devices with one id but different names or addresses are
// equal, so they must hash alike.
std::size_t CastDevice::hash() const {
    return std::hash<std::string>{}(deviceID_);
}

std::string CastDevice::description() const {
    return pf::format("<CastDevice %@ \"%@\" (%@)>", deviceID_, friendlyName_, modelName_);
}

}  // namespace pf
