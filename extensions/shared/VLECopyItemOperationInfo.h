#pragma once

// A downloaded file to be put in its place under DEVICES.

#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEFileOperationInfo.h"
#include "platform/foundation/URL.h"

class VLECopyItemOperationInfo : public VLEFileOperationInfo {
public:
    /// The file's path on the device (folders and name), URL-decoded.
    const std::optional<std::string>& zrvFolderPath() const { return zrvFolderPath_; }
    void setZrvFolderPath(std::optional<std::string> path) { zrvFolderPath_ = std::move(path); }
    /// The file to copy (the download's temporary file).
    const pf::URLPtr& sourceFileURL() const { return sourceFileURL_; }
    void setSourceFileURL(pf::URLPtr url) { sourceFileURL_ = std::move(url); }

    /// The base is valid, and the device path and the source's path are not empty.
    bool isValid() const override;
    /// The base's, with the device path and the source URL where set.
    pf::Dictionary descriptionDictionary() const override;

    std::string className() const override { return "VLECopyItemOperationInfo"; }

private:
    std::optional<std::string> zrvFolderPath_;
    pf::URLPtr sourceFileURL_;
};
