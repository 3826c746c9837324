#pragma once

// Unlinking an account from the device, keeping or deleting the files it
// synced.

#include <memory>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudDisableAPI : public VLCloudServiceAPI {
public:
    static constexpr long kTag = 1028;
    static std::shared_ptr<VLCloudDisableAPI> create();

    void disableCloudType(long cloudType, bool deleteFiles);

protected:
    VLCloudDisableAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
};
