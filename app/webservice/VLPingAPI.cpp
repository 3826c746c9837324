#include "app/webservice/VLPingAPI.h"

#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Operation.h"

namespace {

constexpr char kServiceStatusEndpoint[] = "serviceStatus.psp";

/// The value under `key` when it is a string.
void copyString(pf::Dictionary& result, const char* key, const pf::Value& value) {
    if (value.isString()) result.set(key, value);
}

/// The value under `key` as the device sent it, when it sent one.
void copyAsSent(pf::Dictionary& result, const char* key, const pf::Value& value) {
    if (value.hasValue()) result.set(key, value);
}

/// 1 for exactly "NONE", 2 for exactly "WPA", 0 otherwise.
long encryptionCode(const pf::Value& value) {
    const std::string* text = value.string();
    if (!text) return 0;
    if (*text == "NONE") return 1;
    if (*text == "WPA") return 2;
    return 0;
}

}  // namespace

std::shared_ptr<VLPingAPI> VLPingAPI::create() {
    return std::shared_ptr<VLPingAPI>(new VLPingAPI());
}

VLWebServiceCall VLPingAPI::statusCall(bool async) {
    VLWebServiceCall call;
    call.endpoint = kServiceStatusEndpoint;
    call.queuePriority = pf::OperationQueuePriorityVeryHigh;
    call.synchronous = !async;
    return call;
}

void VLPingAPI::startPingRequestAsync(bool async) {
    // A synchronous delegate may drop this object before the start returns.
    const std::shared_ptr<VLBaseWebServiceAPI> self = weak_from_this().lock();
    async_ = async;
    silentReport_ = false;
    dropRunningRequest();
    log("startPingRequestAsync", pf::format("Ping %@", ipAddress()));
    startCall("startPingRequestAsync", statusCall(async));
}

void VLPingAPI::cancelAndReportSilently(bool silently) {
    silentReport_ = silently;
    cancelRunningRequestKeepingDelegate();
}

pf::Dictionary VLPingAPI::resultFromStatus(const pf::Value& data) {
    const pf::Value& info = data["info"];
    const pf::Value& status = data["status"];
    const pf::Value& scanner = data["scanner-status"];
    pf::Dictionary result;
    result.set(kVLPingAPIResultKey, pf::Value(kAPI_PING_OK));
    copyString(result, kVLPingAPIUIDKey, info["UID"]);
    copyString(result, kVLPingAPIVersionKey, info["version"]);
    copyString(result, kVLPingAPIRevisionKey, info["revision"]);
    copyString(result, kVLPingAPIPicVersionKey, info["picVersion"]);
    copyAsSent(result, kVLPingAPIClientCountKey, status["clients"]);
    copyAsSent(result, kVLPingAPIClientIPsKey, status["clients_ip"]);
    copyAsSent(result, kVLPingAPIAPInterfaceIPKey, status["ap-interface-ip"]);
    result.set(kVLPingAPIUptimeKey, pf::Value(status["uptime"].doubleValue()));
    result.set(kVLPingAPIEncryptionKey, pf::Value(encryptionCode(status["encryption"])));
    result.set(kVLPingApiScannerStatus, pf::Value(scanner["scanner"].integerValue()));
    result.set(kVLPingAPIIndexStatus, pf::Value(scanner["indexing"].integerValue()));
    result.set(kVLPingAPIId3Status, pf::Value(scanner["id3"].integerValue()));
    result.set(kVLPingAPIThumbGenerationStatus, pf::Value(scanner["thumb-generation"].integerValue()));
    return result;
}

pf::Dictionary VLPingAPI::failureResult() {
    pf::Dictionary result;
    result.set(kVLPingAPIResultKey, pf::Value(kAPI_PING_FAILED));
    return result;
}

void VLPingAPI::fallBackToGatewayAddressUnlessDiscovered() {
    for (const std::optional<std::string>& address :
         VLInstalledOrDefault<VLWebServiceDiscovery>()->filteredZRVDeviceAddresses()) {
        if (address) return;
    }
    connection()->setPelloranIPAddress(connection()->reachabilityIPAddress());
}

void VLPingAPI::report(const pf::Dictionary& result) {
    if (auto d = std::dynamic_pointer_cast<VLPingAPIDelegate>(delegate()))
        d->startPingRequestFinishedWithResult(result);
}

void VLPingAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (!reply.isOK()) {
        log("requestFinished", "Ping - failed");
        report(failureResult());
        return;
    }
    const std::shared_ptr<VLWebServiceDiscovery> discovery = VLInstalledOrDefault<VLWebServiceDiscovery>();
    if (discovery->filteredZRVDeviceAddresses().size() == 1) discovery->stopListening();
    const pf::Dictionary result = resultFromStatus(reply.data());
    if (const pf::Value* uid = result.find(kVLPingAPIUIDKey)) {
        connection()->setCurrentHalvornDeviceSerialNumber(uid->stringValue());
    }
    log("requestFinished", "Ping - ok");
    report(result);
}

void VLPingAPI::requestFailed(const VLWebServiceResponse& response) {
    connection()->resetClientDeviceRegistrationInfo();
    analytics()->sendGoogleAnalyticsEventForAPIFailure(
        pf::format("Ping (serviceStatus.psp) - failed with message %@", response.error));
    log("requestFailed", pf::format("Ping - failed with error: %@\n%@", response.error, bodyText(response.body)));
    report(failureResult());
    fallBackToGatewayAddressUnlessDiscovered();
}
