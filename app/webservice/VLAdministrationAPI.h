#pragma once

// Common base of the administration request classes of a wireless drive.
// Unlike the listing families, some of these objects keep several requests
// in flight at once (the advanced-status pair, the firmware-logging kinds),
// so each call runs on the link of its own slot, and a retry starts a copy
// on the slot that failed. The log, analytics and error helpers here keep
// Wi-Fi passwords, which the device takes as query parameters, out of every
// text that leaves the object.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Value.h"

class VLAdministrationAPI : public VLBaseWebServiceAPI {
public:
    /// Cancels every running request of the object; afterwards nothing reaches it.
    void cancel() override;

protected:
    VLAdministrationAPI() = default;

    /// Starts the call on the slot's link (made on first use; a running request
    /// of the slot is detached), then logs `logFormat` with `shown`, or with the
    /// URL redacted when `shown` is none.
    void startOnSlot(int slot, const char* method, const VLWebServiceCall& call, const char* logFormat,
                     const std::optional<std::string>& shown = std::nullopt);
    /// Starts a copy of the slot's last request in its place.
    void retryOnSlot(int slot);
    /// The slot's request URL, with sensitive parameters redacted.
    std::string urlOfSlot(int slot) const;
    /// The slot's request URL without its query: what logs show of requests that carry or return passwords.
    std::string pathOfSlot(int slot) const;

    /// Posts on the default centre; none user info posts an empty one.
    static void post(const std::string& name, const std::optional<pf::Dictionary>& userInfo = std::nullopt,
                     const pf::ObjectPtr& object = nullptr);
    /// The failed-request report, redacted.
    static void reportAPIFailure(const std::string& text);
    /// The slot's link, when one was made.
    bool hasSlot(int slot) const { return links_.count(slot) != 0; }

    // The installed services, or ones that know nothing.
    static std::shared_ptr<VLAdministrationGates> adminGates();
    static std::shared_ptr<VLNetworkManagerState> networkManager();
    static std::shared_ptr<VLDeviceNetworkState> deviceNetwork();
    static std::shared_ptr<VLAdministrationAlerts> alerts();
    static std::shared_ptr<VLAdministrationAppServices> appServices();

private:
    std::map<int, std::unique_ptr<VLWebServiceLink>> links_;
};

/// The URL text without its query and fragment.
std::string VLURLWithoutQuery(const std::string& url);
