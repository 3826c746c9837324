// The access-point check (tag 7): whether the drive is in access-point mode,
// whether a join or leave is still in transition, the outcome of the last
// operation, and captive-portal detection; with the re-checks, the join
// time-out and the alerts that follow from it.

#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLClientModeAPI.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Handed to the run loop along with the manager to label the delayed check; the work itself is
// done by the closure.
constexpr char kCheckSelector[] = "checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone:";
constexpr char kDisconnectErrorTitle[] = "Error attempting to disconnect from the network";
constexpr char kDisconnectErrorMessage[] = "Please try again";

/// A string reply is the mode alone; anything but a dictionary holds nothing.
pf::Dictionary normalised(const pf::Value& data) {
    // Wrapping the bare mode lets the caller read both reply shapes alike: the other fields are
    // then missing and read as false, empty or 0.
    if (data.isString()) return pf::Dictionary{{kVLWSAPMode, data}};
    if (const pf::Dictionary* d = data.dictionary()) return *d;
    return {};
}

void scheduleCheck(bool getNetworkName) {
    const std::shared_ptr<VLNetworkManagerState> manager = VLNetworkManagerStateProvider::current();
    if (!manager) return;
    // The waiting check holds the manager weakly, so it does not prolong the manager's life and
    // does nothing once it is gone.
    const std::weak_ptr<VLNetworkManagerState> weak = manager;
    pf::RunLoop::main().after(VLClientModeAPI::kRecheckSeconds, manager.get(), kCheckSelector,
                              pf::Value(getNetworkName), [weak, getNetworkName] {
                                  if (auto m = weak.lock())
                                      m->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(getNetworkName);
                              });
}

}  // namespace

// Compares the operation the drive last ran with the one this app last asked for. When they match,
// the result code decides which alerts and button states follow; otherwise a leave alone touches
// the button. Two empty names match as well, so a reply without an operation takes the first
// branch.
void VLClientModeAPI::evaluateAccessPointReply(const pf::Value& reply) {
    const pf::Dictionary fields = normalised(reply[kVLWSData]);
    const pf::Value all(fields);
    const bool getName = requestUserInfo_[kVLShouldGetNetworkNameKey].boolValue();
    const bool mode = all[kVLWSAPMode].boolValue();
    const bool transition = all[kVLWSApState][kVLWSTransition].boolValue();
    const std::string operation = all[kVLWSApState][kVLWSLastOperation].stringValue();
    const long long resultCode = all[kVLWSApState][kVLWSLastResultCode].integerValue();
    const bool portal = all[kVLWSCaptivePortalPresent].boolValue();
    const bool detecting = all[kVLWSCaptivePortalDetection][kVLWSTransition].boolValue();

    const std::shared_ptr<VLNetworkManagerState> manager = networkManager();
    const std::shared_ptr<VLDeviceNetworkState> device = deviceNetwork();
    const std::string ours = manager->lastOperation();

    // While portal detection is still running the stored mode keeps its earlier value; a re-check
    // follows just below.
    if (!detecting) device->setIsAPMode(mode);
    if (portal) alerts()->showCaptivePortalAlertViewWithDelegate();
    // If we asked for a join, a join in transition is checked again, and so is a transition with
    // no operation named. A leave in transition is not, unless portal detection is running.
    if (detecting || (transition && (operation == ours || operation.empty()))) scheduleCheck(getName);

    const long buttonState = mode ? 0 : 1;
    if (operation == ours) {
        // Our own operation still running: the re-check is pending, nothing is told yet.
        if (transition) return;
        // The button goes to 0 here whatever mode the drive reports, since the join did not
        // succeed.
        if (resultCode != 0 && operation == kVLWSConnect) {
            alerts()->showConnectionToRouterFailed();
            device->stopJoinNetworkMonitoring();
            appServices()->stopAnimatingWiFiButtonToState(0);
        } else if (resultCode != 0 && operation == kVLWSDisconnect) {
            alerts()->showAlertWithTitle(VLLocalizedString(kDisconnectErrorTitle),
                                         VLLocalizedString(kDisconnectErrorMessage));
        } else if (resultCode == 0) {
            // A missing result code also reads as 0 and counts as success. Clearing the failure
            // count gives the next series of checks its full allowance.
            device->stopJoinNetworkMonitoring();
            appServices()->stopAnimatingWiFiButtonToState(buttonState);
            manager->setNumberOfRetries(0);
        }
        if (getName) manager->getConnectedNetwork();
    } else {
        // The drive ran something other than our last request. If that was a leave, the wait for a
        // join is pointless and the button follows the reported mode.
        if (operation == kVLWSDisconnect) {
            appServices()->stopAnimatingWiFiButtonToState(buttonState);
            device->stopJoinNetworkMonitoring();
        }
        // This branch has no early return for a transition, so the name is asked for once the
        // drive has settled.
        if (getName && !transition) manager->getConnectedNetwork();
    }
    // Not reached while our own operation is in transition, so the name being joined survives
    // until its outcome is known.
    device->setJoinNetworkName(std::nullopt);
    post(VLIsAccessPointFinishedNotification, fields);
}

void VLClientModeAPI::accessPointCheckFailed(const std::shared_ptr<VLClientModeAPIDelegate>& delegate,
                                             const pf::Value& reply) {
    // Without a delegate that answers the failure callback, nothing is counted and no further
    // check is planned.
    if (delegate) {
        const bool getName = requestUserInfo_[kVLShouldGetNetworkNameKey].boolValue();
        const std::shared_ptr<VLNetworkManagerState> manager = networkManager();
        // The count lives in the manager because it must outlast this object, which serves one
        // check. An object's own retries come first, so with the default limit one failure counted
        // here stands for four attempts.
        const long failures = manager->numberOfRetries() + 1;
        manager->setNumberOfRetries(failures);
        // The first kMaxFailedChecks failures each plan another check; the next one resets the
        // count, runs the time-out handling and tells the delegate.
        if (failures > kMaxFailedChecks) {
            manager->setNumberOfRetries(0);
            deviceNetwork()->handleJoinNetworkTimeout();
            if (getName) manager->getConnectedNetwork();
            log("requestFailed", pf::format("Client mode isAP request - failed with message %@", reply[kVLWSMessage]));
            delegate->clientModeIsAPAPIFailed();
        } else {
            scheduleCheck(getName);
        }
    }
}

void VLClientModeAPI::checkCaptivePortalIfDue(const pf::Value& data) {
    // The check is due unless a date stored for this very drive shows otherwise: an unknown drive,
    // no stored dictionary or no entry for its UID all leave it due.
    bool due = true;
    const std::shared_ptr<VLConnectionServices> services = VLConnectionServicesProvider::current();
    const std::optional<std::string> uid = services ? services->UID() : std::nullopt;
    if (uid) {
        const std::optional<pf::Dictionary> shown =
            pf::UserDefaults::standardUserDefaults()->dictionaryForKey(kUserDefaultsCaptivePortalKey);
        const pf::Value stored = shown ? pf::Value(*shown)[*uid] : pf::Value();
        if (const pf::Date* date = stored.date()) {
            // Exactly kCaptivePortalInterval after the stored date is still too early; the age
            // must exceed it.
            due = pf::Date::now().timeIntervalSinceDate(*date) > kCaptivePortalInterval;
        }
    }
    const std::string network = data[kVLWSNetwork].stringValue();
    // An empty network name means there is no joined network to check for a portal.
    if (due && !network.empty()) networkManager()->isNetworkAccessPoint();
}
