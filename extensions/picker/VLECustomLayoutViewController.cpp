/*
 * Measures the bars above the screen and passes subclasses the correction for their top
 * constraint. Appearing and the end of a rotation adjust in a short animation of their own, while
 * the step inside a rotation adjusts directly and so moves with that rotation. The measuring is
 * repeated each time, because the bars' heights can change between these calls.
 */
#include "extensions/picker/VLECustomLayoutViewController.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

void VLECustomLayoutViewController::viewWillAppear(bool animated) {
    VLEBaseViewController::viewWillAppear(animated);
    adjustLayoutAnimated();
}

void VLECustomLayoutViewController::viewDidAppear(bool animated) {
    VLEBaseViewController::viewDidAppear(animated);
    adjustLayoutAnimated();
}

void VLECustomLayoutViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation,
                                                                              double duration) {
    VLEBaseViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    adjustLayout();
}

void VLECustomLayoutViewController::didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) {
    VLEBaseViewController::didRotateFromInterfaceOrientation(from);
    adjustLayoutAnimated();
}

// The block holds the screen weakly, so a pending animation does not keep it alive.
void VLECustomLayoutViewController::adjustLayoutAnimated() {
    std::weak_ptr<VLECustomLayoutViewController> weak =
        std::static_pointer_cast<VLECustomLayoutViewController>(shared_from_this());
    pf::View::animateWithDuration(0.2, [weak] {
        if (auto me = weak.lock()) me->adjustLayout();
    });
}

// Lengths 52 and 76 give 12 and -12 against 64; 20 and 44 give 12 and -12 against 32. Other
// lengths, 64 and 32 included, give 0. The comparison is exact, so a length of 52.5 gives 0 too.
double VLECustomLayoutViewController::topLayoutGuideOffset(double length) {
    if (std::fabs(64 - length) == 12) return 64 - length;
    if (std::fabs(32 - length) == 12) return 32 - length;
    return 0;
}

void VLECustomLayoutViewController::adjustLayout() {
    if (pf::Device::currentDevice()->userInterfaceIdiom() != pf::UserInterfaceIdiom::Phone) return;
    adjustLayoutWithTopLayoutGuideOffset(topLayoutGuideOffset(topLayoutGuideLength()));
}

double VLECustomLayoutViewController::topLayoutGuideLength() const {
    auto app = pf::Application::sharedApplication();
    double length = app->isStatusBarHidden() ? 0 : app->statusBarFrame().height();
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden())
        length += navigation->navigationBar()->frame().height();
    return length;
}
