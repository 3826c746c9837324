#pragma once

// What the sort-button title reads of the action bar: the button type of an
// order criterion and the button's localized title. Installed through
// VLServiceProvider<VLActionBarServices>.

#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLActionBarServices {
public:
    virtual ~VLActionBarServices() = default;

    virtual long actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria) const = 0;
    virtual std::string titleForActionBarButtonType(long buttonType) const = 0;
    /// The bundle image of the type for a control state; empty for none.
    virtual std::string imageNameForActionBarButtonType(long buttonType, unsigned long state) const {
        (void)buttonType, (void)state;
        return {};
    }
};

using VLActionBarServicesProvider = VLServiceProvider<VLActionBarServices>;
