#pragma once

// The folders the device is to sync, as a form POST: "folders" is the JSON of
// {"data": {"count", "folders"[, "serviceID"]}} encoded as one value.

#include <memory>
#include <string>
#include <vector>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudSetSyncFoldersAPI : public VLCloudServiceAPI {
public:
    static constexpr long kTag = 1030;
    static std::shared_ptr<VLCloudSetSyncFoldersAPI> create();

    void setCloudSyncFolders(const std::vector<std::string>& folders, long cloudType);

protected:
    VLCloudSetSyncFoldersAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
};
