#include "app/content/VLContentServices.h"

std::shared_ptr<VLContentServices> contentServices() {
    return VLInstalledOrDefault<VLContentServices>();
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
