#pragma once

// The kind of a casting-library device, which decides how it is connected
// and cast to.

#include "platform/media/casting/ConnectableDevice.h"

enum VLStreamingDeviceType : long {
    VLStreamingDeviceTypeChromecast = 0,
    VLStreamingDeviceTypeNetcastTV = 1,
    VLStreamingDeviceTypeOther = 2,
};

long streamingDeviceType(const pf::ConnectableDevice& device);
/// Roku players take some MIME types under other names.
bool isRokuDevice(const pf::ConnectableDevice& device);
