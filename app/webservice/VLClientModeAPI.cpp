/*
 * Builds the drive's Wi-Fi requests, such as scanning, joining, forgetting and switching to
 * access-point mode, and turns their replies into delegate calls and notifications. Each request
 * carries a tag, and that tag alone decides how its reply is handled. requestFinished passes
 * refusals on to requestFailed, which uses up the retries before it reports. On success the
 * delegate hears first, then postSuccess updates the shared network state and posts the
 * notification. Success and failure of a tag share one notification name, so observers tell them
 * apart by what comes with it.
 */
#include "app/webservice/VLClientModeAPI.h"

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLRedaction.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/RunLoop.h"

namespace {

using Form = VLWebServiceParameter::Form;

// Main thread only, like every client-mode object.
std::string& lastEndpointSlot() {
    // One string for all client-mode objects: it holds the endpoint of the call started last,
    // whichever object started it.
    static std::string endpoint;
    return endpoint;
}

std::string flag(bool on) {
    return on ? "1" : "0";
}

/// "ssid=a&encryptionMode=3": the parameters as a log line shows them.
std::string parameterList(const VLWebServiceCall& call) {
    std::string out;
    for (const std::string& p : call.wireParameters()) {
        // The separator goes before every entry but the first, so one parameter gives no "&" and
        // none gives an empty text.
        if (!out.empty()) out += "&";
        out += p;
    }
    return out;
}

// Replies of these tags hold network lists, details or passwords: their reply logs name the path only.
bool replyLogShowsPathOnly(std::optional<long> tag) {
    // The scan is listed here but not in carriesSecret, because its reply is kept out of the log
    // while its request URL may be shown. A new tag has to be considered for both lists. A missing
    // tag matches neither.
    return tag == VLClientModeAPI::kScanTag || tag == VLClientModeAPI::kGetPasswordTag ||
           tag == VLClientModeAPI::kJoinTag || tag == VLClientModeAPI::kGetDetailsTag ||
           tag == VLClientModeAPI::kSetDetailsTag;
}

}  // namespace

std::shared_ptr<VLClientModeAPI> VLClientModeAPI::create() {
    // The base class needs a shared_ptr owner before the first call, because its link refers back
    // to the object weakly.
    return std::shared_ptr<VLClientModeAPI>(new VLClientModeAPI());
}

const std::string& VLClientModeAPI::lastEndpoint() {
    return lastEndpointSlot();
}

// Decides what the retry log line shows: for these tags the path, for others the whole URL with
// its parameters.
bool VLClientModeAPI::carriesSecret(std::optional<long> tag) {
    return tag == kGetPasswordTag || tag == kJoinTag || tag == kGetDetailsTag || tag == kSetDetailsTag;
}

// Common way out for the requests of this class. When `shown` is given, the log line uses that
// text, which is how the password stays out of it.
void VLClientModeAPI::start(const char* method, VLWebServiceCall call, const char* logFormat,
                            const std::optional<std::string>& shown) {
    // Recorded before the start because the failure report reads it, and a start can fail at once.
    lastEndpointSlot() = call.endpoint;
    startOnSlot(0, method, call, logFormat, shown);
}

namespace {

// Endpoint and tag belong together: the reply brings back the tag and not the endpoint, so a wrong
// pairing would post another request's notification.
VLWebServiceCall callFor(const char* endpoint, long tag) {
    VLWebServiceCall call;
    call.endpoint = endpoint;
    call.tag = tag;
    return call;
}

}  // namespace

void VLClientModeAPI::getMaxClientLimit() {
    start("getMaxClientLimit", callFor("getMaxClient.psp", kGetMaxClientTag), "getMaxClientLimit: %@");
}

void VLClientModeAPI::setMaxClientLimit(long limit) {
    VLWebServiceCall call = callFor("setMaxClient.psp", kSetMaxClientTag);
    call.parameters.push_back({kVLWSClient, std::to_string(limit)});
    start("setMaxClientLimit", call, "setMaxClientLimit: %@");
}

