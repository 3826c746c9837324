#pragma once

#include <string>

class VLDeviceHardwareUtils {
public:
    /// Whether the free disk space is strictly larger than the file at the
    /// path. True for a path where no file exists (so a missing source is not
    /// reported as lack of space); false when its size cannot be read.
    static bool hasEnoughDiskSpaceToCopyFileAtPath(const std::string& path);
};
