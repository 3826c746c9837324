#pragma once

// One file to download from the current device.

#include "extensions/shared/VLEZRVOperationInfo.h"

class VLEZRVDownloadInfo : public VLEZRVOperationInfo {
public:
    /// The file's path on the device, as the listing gives it.
    const std::optional<std::string>& filePath() const { return filePath_; }
    void setFilePath(std::optional<std::string> path) { filePath_ = std::move(path); }

    bool isValid() const override { return VLEZRVOperationInfo::isValid() && filePath_ && !filePath_->empty(); }

    std::string className() const override { return "VLEZRVDownloadInfo"; }

private:
    std::optional<std::string> filePath_;
};
