#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class VLEZRVAuthenticationInfo;

/// Asks a device at an address for its service status ("serviceStatus.psp").
/// The completion runs on the asker's queue with the parsed reply: the empty
/// dictionary when the request failed, none when the reply is not JSON.
class VLEServiceStatusDelegate {
public:
    using Authentication = std::shared_ptr<const VLEZRVAuthenticationInfo>;
    using StatusCompletion = std::function<void(const pf::Value& reply)>;

    virtual ~VLEServiceStatusDelegate() = default;
    virtual void serviceStatusRequestWithIP(const std::string& address, const Authentication& authentication,
                                            StatusCompletion completion) = 0;
};
