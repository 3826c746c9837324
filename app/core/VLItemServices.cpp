/*
 * Callers need no null check, because one shared default instance stands in until services are
 * installed.
 */
#include "app/core/VLItemServices.h"

std::shared_ptr<VLItemServices> itemServices() {
    static const auto nothingKnown = std::make_shared<VLItemServices>();
    auto installed = VLItemServicesProvider::current();
    return installed ? installed : nothingKnown;
}
