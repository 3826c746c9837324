/*
 * Gives the card its texts and a button that leads on to the shared-folders card, clearing this
 * card's notification on the way.
 */
#include "app/notifications/VLGettingStartedFerrowynContentCard.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"

namespace {

// Has to equal representedIdentifierType() in the header, since buttonAction() removes and marks
// the notification by this constant.
constexpr long kFerrowynCardIdentifier = 5;
constexpr long kBremtFlavour = 1;

}  // namespace

std::string VLGettingStartedFerrowynContentCard::titleText() const {
    return VLLocalizedString("Enhanced Support for Fenwold");
}

std::string VLGettingStartedFerrowynContentCard::explanationText() const {
    return VLLocalizedString(applicationFlavour() == kBremtFlavour
                                 ? "Bremt Media can now access Fenwold Private folders via a link to Ferrowyn"
                                 : "Halvorn Media can now access Fenwold Private folders via a link to Ferrowyn");
}

void VLGettingStartedFerrowynContentCard::buttonAction() {
    // The root is looked up when the dismissal completes, not at the tap, and without one no card
    // follows. The notification is cleared outside the completion, so that happens either way.
    dismissViewControllerAnimated(true, [] {
        if (auto root = gettingStartedNeighbours()->currentViewController()) displaySharedFoldersCard(root, nullptr);
    });
    auto manager = VLNotificationsManager::sharedInstance();
    manager->removeNotificationWithIdentifier(kFerrowynCardIdentifier);
    manager->markNotification(kFerrowynCardIdentifier, true);
}
