#include "app/core/VLItemServices.h"

#include <mutex>

namespace {

std::mutex& servicesMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLItemServices>& installed() {
    static std::shared_ptr<VLItemServices> services;
    return services;
}

}  // namespace

std::shared_ptr<VLItemServices> VLItemServices::current() {
    static const auto fallback = std::make_shared<VLItemServices>();
    std::lock_guard lock(servicesMutex());
    return installed() ? installed() : fallback;
}

void VLItemServices::setCurrent(std::shared_ptr<VLItemServices> services) {
    std::lock_guard lock(servicesMutex());
    installed() = std::move(services);
}
