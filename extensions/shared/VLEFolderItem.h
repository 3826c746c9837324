#pragma once

// A folder of a device listing; a partition's top folder says which partition it is.

#include "extensions/shared/VLEBaseItem.h"

/// `partitionType`.
enum VLEPartitionType : long {
    kVLEPartitionTypePrimary = 0,
    kVLEPartitionTypeOther = 1,
};

class VLEFolderItem : public VLEBaseItem {
public:
    /// The base reading, the kind "folder", "parentdirId", and from a
    /// "partType" text the partition: "PRIMARY" or another, whose title then
    /// loses its hashed suffix.
    static std::shared_ptr<VLEFolderItem> create(const pf::Dictionary& dictionary);
    /// The "Up" entry of a folder: the folder's url without its last
    /// component, its parent's id, the localized title.
    static std::shared_ptr<VLEFolderItem> parentFolderItemForFolderItem(const VLEFolderItem& folder);

    std::optional<std::string> parentDirID;
    long partitionType = kVLEPartitionTypePrimary;

    /// Drops every "_" + the title's last "_"-separated piece ("USB_1a2b" → "USB").
    void removeHashedName();
    /// The localized "FOLDER".
    std::string typeString() const override;
    std::string description() const override;
    std::string className() const override { return "VLEFolderItem"; }
};
