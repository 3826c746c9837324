/*
 * Carries out one transition between two controllers according to its kind: pushing, presenting,
 * embedding, running a supplied function, or going back. The segue holds strong references to both
 * controllers, so they stay alive at least as long as it does. If either one is missing,
 * performing it does nothing.
 */
#include "platform/ui/StoryboardSegue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace pf {

StoryboardSegue::StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                                 std::shared_ptr<ViewController> destination, SegueKind kind,
                                 std::function<void(StoryboardSegue&)> perform)
    : identifier_(std::move(identifier)),
      source_(std::move(source)),
      destination_(std::move(destination)),
      kind_(kind),
      perform_(std::move(perform)) {}

void StoryboardSegue::perform() {
    if (!source_ || !destination_) return;
    switch (kind_) {
        case SegueKind::Show:
            // A source that is itself a navigation controller pushes onto its own stack. Otherwise
            // the one around the source is used, and with neither the destination is presented.
            if (auto nav = std::dynamic_pointer_cast<NavigationController>(source_))
                nav->pushViewController(destination_, true);
            else if (auto parentNav = source_->navigationController())
                parentNav->pushViewController(destination_, true);
            else
                source_->presentViewController(destination_, true);
            break;
        case SegueKind::Present:
            source_->presentViewController(destination_, true);
            break;
        case SegueKind::Popover: {
            destination_->setModalPresentationStyle(ModalPresentationStyle::Popover);
            auto pp = destination_->popoverPresentationController();
            // The popover points at the sender when that is a view, such as a tapped button, and
            // at the source's own view otherwise. The anchor is set before presenting so it is
            // known when the popover appears.
            auto anchor = std::dynamic_pointer_cast<View>(sender);
            if (!anchor) anchor = source_->view();
            pp->setSourceView(anchor);
            pp->setSourceRect(anchor->bounds());
            source_->presentViewController(destination_, true);
            break;
        }
        case SegueKind::Custom:
            // Without a function a custom segue does nothing.
            if (perform_) perform_(*this);
            break;
        case SegueKind::Embed:
            // The child is added first, its view is placed next, and didMoveToParentViewController
            // closes the sequence. A supplied function takes over just the placing of the view; if
            // there is none and the source's view is not loaded, no view is added.
            source_->addChildViewController(destination_);
            if (perform_)
                perform_(*this);
            else if (auto container = source_->viewIfLoaded())
                container->addSubview(destination_->view());
            destination_->didMoveToParentViewController(source_);
            break;
        case SegueKind::Unwind: {
            // A custom unwind segue makes the way back itself.
            if (perform_) {
                perform_(*this);
                break;
            }
            auto nav = destination_->navigationController();
            // Popping works only within one stack, so both controllers must report the same
            // non-null navigation controller.
            const bool sameStack = nav && source_->navigationController() == nav;
            if (sameStack) {
                // The destination's own entry in the stack: itself or its ancestor there.
                std::shared_ptr<ViewController> entry = destination_;
                while (entry && entry->parentViewController() != nav) entry = entry->parentViewController();
                if (entry) nav->popToViewController(entry, true);
            } else if (destination_->presentedViewController()) {
                // Outside a shared stack the way back is to dismiss what the destination
                // presented, which takes the source with it if it was shown there.
                destination_->dismissViewControllerAnimated(true);
            }
            break;
        }
    }
}

}  // namespace pf
