/*
 * Keeps phones and devices of unspecified idiom in portrait, and lets other idioms turn; both
 * overrides ask the same test, so their answers agree.
 */
#include "app/core/VLMomentsNavigationController.h"

#include "platform/ui/Device.h"

namespace {
bool isTabletIdiom() {
    const pf::UserInterfaceIdiom idiom = pf::Device::currentDevice()->userInterfaceIdiom();
    return idiom != pf::UserInterfaceIdiom::Phone && idiom != pf::UserInterfaceIdiom::Unspecified;
}
}  // namespace

bool VLMomentsNavigationController::shouldAutorotate() const {
    return isTabletIdiom();
}

unsigned long VLMomentsNavigationController::supportedInterfaceOrientations() const {
    // 24 is 8 + 16, one bit for each landscape side; 2 is the portrait bit.
    return isTabletIdiom() ? 24 : 2;
}
