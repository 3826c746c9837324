#pragma once

#include <string>

namespace Kesp {

/// One entry of an account's device list.
struct tqDeviceItem {
    std::string deviceIdAsString;      // "DVID": the device identifier's text form
    std::string deviceFriendlyName;    // "FRNM": the name the user gave it
    std::string deviceCommercialName;  // "PRNM": the product name

    bool operator==(const tqDeviceItem&) const = default;
};

}  // namespace Kesp
