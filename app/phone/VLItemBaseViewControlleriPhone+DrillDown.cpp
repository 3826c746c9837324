// The item list screen opening a screen of its own kind for a group.

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

// Prepares a list screen for a tapped group and pushes it last, so it appears with its forwarding
// delegate and bar button already set.
void VLItemBaseViewControlleriPhone::pushDrillDownScreen(const std::shared_ptr<VLItemBaseViewControlleriPhone>& next,
                                                         const std::shared_ptr<VLBaseItem>& tapped) {
    if (!next) return;
    next->forwardingDelegate = self();
    next->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    // Automatic navigation passes its flag on and marks this list for refresh; only otherwise is
    // the tapped item recorded on the stored device's stack.
    if (shouldAutoNavigate) {
        next->shouldAutoNavigate = true;
        datasourceShouldRefresh_ = true;
    } else if (tapped) {
        if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice())
            device->addNavigationItemToTheStack(tapped);
    }
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}
