#pragma once

// The catalogue of the action bar's button types 1 to 80: each type's
// localised title and the bundle image names of its control states. The
// texts and names are the constants of VLActionBarConstants.h. The titles of
// types 10, 24, 26 and 51 and the images of types 25 and 26 follow the
// selection, the connection and the cast receiver at the time of the call.

#include <memory>
#include <string>

#include "app/foundation/VLActionBarServices.h"

/// The localised title; the empty string for a type without one and for any
/// number outside 1 to 80. An installed VLActionBarServices answers instead.
std::string titleForActionBarButtonType(long type);
/// The image name for the control state (4 selected, 2 disabled, anything
/// else normal); empty for types without images and outside 1 to 80. An
/// installed VLActionBarServices answers instead.
std::string imageNameForActionBarButtonType(long type, unsigned long state);

/// The catalogue itself, as the rest of the application reads it through
/// VLActionBarServices.
class VLActionBarCatalogue : public VLActionBarServices {
public:
    long actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria) const override;
    std::string titleForActionBarButtonType(long buttonType) const override;
    std::string imageNameForActionBarButtonType(long buttonType, unsigned long state) const override;

    static std::string catalogueTitle(long type);
    static std::string catalogueImageName(long type, unsigned long state);

    /// Installs the catalogue as the application's VLActionBarServices (at launch).
    static void install();
};
