#include "relay/connect/deviceserver/NeltoDeviceID.h"

#include "relay/core/ids/DeviceID.h"

#include <cstring>

namespace Kesp {

NeltoDeviceID::NeltoDeviceID() {
    std::memset(bytes_, 0, sizeof bytes_);
}

NeltoDeviceID::NeltoDeviceID(const DeviceID& id) {
    bytes_[0] = 1;
    const uint64_t words[3] = {id.word1(), id.word2(), id.word3()};
    for (size_t w = 0; w < 3; ++w) {
        for (size_t i = 0; i < 8; ++i) bytes_[1 + 8 * w + i] = static_cast<uint8_t>(words[w] >> (56 - 8 * i));
    }
}

}  // namespace Kesp
