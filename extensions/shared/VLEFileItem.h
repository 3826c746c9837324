#pragma once

// A file of a device listing, or a local file the share extension uploads.

#include "extensions/shared/VLEBaseItem.h"
#include "platform/ui/Image.h"

class VLEFileItem : public VLEBaseItem {
public:
    /// The base reading, the kind "file", and "type", "size" (0 when null),
    /// "approxFileSize", "dirId", "extension", "views" and "thumbImage".
    static std::shared_ptr<VLEFileItem> create(const pf::Dictionary& dictionary);

    /// The device's category: "PHOTO", "MUSIC", "VIDEO", "DOC", "MISC" or "Uncategorised".
    std::optional<std::string> fileType;
    long long size = 0;
    /// The device's human-readable size.
    std::optional<std::string> approxFileSize;
    /// Set by the listing parser from the title.
    std::optional<std::string> UTIType;
    std::optional<std::string> dirID;
    std::optional<std::string> extension;
    pf::Value views;
    pf::ImagePtr thumbImage;

    /// "." and the title's extension in upper case (".PDF"); "" without one.
    std::string typeString() const override;
    std::string className() const override { return "VLEFileItem"; }
};
