#pragma once

// The stored record of a manual upload in progress: one per source (a
// photo-library asset's URL or a file's path), destination folder and
// device, so that an upload cut off by a lost connection, a device switch
// or the end of the process is sent again by the restart.

#include <optional>
#include <string>

#include "platform/store/ManagedObject.h"

namespace pf {
class ManagedObjectModel;
}

inline constexpr char kVLAssetItemEntity[] = "VLAssetItem";

class VLAssetItem : public pf::ManagedObject {
public:
    /// The record key: the asset-library URL of an asset, else the file's path.
    std::optional<std::string> assetURL() const;
    void setAssetURL(const std::optional<std::string>& url);
    std::optional<std::string> url() const;
    void setUrl(const std::optional<std::string>& url);
    std::optional<std::string> containingFolderName() const;
    void setContainingFolderName(const std::optional<std::string>& folder);
    bool isLibraryAsset() const;
    void setIsLibraryAsset(bool value);
    bool isAutoUploaded() const;
    void setIsAutoUploaded(bool value);
    std::optional<std::string> pelloranUID() const;
    void setPelloranUID(const std::optional<std::string>& uid);
    /// The device had no file of the upload's name when this upload began
    /// sending: a file of another size there since is this upload's partial.
    bool sentToFreeName() const;
    void setSentToFreeName(bool value);
    std::string className() const override { return kVLAssetItemEntity; }
};

/// Declares the entity (with the transfers' other records).
void VLAddAssetItemEntity(pf::ManagedObjectModel& model);
