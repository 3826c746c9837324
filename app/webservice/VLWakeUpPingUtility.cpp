/*
 * Runs the wake-up as a chain of replies and delayed calls rather than a waiting loop. A transport
 * failure and a reply that is not OK both end in handleFailedAttempt, which picks the way on: a
 * relay reconnect, a delayed re-ping or the final failure. The start time is set once per wake-up
 * and survives re-pings, so the time limits cover the whole series of attempts.
 */
#include "app/webservice/VLWakeUpPingUtility.h"

#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLPingAPI.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"

namespace {

double now() {
    return pf::Date::now().timeIntervalSinceReferenceDate();
}

}  // namespace

std::shared_ptr<VLWakeUpPingUtility> VLWakeUpPingUtility::create() {
    return std::shared_ptr<VLWakeUpPingUtility>(new VLWakeUpPingUtility());
}

VLWakeUpPingUtility::~VLWakeUpPingUtility() {
    // The delayed re-ping is registered under this address, so it is removed before the object
    // goes.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLWakeUpPingUtility::startWakeUPAsync(bool async) {
    if (wakeUPInProgress_) return;
    // Keeps the object alive until this method returns: a synchronous ping handles its reply
    // inside startCall, and the delegate may drop its last reference there.
    const std::shared_ptr<VLBaseWebServiceAPI> self = weak_from_this().lock();
    wakeUPInProgress_ = true;
    async_ = async;
    dropRunningRequest();
    // Re-pings go through retryRequest and leave this value alone.
    startTime_ = now();
    const std::shared_ptr<VLConnectionServices> services = VLConnectionServicesProvider::current();
    const std::optional<VLHostedAgent> agent = services ? services->selectedAgent() : std::nullopt;
    log("startWakeUPAsync", pf::format("Ping %@", agent ? agent->ID : ipAddress()));
    VLWebServiceCall call = VLPingAPI::statusCall(async);
    // The engine's own default, not the longer one the builder gives a NAS.
    call.timeOutSeconds = RQEHTTPRequest::defaultTimeOutSeconds();
    startCall("startWakeUPAsync", call);
}

void VLWakeUpPingUtility::cancel() {
    VLBaseWebServiceAPI::cancel();
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLWakeUpPingUtility::report(const pf::Dictionary& result) {
    // A delegate of another type, or none, is skipped silently.
    if (auto d = std::dynamic_pointer_cast<VLWakeUpPingUtilityDelegate>(delegate()))
        d->wakeUpFinishedWithResult(result);
}

void VLWakeUpPingUtility::requestFinished(const VLWebServiceResponse& response) {
    wakeUPInProgress_ = false;
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // The device can answer and still refuse; that counts as a failed attempt like no answer at
    // all.
    if (!reply.isOK()) {
        handleFailedAttempt(response);
        return;
    }
    log("requestFinished", "Wakeup Ping - ok");
    VLInstalledOrDefault<VLWebServiceAlerts>()->closeConnectionNotEstablishedAlertView(false);
    pf::Dictionary result = VLPingAPI::resultFromStatus(reply.data());
    // Without a UID in the reply the stored serial number stays as it was.
    if (const pf::Value* uid = result.find(kVLPingAPIUIDKey)) {
        connection()->setCurrentHalvornDeviceSerialNumber(uid->stringValue());
    }
    result.set(kVLNetManWakeUpResultKey, pf::Value(kVLNetManWakeUpOK));
    report(result);
}

void VLWakeUpPingUtility::requestFailed(const VLWebServiceResponse& response) {
    handleFailedAttempt(response);
}

void VLWakeUpPingUtility::handleFailedAttempt(const VLWebServiceResponse& response) {
    // Needed here as well, since requestFailed arrives without clearing the flag.
    wakeUPInProgress_ = false;
    const double elapsed = now() - startTime_;
    connection()->resetClientDeviceRegistrationInfo();
    // Posted before the cancel check, so a failure handled after a cancel is still announced, but
    // goes no further.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManWakeUpResultNotification,
                                                                  shared_from_this());
    if (cancelled()) return;
    const std::shared_ptr<VLWebServiceRelay> relay = VLWebServiceRelayProvider::required();
    // Tested before the re-ping: with a selected relay device, a failure at 20 s pings again,
    // while one at 40 s reconnects although 90 s are not over.
    if (relay && relay->hasSelectedDevice() && elapsed > kRelayReconnectAfter) {
        const std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
        // The handler may run after this method has returned, so it holds the response by value
        // and the object weakly.
        relay->reconnectWithCompletionHandler([weak, response](bool success) {
            const auto self = std::static_pointer_cast<VLWakeUpPingUtility>(weak.lock());
            if (!self || success || self->cancelled()) return;
            self->handleRequestFailedForRequest(response);
        });
        return;
    }
    // A synchronous wake-up fails for good here on its first failure, unless the relay took over
    // above.
    if (elapsed < kGiveUpAfter && async_) {
        // Leaves at most one re-ping pending.
        pf::RunLoop::main().cancelPreviousPerformRequests(this);
        const std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
        pf::RunLoop::main().after(kRePingDelay, this, "perFormNewPing", pf::Value(), [weak] {
            if (const auto self = std::static_pointer_cast<VLWakeUpPingUtility>(weak.lock())) self->perFormNewPing();
        });
        VLInstalledOrDefault<VLWebServiceAlerts>()->showConnectionNotEstablishedAlertView();
        return;
    }
    handleRequestFailedForRequest(response);
}

void VLWakeUpPingUtility::perFormNewPing() {
    if (cancelled()) return;
    retryRequest();
}

void VLWakeUpPingUtility::handleRequestFailedForRequest(const VLWebServiceResponse& response) {
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Wake up (serviceStatus.psp) - failed with message %@", response.error));
    const std::shared_ptr<VLWebServiceApplication> app = VLInstalledOrDefault<VLWebServiceApplication>();
    // A reconnection already under way hears of the failure by notification; otherwise the alert
    // appears only if the service status was 1, and any other status stops the auto uploads.
    if (app->isReestablishingConnection()) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLReestablishConnectionFailedNotification);
    } else if (connection()->serviceOK() == 1) {
        const bool tablet = pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
        VLInstalledOrDefault<VLWebServiceAlerts>()->showReestablishingConnectionAlertWithDelegate(
            tablet ? app->mainViewController() : app->browseTableViewController());
    } else {
        VLInstalledOrDefault<VLWebServiceNetManager>()->cancelAllAutoUploads();
    }
    log("handleRequestFailedForRequest", "Wake Up Failed");
    pf::Dictionary result = VLPingAPI::failureResult();
    result.set(kVLNetManWakeUpResultKey, pf::Value(kVLNetManWakeUpFailed));
    // The delegate hears the failure before the address fallback and the discovery restart below.
    report(result);
    VLPingAPI::fallBackToGatewayAddressUnlessDiscovered();
    const std::shared_ptr<VLWebServiceDiscovery> discovery = VLInstalledOrDefault<VLWebServiceDiscovery>();
    discovery->stopListening();
    discovery->startListening();
    VLInstalledOrDefault<VLWebServiceAlerts>()->showConnectionLostWithMediaServerAlertView();
}
