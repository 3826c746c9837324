#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesp {

class DeviceID;

/// A device identifier as the device server and the relay read it: the byte
/// 1, then the three words big-endian (25 bytes). All zero without one.
class NeltoDeviceID {
public:
    static constexpr size_t kSize = 25;

    NeltoDeviceID();
    explicit NeltoDeviceID(const DeviceID& id);

    const uint8_t* rawBytes() const { return bytes_; }
    size_t rawBytesSz() const { return kSize; }

private:
    uint8_t bytes_[kSize];
};

}  // namespace Kesp
