#pragma once

// Starting and stopping the device's sync. Start is "dropboxStartSync.psp"
// for every type; a stop answered by code 610 counts as done.

#include <memory>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudSyncStartStopAPI : public VLCloudServiceAPI {
public:
    static constexpr long kStartTag = 1032;
    static constexpr long kStopTag = 1033;
    static constexpr long kAlreadyStoppedCode = 610;
    static std::shared_ptr<VLCloudSyncStartStopAPI> create();

    void startSyncForCloudType(long cloudType);
    void stopSyncForCloudType(long cloudType);

protected:
    VLCloudSyncStartStopAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;

private:
    bool stopping_ = false;
};
