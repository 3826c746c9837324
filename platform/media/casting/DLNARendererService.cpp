#include "platform/media/casting/DLNARendererService.h"

namespace pf {

namespace {

class DLNASource final : public DeviceDiscoverySource {
public:
    void startDiscovery(const std::set<std::string>&, const std::shared_ptr<DiscoveryManager>&) override {}
    void stopDiscovery() override {}
};

}  // namespace

std::shared_ptr<DeviceDiscoverySource> DLNARendererService::create() {
    return std::make_shared<DLNASource>();
}

}  // namespace pf
