#pragma once

// What the base screen hands on to the screen router, which stands on the
// floor above it (the router presents the screens of later subsystems).
// Installed through VLServiceProvider<VLBaseScreenRouting> at launch
// (installBaseScreenRouting); until then the base screen routes nothing.

#include <memory>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class AlertView;
class ViewController;
}  // namespace pf

class VLBaseScreenRouting {
public:
    virtual ~VLBaseScreenRouting() = default;

    /// The router's answer to an alert it put up over `receiver`.
    virtual void alertViewDidDismissWithButtonIndex(const std::shared_ptr<pf::ViewController>& receiver,
                                                    const std::shared_ptr<pf::AlertView>& alertView,
                                                    long buttonIndex) = 0;
};

using VLBaseScreenRoutingProvider = VLServiceProvider<VLBaseScreenRouting>;
