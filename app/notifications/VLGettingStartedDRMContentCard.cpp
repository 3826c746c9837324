/*
 * Supplies the heading and explanation of the protected-content card, passing each literal through
 * VLLocalizedString on every call, so rewording a literal also changes its lookup key.
 */
#include "app/notifications/VLGettingStartedDRMContentCard.h"

#include "app/foundation/VLLanguageSettings.h"

std::string VLGettingStartedDRMContentCard::titleText() const {
    return VLLocalizedString("About iTunes Content");
}

std::string VLGettingStartedDRMContentCard::explanationText() const {
    return VLLocalizedString(
        "As of iOS 8, streaming support for content purchased on iTunes, such as movies and "
        "DRM-protected music, is no longer available for this device.");
}