void VLClientModeAPI::getWIFINetworks(const std::optional<VLWebServiceNetwork>& network) {
    VLWebServiceCall call = callFor("get-scanned-networks.psp", kScanTag);
    // SSIDs are free text: one like "Tom & Ann" would break the parameter list if it were not
    // encoded. Without a network the parameter is left out.
    if (network) call.parameters.push_back({kVLWSSsid, network->ssid, Form::Encoded});
    // A scan has a time limit of its own.
    call.timeOutSeconds = kScanTimeOutSeconds;
    start("getWIFINetworks", call, "getWIFINetworks: %@");
}

// A successful reply does more than report the name: it can also set off the captive-portal check
// in checkCaptivePortalIfDue.
void VLClientModeAPI::getConnectedNetwork() {
    VLWebServiceCall call = callFor("getConnectedNetwork.psp", kConnectedNetworkTag);
    call.queuePriority = pf::OperationQueuePriorityVeryHigh;
    start("getConnectedNetwork", call, "getConnectedNetwork: %@");
}

// The reply carries the password, which is why this tag is in both log lists above.
void VLClientModeAPI::getPasswordForNetwork(const std::string& ssid) {
    VLWebServiceCall call = callFor("get-password.psp", kGetPasswordTag);
    call.parameters.push_back({kVLWSSsid, ssid, Form::Encoded});
    start("getPasswordForNetwork", call, "getPasswordForNetwork: %@");
}

void VLClientModeAPI::swithNetworkToAccessPointMode(const std::optional<std::string>& deviceAddress) {
    VLWebServiceCall call = callFor("switch-to-ap.psp", kSwitchToAPTag);
    // A caller may name the drive to switch, as the forget handling does; without a name the
    // address taken when this object was made is used.
    call.address = deviceAddress.value_or(ipAddress());
    start("swithNetworkToAccessPointMode", call, "swithNetworkToAccessPointMode: %@");
}

void VLClientModeAPI::joinWIFINetwork(const VLWebServiceNetwork& network) {
    VLWebServiceCall call = callFor("join-network.psp", kJoinTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    call.parameters.push_back({kVLWSEncryptionMode, std::to_string(network.encryption)});
    // The log line lists the parameters before the password joins them.
    const std::string shown = parameterList(call);
    // An open network has no password, and the parameter is then left out instead of being sent
    // empty.
    if (!network.password.empty()) call.parameters.push_back({kVLWSPassword, network.password, Form::Encoded});
    // Sent for hidden networks alone, unlike the flags below, which go out as "1" or "0".
    if (network.isHidden) call.parameters.push_back({kVLWSHidden, "1"});
    // One of two parameters carries the automatic-connect choice, and the preferred form wins when
    // the drive supports both. With neither feature the choice is not sent. An open, hidden
    // network with the preferred form and automatic connection gives SSID, encryption mode, hidden
    // 1 and preferred 1, while the log shows just the first two.
    if (adminGates()->isSetPreferredNetworkSupported()) {
        call.parameters.push_back({kVLWSPreferred, flag(network.shouldAutomaticallyConnect)});
    } else if (adminGates()->isNetworkDetailsSupported()) {
        call.parameters.push_back({kVLWSAutoConnect, flag(network.shouldAutomaticallyConnect)});
    }
    start("joinWIFINetwork", call, "joinWIFINetwork: %@", shown);
}

void VLClientModeAPI::checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool getNetworkName) {
    // On a NAS no request is made, so neither a callback nor a notification follows.
    if (connection()->isConnectedToNASDevice()) return;
    // Must be set before the start: the reply does not repeat the choice, and both the success and
    // the failure handling read it from here.
    requestUserInfo_ = pf::Dictionary{{kVLShouldGetNetworkNameKey, pf::Value(getNetworkName)}};
    start("checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone", callFor("isAP.psp", kIsAPTag),
          "isNetworkAccessPoint: %@");
}

