/*
 * Answers orientation questions by forwarding them to the controller now on top of the stack or
 * selected in the tab bar. The child is asked on each call, so a push, pop or tab change alters
 * the answer without any state kept here. An empty container gives its base class's answer, except
 * for the preferred orientation, which becomes portrait.
 */
#include "app/phone/VLNavigationViewControlleriPhone.h"

#include "platform/ui/Device.h"

void VLNavigationViewControlleriPhone::viewDidLoad() {
    pf::NavigationController::viewDidLoad();
    setEdgesForExtendedLayout(pf::kRectEdgeNone);
}

unsigned long VLNavigationViewControlleriPhone::supportedInterfaceOrientations() const {
    if (auto top = topViewController()) return top->supportedInterfaceOrientations();
    return pf::NavigationController::supportedInterfaceOrientations();
}

pf::InterfaceOrientation VLNavigationViewControlleriPhone::preferredInterfaceOrientationForPresentation() const {
    // On a phone the top screen is not consulted at all.
    if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad)
        if (auto top = topViewController()) return top->preferredInterfaceOrientationForPresentation();
    return pf::InterfaceOrientation::Portrait;
}

bool VLTabBarControlleriPhone::shouldAutorotate() const {
    if (auto selected = selectedViewController()) return selected->shouldAutorotate();
    return pf::TabBarController::shouldAutorotate();
}

unsigned long VLTabBarControlleriPhone::supportedInterfaceOrientations() const {
    if (auto selected = selectedViewController()) return selected->supportedInterfaceOrientations();
    return pf::TabBarController::supportedInterfaceOrientations();
}
