/*
 * Works out who presents the pop-over and which way its arrow points, and takes a user's dismissal
 * from the delegate's consent to its notice.
 */
#include "platform/ui/PopoverPresentationController.h"

#include "platform/ui/ViewController.h"

namespace pf {

PopoverPresentationController::PopoverPresentationController(const std::shared_ptr<ViewController>& presented)
    : presented_(presented) {}

std::shared_ptr<ViewController> PopoverPresentationController::presentingViewController() const {
    auto p = presented_.lock();
    return p ? p->presentingViewController() : nullptr;
}

unsigned long PopoverPresentationController::arrowDirection() const {
    // Tested in this order, so the default mask 15 gives up and a mask of 12 gives left (4).
    for (unsigned long d : {kPopoverArrowDirectionUp, kPopoverArrowDirectionDown, kPopoverArrowDirectionLeft,
                            kPopoverArrowDirectionRight})
        if (permitted_ & d) return d;
    return kPopoverArrowDirectionUnknown;
}

bool PopoverPresentationController::dismissByUser() {
    auto presented = presented_.lock();
    if (!presented || !presented->presentingViewController()) return false;
    auto me = shared_from_this();
    auto d = delegate();
    if (d && !d->popoverPresentationControllerShouldDismissPopover(me)) return false;
    // The block holds this controller and the delegate strongly, so both are still there when the
    // notice goes out.
    presented->dismissViewControllerAnimated(true, [me, d] {
        if (d) d->popoverPresentationControllerDidDismissPopover(me);
    });
    return true;
}

}  // namespace pf
