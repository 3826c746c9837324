#pragma once

// Reads the device's network host name and hands it to the connection
// manager. Success has no callback; the delegate hears only a final failure.

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"

class VLGetHostnameAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFailed[] = "getHostnameAPIFailed";
    virtual void getHostnameAPIFailed() {}
};

class VLGetHostnameAPI : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<VLGetHostnameAPI> create();

    void getHostname();

    void requestFinished(const VLWebServiceResponse& response) override;
    /// Refusals come here too; they share the retry counter.
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetHostnameAPI() = default;
};
