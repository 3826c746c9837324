#pragma once

// One local file to upload into a device folder, with the device's
// web-service credentials.

#include <string>

#include "extensions/shared/VLEZRVAuthenticationInfo.h"

class VLUploadFileInfo : public VLEZRVAuthenticationInfo {
public:
    std::string sourceFilePath;
    /// The device folder, "/" and the file name.
    std::string destinationFilePath;
    /// The device's base address ("http://" and the IP, or the hosted pass-through).
    std::string deviceAddress;

    std::string className() const override { return "VLUploadFileInfo"; }
};
