#include "platform/net/NetService.h"
#include "platform/net/ServiceDiscovery.h"

namespace pf {

std::shared_ptr<ServiceDiscoveryBackend> makeMulticastServiceDiscovery(const MulticastDiscoveryOptions&,
                                                                       ErrorPtr* error) {
    if (error)
        *error = Error::withDescription("NSNetServicesErrorDomain", kNetServicesUnknownError,
                                        "Multicast service discovery is not available.");
    return nullptr;
}

}  // namespace pf
