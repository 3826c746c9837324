#include "relay/core/ids/GenericID.h"

#include "relay/core/ids/DeviceID.h"
#include "relay/core/ids/NeltoID.h"

namespace Kesp {

std::unique_ptr<GenericID> GenericID_buildFromString(const std::string& input) {
    auto nelto = std::make_unique<NeltoID>();
    if (nelto->fromString(input)) return nelto;
    auto device = std::make_unique<DeviceID>();
    if (device->fromString(input)) return device;
    return nullptr;
}

}  // namespace Kesp
