#pragma once

// Finds the device again (after the phone woke up, a network change or a
// failed request): pings its service status, and while it does not answer,
// pings again every 5 s for up to 90 s counted from the first attempt. On a
// relay connection, the first failure after 35 s asks the relay to reconnect
// instead. Every failed attempt is announced; the delegate hears one result:
// success, or the final failure (none when a relay reconnect succeeds).

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

class VLWakeUpPingUtilityDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void wakeUpFinishedWithResult(const pf::Dictionary& result) { (void)result; }
};

class VLWakeUpPingUtility : public VLBaseWebServiceAPI {
public:
    /// Seconds between a failed attempt and the next.
    static constexpr double kRePingDelay = 5;
    /// From the first attempt: after this, a relay connection reconnects instead of pinging again.
    static constexpr double kRelayReconnectAfter = 35;
    /// From the first attempt: the first failure after this is final.
    static constexpr double kGiveUpAfter = 90;

    static std::shared_ptr<VLWakeUpPingUtility> create();
    ~VLWakeUpPingUtility() override;

    void startWakeUp() { startWakeUPAsync(true); }
    /// Starts a wake-up unless a wake-up request is in flight; only an
    /// asynchronous one pings again.
    void startWakeUPAsync(bool async);
    /// Cancels the request and the scheduled re-ping; the utility is not started again.
    void cancel() override;

    bool async() const { return async_; }
    /// A wake-up request is on its way and not answered yet.
    bool inProgress() const { return wakeUPInProgress_; }
    /// When the wake-up started, as a time on the platform clock.
    double startTime() const { return startTime_; }

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLWakeUpPingUtility() = default;

private:
    void perFormNewPing();
    void handleFailedAttempt(const VLWebServiceResponse& response);
    void handleRequestFailedForRequest(const VLWebServiceResponse& response);
    void report(const pf::Dictionary& result);

    double startTime_ = 0;
    bool async_ = true;
    bool wakeUPInProgress_ = false;
};
