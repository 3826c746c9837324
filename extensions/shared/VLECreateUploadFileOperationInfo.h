#pragma once

// A multipart upload body to be built under TEMP: its form fields, the file
// it carries and the device folder it goes to.

#include <memory>
#include <optional>
#include <string>

#include "extensions/shared/VLEFileOperationInfo.h"
#include "platform/foundation/URL.h"

class VLECreateUploadFileOperationInfo : public VLEFileOperationInfo {
public:
    /// The form fields in order, each a dictionary of "key" (the name) and "value" (the text).
    const std::optional<pf::Array>& headers() const { return headers_; }
    void setHeaders(std::optional<pf::Array> headers) { headers_ = std::move(headers); }
    /// The file to upload.
    const pf::URLPtr& sourceFileURL() const { return sourceFileURL_; }
    void setSourceFileURL(pf::URLPtr url) { sourceFileURL_ = std::move(url); }
    /// The destination folder as the upload request writes it ("/Photos/My%20Files/").
    const std::optional<std::string>& zrvUploadFolder() const { return zrvUploadFolder_; }
    void setZrvUploadFolder(std::optional<std::string> folder) { zrvUploadFolder_ = std::move(folder); }

    /// The base is valid, the fields are set, and the folder and the source's path are not empty.
    bool isValid() const override;
    /// The base's, with the folder, the source URL and the fields where set.
    pf::Dictionary descriptionDictionary() const override;

    std::string className() const override { return "VLECreateUploadFileOperationInfo"; }

private:
    std::optional<pf::Array> headers_;
    pf::URLPtr sourceFileURL_;
    std::optional<std::string> zrvUploadFolder_;
};
