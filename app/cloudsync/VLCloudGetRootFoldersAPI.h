#pragma once

// The device folders that hold each account's synced files. An older
// device's single entry is reported as serviceID 2.

#include <memory>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudGetRootFoldersAPI : public VLCloudServiceAPI {
public:
    static std::shared_ptr<VLCloudGetRootFoldersAPI> create();

    void getCloudRootFolders();

protected:
    VLCloudGetRootFoldersAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
};
