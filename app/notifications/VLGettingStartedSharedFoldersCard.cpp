/*
 * Supplies the texts of the private-folders card and runs its button, which closes the card,
 * clears its notification through the shared manager and hands over to the root screen's
 * play-a-video lesson.
 */
#include "app/notifications/VLGettingStartedSharedFoldersCard.h"

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/notifications/VLNotificationsManager.h"
#include "platform/foundation/Bundle.h"

namespace {

// Must equal representedIdentifierType() in the class, because the button removes and marks the
// notification by this number.
constexpr long kSharedFoldersCardIdentifier = 6;
constexpr char kPersonalCloudPortalKey[] = "VLPersonalCloudPortalAddress";

std::string personalCloudPortalAddress() {
    // A missing or non-string entry gives an empty address, so the explanation still formats, with
    // nothing in place of %@.
    const pf::Value v = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kPersonalCloudPortalKey);
    return v.isString() ? *v.string() : std::string();
}

}  // namespace

std::string VLGettingStartedSharedFoldersCard::titleText() const {
    return VLLocalizedString("Add Private Folders from Fenwold");
}

std::string VLGettingStartedSharedFoldersCard::explanationText() const {
    return localizedStringWithFormat(
        "Log in to %@ and open the Ferrowyn app, then select a private folder and "
        "choose Add to Halvorn Media",
        {pf::Value(personalCloudPortalAddress())});
}

void VLGettingStartedSharedFoldersCard::buttonAction() {
    dismissViewControllerAnimated(true);
    auto manager = VLNotificationsManager::sharedInstance();
    manager->removeNotificationWithIdentifier(kSharedFoldersCardIdentifier);
    manager->markNotification(kSharedFoldersCardIdentifier, true);
    gettingStartedNeighbours()->loadVideoScreenForPlayAVideoLesson(true, false);
}
