#include "app/webservice/VLAdministrationAPI.h"

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLRedaction.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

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
    if (!link) link = makeLink();
    if (!link) {
        links_.erase(slot);
        failWithoutEngine(method, call.tag);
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
    analytics()->sendGoogleAnalyticsEventForAPIFailure(VLRedactedText(text));
}

std::shared_ptr<VLAdministrationGates> VLAdministrationAPI::adminGates() {
    return VLInstalledOrDefault<VLAdministrationGates>();
}
std::shared_ptr<VLNetworkManagerState> VLAdministrationAPI::networkManager() {
    return VLInstalledOrDefault<VLNetworkManagerState>();
}
std::shared_ptr<VLDeviceNetworkState> VLAdministrationAPI::deviceNetwork() {
    return VLInstalledOrDefault<VLDeviceNetworkState>();
}
std::shared_ptr<VLAdministrationAlerts> VLAdministrationAPI::alerts() {
    return VLInstalledOrDefault<VLAdministrationAlerts>();
}
std::shared_ptr<VLAdministrationAppServices> VLAdministrationAPI::appServices() {
    return VLInstalledOrDefault<VLAdministrationAppServices>();
}
