#pragma once

// The device's cloud status: which accounts it has linked, with their
// e-mails. On the older Dropbox-only API the one account is reported as
// serviceID 2.

#include <memory>

#include "app/cloudsync/VLCloudServiceAPI.h"

class VLCloudStatusAPI : public VLCloudServiceAPI {
public:
    static constexpr long kTag = 1026;
    static std::shared_ptr<VLCloudStatusAPI> create();

    void getCloudStatus();

protected:
    VLCloudStatusAPI() = default;
    void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) override;
};
