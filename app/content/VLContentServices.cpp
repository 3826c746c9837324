/*
 * Looks up the neighbouring services anew at each call, so callers get whatever is installed at
 * that moment. contentServices() puts an object that answers no in place of a missing service,
 * while contentConnectionServices() can return null and has to be checked.
 */
#include "app/content/VLContentServices.h"

namespace {

/// The answers once a missing content service is reported: nothing signed in, every revision old.
class UnavailableContentServices final : public VLContentServices {
public:
    bool isLoggedIn(long) const override { return false; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return false; }
};

}  // namespace

std::shared_ptr<VLContentServices> contentServices() {
    if (auto installed = VLContentServicesProvider::required()) return installed;
    // Built once, on first need, and shared by later calls; it holds no state.
    static const auto unavailable = std::make_shared<UnavailableContentServices>();
    return unavailable;
}

std::shared_ptr<VLWebServiceConnection> contentConnection() {
    return VLInstalledOrDefault<VLWebServiceConnection>();
}

std::shared_ptr<VLWebServiceFeatureGates> contentGates() {
    return VLInstalledOrDefault<VLWebServiceFeatureGates>();
}

std::shared_ptr<VLConnectionServices> contentConnectionServices() {
    return VLConnectionServicesProvider::current();
}
