#include "app/core/VLLocalStoreServices.h"

std::shared_ptr<VLLocalStoreServices> localStoreServices() {
    static const auto nothingKnown = std::make_shared<VLLocalStoreServices>();
    auto installed = VLLocalStoreServicesProvider::current();
    return installed ? installed : nothingKnown;
}
