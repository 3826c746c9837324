#pragma once

// One local file to upload into a folder of the current device.

#include "extensions/shared/VLEZRVOperationInfo.h"
#include "platform/foundation/URL.h"

class VLEZRVUploadInfo : public VLEZRVOperationInfo {
public:
    /// The local file to send.
    const pf::URLPtr& fileURL() const { return fileURL_; }
    void setFileURL(pf::URLPtr url) { fileURL_ = std::move(url); }
    /// The device folder to put it in.
    const std::optional<std::string>& zrvFolder() const { return zrvFolder_; }
    void setZrvFolder(std::optional<std::string> folder) { zrvFolder_ = std::move(folder); }
    /// Whether a file of the same name is overwritten (the "force_flag" field).
    bool forceWrite() const { return forceWrite_; }
    void setForceWrite(bool force) { forceWrite_ = force; }

    bool isValid() const override {
        return VLEZRVOperationInfo::isValid() && fileURL_ && !fileURL_->path().empty() && zrvFolder_ &&
               !zrvFolder_->empty();
    }

    std::string className() const override { return "VLEZRVUploadInfo"; }

private:
    pf::URLPtr fileURL_;
    std::optional<std::string> zrvFolder_;
    bool forceWrite_ = false;
};
