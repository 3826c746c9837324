#pragma once

// One running transfer (a download, an upload or a video stream) in the
// operations manager's registry, kept to report how long it took.

#include <memory>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

class VLFileTransferOperationItem : public pf::Object {
public:
    /// Types: 0 download over the local network, 1 download over a remote
    /// connection, 2 upload, 3 video stream. Starts now.
    static std::shared_ptr<VLFileTransferOperationItem> initItemWithURL(std::string url, long operationType,
                                                                        unsigned long long fileSize);

    const std::string& URL() const { return url_; }
    void setURL(std::string url) { url_ = std::move(url); }
    long fileTransferOperationType() const { return type_; }
    void setFileTransferOperationType(long type) { type_ = type; }
    pf::Date fileTranferStartDate() const { return start_; }
    void setFileTranferStartDate(pf::Date date) { start_ = date; }
    unsigned long long size() const { return size_; }
    void setSize(unsigned long long size) { size_ = size; }

    std::string className() const override { return "VLFileTransferOperationItem"; }

private:
    std::string url_;
    long type_ = 0;
    pf::Date start_;
    unsigned long long size_ = 0;
};
