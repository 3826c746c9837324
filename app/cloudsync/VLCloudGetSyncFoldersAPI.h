#pragma once

// The account's folders as the device lists them, and the folders the device
// syncs. A sync-folder reply may be a bare code: 609 every folder, 608 none.

#include <memory>
#include <optional>
#include <string>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudGetSyncFoldersAPI : public VLCloudServiceAPI {
public:
    static constexpr long kFoldersTag = 1029;
    static constexpr long kSyncFoldersTag = 1028;
    static constexpr long kNoneUnderSyncCode = 608;
    static constexpr long kAllUnderSyncCode = 609;
    static std::shared_ptr<VLCloudGetSyncFoldersAPI> create();

    void getCloudFoldersForCloudType(long cloudType) { getCloudFoldersForParentFolder(std::nullopt, cloudType); }
    /// Only the older API (type 2) sends the parent path.
    void getCloudFoldersForParentFolder(const std::optional<std::string>& parentFolder, long cloudType);
    void getCloudSyncFoldersForCloudType(long cloudType);

protected:
    VLCloudGetSyncFoldersAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;

private:
    pf::Array foldersOf(const pf::Dictionary& data, bool chosen) const;
    bool syncFolders_ = false;
};