void VLClientModeAPI::forgetNetwork(const std::string& ssid) {
    VLWebServiceCall call = callFor("forget-network.psp", kForgetTag);
    call.parameters.push_back({kVLWSSsid, ssid, Form::Encoded});
    // The reply need not name the network, so the SSID is kept for postSuccess to compare with the
    // joined one.
    requestUserInfo_ = pf::Dictionary{{kVLWSNetwork, pf::Value(ssid)}};
    start("forgetNetwork", call, "forgetNetwork: %@");
}

void VLClientModeAPI::getNetworkSecurityStatus() {
    start("getNetworkSecurityStatus", callFor("networkSecurityStatus.psp", kSecurityStatusTag),
          "getNetworkSecurityStatus: %@");
}

void VLClientModeAPI::changeNetworkSecurity(bool on) {
    // The reply sends no data on; on failure this is one of the tags whose notification carries
    // the error.
    VLWebServiceCall call = callFor("changeNetworkSecurity.psp", kChangeSecurityTag);
    call.parameters.push_back({kVLWSSecurity, flag(on)});
    start("changeNetworkSecurity", call, "changeNetworkSecurity: %@");
}

void VLClientModeAPI::getNetworkDetails(const VLWebServiceNetwork& network) {
    // Returns silently when the drive lacks the feature, so a caller waiting for the notification
    // should check the gate first. The other gated requests below do the same.
    if (!adminGates()->isNetworkDetailsSupported()) return;
    VLWebServiceCall call = callFor("getNetworkDetails.psp", kGetDetailsTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    start("getNetworkDetails", call, "getNetworkDetails: %@");
}

void VLClientModeAPI::setNetworkDetails(const VLWebServiceNetwork& network) {
    if (!adminGates()->isNetworkDetailsSupported()) return;
    VLWebServiceCall call = callFor("setNetworkDetails.psp", kSetDetailsTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    call.parameters.push_back({kVLWSAutoConnect, flag(network.shouldAutomaticallyConnect)});
    call.parameters.push_back({kVLWSSecure, flag(network.shouldSecureConnection)});
    // Taken before the password is added, as in joinWIFINetwork, so the log line lists SSID and
    // flags only.
    const std::string shown = parameterList(call);
    if (!network.password.empty()) call.parameters.push_back({kVLWSPassword, network.password, Form::Encoded});
    start("setNetworkDetails", call, "setNetworkDetails: %@", shown);
}

void VLClientModeAPI::getNetworkPreferred(const VLWebServiceNetwork& network) {
    // Reading and writing the preferred state have separate gates, as a drive may support just one
    // of them.
    if (!adminGates()->isGetPreferredNetworkSupported()) return;
    VLWebServiceCall call = callFor("isPreferred.psp", kGetPreferredTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    start("getNetworkPreferred", call, "isPreferred: %@");
}

void VLClientModeAPI::setNetworkPreferred(const VLWebServiceNetwork& network) {
    if (!adminGates()->isSetPreferredNetworkSupported()) return;
    // The flag picks the request itself rather than a parameter value: true adds the network to
    // the preferred list, false removes it. The two tags differ, yet both end in the same
    // notification.
    const bool add = network.shouldAutomaticallyConnect;
    VLWebServiceCall call =
        callFor(add ? "add-preferred.psp" : "forget-preferred.psp", add ? kAddPreferredTag : kForgetPreferredTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    const std::string format = call.endpoint + " %@";
    // This method does not go through start(), so it has to record the endpoint itself for the
    // failure report.
    lastEndpointSlot() = call.endpoint;
    startOnSlot(0, "setNetworkPreferred", call, format.c_str());
}

void VLClientModeAPI::getSecure(const VLWebServiceNetwork& network) {
    if (!adminGates()->isGetNetworkSecureSupported()) return;
    VLWebServiceCall call = callFor("getSecure.psp", kGetSecureTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    start("getSecure", call, "getNetworkSecure %@");
}

void VLClientModeAPI::setSecure(const VLWebServiceNetwork& network) {
    if (!adminGates()->isSetNetworkSecureSupported()) return;
    VLWebServiceCall call = callFor("setSecure.psp", kSetSecureTag);
    call.parameters.push_back({kVLWSSsid, network.ssid, Form::Encoded});
    // Here the wanted state travels as a parameter, and one endpoint serves both directions.
    call.parameters.push_back({kVLWSSecure, flag(network.shouldSecureConnection)});
    start("setSecure", call, "setNetworkSecure %@");
}

void VLClientModeAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // Replies with network lists, details or passwords are logged by path; the rest are logged
    // with their redacted body.
    if (replyLogShowsPathOnly(response.tag)) {
        log("requestFinished", pf::format("requestFinished: %@", pathOfSlot(0)));
    } else {
        log("requestFinished", pf::format("requestFinished: %@ With Body: %@", pathOfSlot(0),
                                          VLRedactedText(reply.parsed().description())));
    }
    // A refusal takes the same road as a failed exchange, so both draw on one retry counter, and
    // neither the delegate nor observers hear of it until the retries are used up.
    if (!reply.isOK()) {
        requestFailed(response);
        return;
    }
    // The -1 stands in for a missing tag.
    const long tag = response.tag.value_or(-1);
    // Scanning and asking for the joined network share the scanner callbacks; the notification
    // tells them apart.
    if (tag == kScanTag || tag == kConnectedNetworkTag) {
        if (auto d = delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kScannerFinished)) {
            d->clientModeScannerAPIFinished();
        }
    } else if (tag == kIsAPTag) {
        if (auto d = delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kIsAPFinished)) {
            d->clientModeIsAPAPIFinished();
        }
    } else if (auto d = delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kFinished)) {
        d->clientModeAPIFinished();
    }
    // Comes after the delegate call, so a delegate that reads the network state in its callback
    // sees it as it was before this reply.
    postSuccess(tag, reply.parsed());
}

// Observers get one of two shapes, the data part alone or the whole reply, depending on the tag. A
// new tag needs a case here and one in clientModeNotificationOfTag.
void VLClientModeAPI::postSuccess(long tag, const pf::Value& reply) {
    const pf::Value& data = reply[kVLWSData];
    const pf::Dictionary dataInfo{{kVLWSData, data}};
    const pf::Dictionary replyInfo{{kVLWSReply, reply}};
    switch (tag) {
        case kGetMaxClientTag:
            post(VLGetMaxClientLimitFinishedNotification, dataInfo);
            break;
        case kSetMaxClientTag:
            post(VLSetMaxClientLimitFinishedNotification);
            break;
        case kScanTag:
            post(VLScanWIFINetworksFinishedNotification, dataInfo);
            break;
        case kConnectedNetworkTag:
            post(VLGetConnectedNetworkFinishedNotification, dataInfo);
            // Runs after the notification and may start an access-point check through the manager.
            checkCaptivePortalIfDue(data);
            break;
        case kGetPasswordTag:
            post(VLGetPasswordForNetworkFinishedNotification, dataInfo);
            break;
        case kSwitchToAPTag: {
            // The later access-point check compares this with the operation the drive reports;
            // without it our own leave would be treated as someone else's.
            networkManager()->setLastOperation(kVLWSDisconnect);
            networkManager()->setNumberOfRetries(0);
            // Network and mode are updated before the post, so observers that read them while
            // handling the notification see the new state.
            deviceNetwork()->setConnectedNetwork(std::nullopt);
            deviceNetwork()->setIsAPMode(true);
            post(VLSwitchToAccessPointFinishedNotification, replyInfo);
            break;
        }
        case kJoinTag: {
            // A good reply means the drive accepted the join, not that it succeeded. The mode is
            // therefore left alone, and the check planned below finds the outcome.
            networkManager()->setLastOperation(kVLWSConnect);
            networkManager()->setNumberOfRetries(0);
            post(VLJoinWIFINetworkFinishedNotification, replyInfo);
            // Held weakly, so a manager that goes away during the delay turns the planned check
            // into nothing.
            const std::weak_ptr<VLNetworkManagerState> manager = networkManager();
            pf::RunLoop::main().after(kCheckAfterJoinSeconds, manager.lock().get(), "isNetworkAccessPoint", {},
                                      [manager] {
                                          if (auto m = manager.lock()) m->isNetworkAccessPoint();
                                      });
            break;
        }
        case kIsAPTag:
            // Posts its own notification, and for our operation still in transition it posts none.
            evaluateAccessPointReply(reply);
            break;
        case kForgetTag: {
            const std::string* forgotten = requestUserInfo_[kVLWSNetwork].string();
            const std::optional<std::string> joined = deviceNetwork()->connectedNetwork();
            // Forgetting the network the drive is joined to also sends it back to access-point
            // mode. With "Home" forgotten and "Home" joined the switch is made; with "Office"
            // joined, or nothing joined, it is not.
            if (forgotten && joined && *forgotten == *joined) {
                networkManager()->swithNetworkToAccessPointMode(deviceNetwork()->currentDeviceAddress());
            }
            post(VLForgetNetworkFinishedNotification, replyInfo);
            break;
        }
        case kSecurityStatusTag:
            post(kVLGetNetworkSecurityStatusFinishedNotification, replyInfo);
            break;
        case kChangeSecurityTag:
            post(kVLChangeNetworkSecurityFinishedNotification);
            break;
        case kGetDetailsTag:
            post(kVLGetNetworkDetailsFinishedNotification, dataInfo);
            break;
        case kSetDetailsTag:
            post(kVLSetNetworkDetailsFinishedNotification, dataInfo);
            break;
        case kGetPreferredTag:
            post(kVLGetNetworkPreferredFinishedNotification, dataInfo);
            break;
        case kAddPreferredTag:
        case kForgetPreferredTag:
            // Adding and removing report the status field alone, so observers cannot see from the
            // notification which of the two was done.
            post(kVLSetNetworkPreferredFinishedNotification, pf::Dictionary{{kVLWSStat, reply[kVLWSStat]}});
            break;
        case kGetSecureTag:
            post(kVLGetNetworkSecureFinishedNotification, replyInfo);
            break;
        case kSetSecureTag:
            post(kVLSetNetworkSecureFinishedNotification, replyInfo);
            break;
        default:
            break;
    }
}

namespace {

// Used for failures, and must name the same notifications as postSuccess and
// evaluateAccessPointReply, or observers would miss the failure of a request they wait for. An
// unknown tag gives null, and nothing is posted.
const char* clientModeNotificationOfTag(long tag) {
    switch (tag) {
        case VLClientModeAPI::kGetMaxClientTag:
            return VLGetMaxClientLimitFinishedNotification;
        case VLClientModeAPI::kSetMaxClientTag:
            return VLSetMaxClientLimitFinishedNotification;
        case VLClientModeAPI::kScanTag:
            return VLScanWIFINetworksFinishedNotification;
        case VLClientModeAPI::kConnectedNetworkTag:
            return VLGetConnectedNetworkFinishedNotification;
        case VLClientModeAPI::kGetPasswordTag:
            return VLGetPasswordForNetworkFinishedNotification;
        case VLClientModeAPI::kSwitchToAPTag:
            return VLSwitchToAccessPointFinishedNotification;
        case VLClientModeAPI::kJoinTag:
            return VLJoinWIFINetworkFinishedNotification;
        case VLClientModeAPI::kIsAPTag:
            return VLIsAccessPointFinishedNotification;
        case VLClientModeAPI::kForgetTag:
            return VLForgetNetworkFinishedNotification;
        case VLClientModeAPI::kSecurityStatusTag:
            return kVLGetNetworkSecurityStatusFinishedNotification;
        case VLClientModeAPI::kChangeSecurityTag:
            return kVLChangeNetworkSecurityFinishedNotification;
        case VLClientModeAPI::kGetDetailsTag:
            return kVLGetNetworkDetailsFinishedNotification;
        case VLClientModeAPI::kSetDetailsTag:
            return kVLSetNetworkDetailsFinishedNotification;
        case VLClientModeAPI::kGetPreferredTag:
            return kVLGetNetworkPreferredFinishedNotification;
        case VLClientModeAPI::kAddPreferredTag:
        case VLClientModeAPI::kForgetPreferredTag:
            return kVLSetNetworkPreferredFinishedNotification;
        case VLClientModeAPI::kGetSecureTag:
            return kVLGetNetworkSecureFinishedNotification;
        case VLClientModeAPI::kSetSecureTag:
            return kVLSetNetworkSecureFinishedNotification;
        default:
            return nullptr;
    }
}

}  // namespace

void VLClientModeAPI::requestFailed(const VLWebServiceResponse& response) {
    // With the default limit of 3 the request runs up to four times. The early return keeps the
    // first three failures from analytics, the delegate and observers.
    if (retryCount_ < maxRetryCount()) {
        ++retryCount_;
        // The URL of these requests can hold a password, so their retry line shows the path.
        const std::string shown = carriesSecret(response.tag) ? pathOfSlot(0) : urlOfSlot(0);
        log("requestFailed", pf::format("Client mode request %@ - retry %ld", shown, retryCount_));
        retryOnSlot(0);
        return;
    }
    reportAPIFailure(
        pf::format("Client mode request (%@) - failed with message %@", lastEndpointSlot(), response.error));

    // After a refusal the body explains the reason; after a failed exchange it may be empty, so
    // the message and device error come from whatever the reply holds.
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    const pf::ErrorPtr error = reply.deviceError();
    const pf::Dictionary errorInfo{{kVLFetchContentErrorKey, pf::Value(error)}};
    const long tag = response.tag.value_or(-1);
    const std::string message = VLRedactedText(reply.message().description());

    if (tag == kScanTag || tag == kConnectedNetworkTag) {
        if (auto d = delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kScannerFailed)) {
            log("requestFailed", pf::format("Client mode scanner request - failed with message %@", message));
            d->clientModeScannerAPIFailed();
        }
    } else if (tag == kIsAPTag) {
        // The access-point check has a second allowance, kept in the manager, so the delegate may
        // hear nothing yet while another check is planned.
        accessPointCheckFailed(delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kIsAPFailed),
                               reply.parsed());
    } else if (auto d = delegateAnswering<VLClientModeAPIDelegate>(VLClientModeAPIDelegate::kFailed)) {
        log("requestFailed", pf::format("Client mode request - failed with message %@", message));
        d->clientModeAPIFailed();
    }

    const char* name = clientModeNotificationOfTag(tag);
    // Tags without a notification stop here; their delegate has already been told.
    if (!name) return;
    const pf::Value& code = reply.parsed()[kVLWSCode];
    // The code has to be the string "101"; a number does not match, and the null test must come
    // before the dereference. A scan failing with "101" is posted with the error, a scan with
    // another code without any info.
    const bool withError = (tag == kScanTag && code.string() && *code.string() == "101") || tag == kChangeSecurityTag ||
                           tag == kSetDetailsTag;
    // For most tags a missing info dictionary is the sign of failure, since their success posts
    // data or the reply. A failed access-point check is posted here too, even when another check
    // has just been planned.
    post(name, withError ? std::optional<pf::Dictionary>(errorInfo) : std::nullopt);
}
