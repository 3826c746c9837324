#pragma once

// The device's sync status per account: new activity and a sync running. The
// older API reports its one Dropbox account without a serviceID.

#include <memory>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudSyncStatusAPI : public VLCloudServiceAPI {
public:
    static std::shared_ptr<VLCloudSyncStatusAPI> create();

    void getSyncStatus();

protected:
    VLCloudSyncStatusAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
};
