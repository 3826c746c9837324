#pragma once

// One folder of a cloud service the device syncs with, as the device lists
// it, with the folder picker's choice; Dropbox and Google Drive folders
// differ only in how they describe themselves.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/NSArray_Additions.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class VLCloudServiceFolderItem : public pf::Object, public VLCloudFolderURLSource {
public:
    /// Reads "name", "url", "hasSubfolders" and "sync" (null or absent: none, false); not selected.
    static std::shared_ptr<VLCloudServiceFolderItem> initWithDictionary(const pf::Dictionary& dictionary);
    /// The record class by cloud type: 0 and 2 Dropbox, 1 Google Drive, others this base class.
    static std::shared_ptr<VLCloudServiceFolderItem> folderForCloudType(long cloudType,
                                                                        const pf::Dictionary& dictionary);

    std::optional<std::string> cloudFolderName;
    std::optional<std::string> cloudFolderURLValue;
    bool hasSubfolders = false;
    bool sync = false;
    bool selected = false;

    std::optional<std::string> cloudFolderURL() const override { return cloudFolderURLValue; }
    std::string description() const override;

protected:
    void readDictionary(const pf::Dictionary& dictionary);
    std::string describedAs(const std::string& service) const;
};

class VLDropboxFolderItem : public VLCloudServiceFolderItem {
public:
    std::string description() const override { return describedAs("Dropbox"); }
};

class VLGoogleDriveFolderItem : public VLCloudServiceFolderItem {
public:
    std::string description() const override { return describedAs("Google Drive"); }
};
