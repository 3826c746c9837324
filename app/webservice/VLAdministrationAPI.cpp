#include "app/webservice/VLAdministrationAPI.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLRedaction.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// The engine's "unexpected failure", for an attempt made with no engine installed.
constexpr long kNoEngineCode = 10;

template <class Interface>
std::shared_ptr<Interface> installedOrDefault() {
    if (std::shared_ptr<Interface> installed = VLServiceProvider<Interface>::current()) return installed;
    static const std::shared_ptr<Interface> nothingKnown = std::make_shared<Interface>();
    return nothingKnown;
}

}  // namespace

std::string VLURLWithoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

void VLAdministrationAPI::cancel() {
    for (auto& [slot, link] : links_) link->cancel();
    VLBaseWebServiceAPI::cancel();
}

void VLAdministrationAPI::startOnSlot(int slot, const char* method, const VLWebServiceCall& call, const char* logFormat,
                                      const std::optional<std::string>& shown) {
    std::unique_ptr<VLWebServiceLink>& link = links_[slot];
    if (!link) {
        if (auto factory = VLWebServiceLinkFactoryProvider::current()) link = factory->makeLink(weak_from_this());
    }
    if (!link) {
        links_.erase(slot);
        log(method, "no request engine");
        requestFailed({call.tag,
                       {},
                       pf::Error::withDescription(kVLRQEHTTPRequestErrorDomain, kNoEngineCode, "No request engine")});
        return;
    }
    link->start(call);
    log(method, pf::format(logFormat, shown ? VLRedactedText(*shown) : urlOfSlot(slot)));
}

void VLAdministrationAPI::retryOnSlot(int slot) {
    auto found = links_.find(slot);
    if (found != links_.end()) found->second->retry();
}

std::string VLAdministrationAPI::urlOfSlot(int slot) const {
    auto found = links_.find(slot);
    return found == links_.end() ? std::string("(null)") : VLRedactedURLString(found->second->urlDescription());
}

std::string VLAdministrationAPI::pathOfSlot(int slot) const {
    auto found = links_.find(slot);
    return found == links_.end() ? std::string("(null)") : VLURLWithoutQuery(found->second->urlDescription());
}

void VLAdministrationAPI::post(const std::string& name, const std::optional<pf::Dictionary>& userInfo,
                               const pf::ObjectPtr& object) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, object, userInfo.value_or(pf::Dictionary()));
}

void VLAdministrationAPI::reportAPIFailure(const std::string& text) {
    appServices()->sendGoogleAnalyticsEventForAPIFailure(VLRedactedText(text));
}

std::shared_ptr<VLAdministrationGates> VLAdministrationAPI::adminGates() {
    return installedOrDefault<VLAdministrationGates>();
}
std::shared_ptr<VLNetworkManagerState> VLAdministrationAPI::networkManager() {
    return installedOrDefault<VLNetworkManagerState>();
}
std::shared_ptr<VLDeviceNetworkState> VLAdministrationAPI::deviceNetwork() {
    return installedOrDefault<VLDeviceNetworkState>();
}
std::shared_ptr<VLAdministrationAlerts> VLAdministrationAPI::alerts() {
    return installedOrDefault<VLAdministrationAlerts>();
}
std::shared_ptr<VLAdministrationAppServices> VLAdministrationAPI::appServices() {
    return installedOrDefault<VLAdministrationAppServices>();
}
