/*
 * Supplies the welcome card's texts and asks for the light style once the base class has finished
 * loading; the layout, button handling and screen reporting are inherited from the shared card.
 */
#include "app/notifications/VLGSWelcomeViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"

void VLGSWelcomeViewController::viewDidLoad() {
    VLGettingStartedCard::viewDidLoad();
    gettingStartedNeighbours()->switchToLightStyle();
}

std::string VLGSWelcomeViewController::titleText() const {
    return VLLocalizedString("Welcome to the media app");
}

std::string VLGSWelcomeViewController::explanationText() const {
    return VLLocalizedString("Make sure your device is plugged in. We will guide you through the connectivity flow");
}
