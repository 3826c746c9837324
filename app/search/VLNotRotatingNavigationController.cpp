/*
 * Both rotation answers rest on one idiom test made at each call, so a tablet turns between the
 * landscape sides and other devices stay in portrait.
 */
#include "app/search/VLNotRotatingNavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace {

bool advSearchOnATablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

}  // namespace

bool VLNotRotatingNavigationController::shouldAutorotate() const {
    return advSearchOnATablet();
}

unsigned long VLNotRotatingNavigationController::supportedInterfaceOrientations() const {
    // The casts give both arms the return type.
    return advSearchOnATablet() ? static_cast<unsigned long>(pf::kInterfaceOrientationMaskLandscape)
                                : static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait);
}
