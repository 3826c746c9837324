#include "app/webservice/VLAdvancedScreenAPI.h"

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"

namespace {

using Form = VLWebServiceParameter::Form;

constexpr char kGetDataRatesSelector[] = "getDataRates";
constexpr char kGetConnectedClientsSelector[] = "getConnectedClients";

const char* notificationOfTag(std::optional<long> tag) {
    switch (tag.value_or(-1)) {
        case VLAdvancedScreenAPI::kDataRatesTag:
            return kVLAdvancedStatusScreenRequestGetDataRatesNotification;
        case VLAdvancedScreenAPI::kConnectedClientsTag:
            return kVLAdvancedStatusScreenGetConnectedClientsNotification;
        case VLAdvancedScreenAPI::kRegisterClientTag:
            return kVLAdvancedStatusScreenRegisteClientNotification;
        case VLAdvancedScreenAPI::kNetworkInformationTag:
            return kVLAdvancedStatusScreenGetNetworkInfoNotification;
        case VLAdvancedScreenAPI::kChannelTag:
            return kVLAdvancedStatusScreenGetChannelNotification;
        default:
            return nullptr;
    }
}

}  // namespace

std::shared_ptr<VLAdvancedScreenAPI> VLAdvancedScreenAPI::create() {
    return std::shared_ptr<VLAdvancedScreenAPI>(new VLAdvancedScreenAPI());
}

VLAdvancedScreenAPI::~VLAdvancedScreenAPI() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLAdvancedScreenAPI::start(const char* method, const char* endpoint, long tag, VLWebServiceCall call) {
    call.endpoint = endpoint;
    call.tag = tag;
    startOnSlot(static_cast<int>(tag), method, call, "Advanced Screen Status - request: %@");
}

void VLAdvancedScreenAPI::getDataRates() {
    if (!adminGates()->isGetDataRatesSupported()) return;
    start("getDataRates", "getDataRates.psp", kDataRatesTag);
}

void VLAdvancedScreenAPI::getConnectedClients() {
    if (!adminGates()->isGetConnectedClientsSupported()) return;
    start("getConnectedClients", "getConnectedClients.psp", kConnectedClientsTag);
}

void VLAdvancedScreenAPI::registerClientName() {
    if (!adminGates()->isRegisterClientNameSupported()) return;
    VLWebServiceCall call;
    call.parameters.push_back({kVLWSName, pf::Device::currentDevice()->name(), Form::Encoded});
    start("registerClientName", "registerClient.psp", kRegisterClientTag, call);
}

void VLAdvancedScreenAPI::getNetworkInformation() {
    if (!adminGates()->isGetNetworkInformationSupported()) return;
    start("getNetworkInformation", "getNetworkInformation.psp", kNetworkInformationTag);
}

void VLAdvancedScreenAPI::getWiFiChannelInformation() {
    if (connection()->isConnectedToNASDevice() || !adminGates()->isGetWiFiChannelSupported()) return;
    start("getWiFiChannelInformation", "getChannel.psp", kChannelTag);
}

void VLAdvancedScreenAPI::cancel() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    VLAdministrationAPI::cancel();
}

void VLAdvancedScreenAPI::schedule(const char* selector, void (VLAdvancedScreenAPI::*call)()) {
    pf::RunLoop& main = pf::RunLoop::main();
    main.cancelPreviousPerformRequests(this, selector, pf::Value());
    const std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
    main.after(kPollingInterval, this, selector, pf::Value(), [weak, call] {
        if (auto self = std::static_pointer_cast<VLAdvancedScreenAPI>(weak.lock())) ((*self).*call)();
    });
}

void VLAdvancedScreenAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    log("requestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    if (!reply.isOK()) {
        requestFailed(response);
        return;
    }
    const char* name = notificationOfTag(response.tag);
    if (name) {
        const pf::Dictionary* data = reply.data().dictionary();
        post(name, data ? *data : pf::Dictionary());
        if (response.tag == kDataRatesTag) {
            schedule(kGetDataRatesSelector, &VLAdvancedScreenAPI::getDataRates);
            schedule(kGetConnectedClientsSelector, &VLAdvancedScreenAPI::getConnectedClients);
        } else if (response.tag == kRegisterClientTag) {
            deviceNetwork()->updateLastestClientDeviceRegistrationInfo();
        }
    }
    log("requestFinished", pf::format("Advanced Screen Status - finished with response %@", reply.data()));
}

void VLAdvancedScreenAPI::requestFailed(const VLWebServiceResponse& response) {
    if (retryCount_ >= maxRetryCount() || cancelled()) {
        log("requestFailed", pf::format("Advanced screen - failed %@", bodyText(response.body)));
        if (const char* name = notificationOfTag(response.tag)) post(name);
        return;
    }
    ++retryCount_;
    log("requestFailed", pf::format("Advanced screen - retry %ld", retryCount_));
    retryOnSlot(static_cast<int>(response.tag.value_or(0)));
}
