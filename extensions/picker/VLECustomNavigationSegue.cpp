/*
 * Both steps change the navigation stack inside the cross-dissolve with the stack's own animation
 * off, so that two animations do not play at once. The blocks hold the controllers they use, which
 * keeps them alive until the change is made. Without a navigation controller nothing happens.
 */
#include "extensions/picker/VLECustomNavigationSegue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"

void VLECustomNavigationSegue::perform(pf::StoryboardSegue& segue) {
    auto navigation = segue.sourceViewController() ? segue.sourceViewController()->navigationController() : nullptr;
    auto destination = segue.destinationViewController();
    if (!navigation || !destination) return;
    pf::View::transitionWithView(navigation->view(), kVLECustomNavigationSegueDuration,
                                 pf::kViewAnimationOptionTransitionCrossDissolve,
                                 [navigation, destination] { navigation->pushViewController(destination, false); });
}

// The segue's destination is not consulted: exactly one screen, the top one, is popped.
void VLECustomUnwindNavigationSegue::perform(pf::StoryboardSegue& segue) {
    auto navigation = segue.sourceViewController() ? segue.sourceViewController()->navigationController() : nullptr;
    if (!navigation) return;
    pf::View::transitionWithView(navigation->view(), kVLECustomNavigationSegueDuration,
                                 pf::kViewAnimationOptionTransitionCrossDissolve,
                                 [navigation] { navigation->popViewControllerAnimated(false); });
}
