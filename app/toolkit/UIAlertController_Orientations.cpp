/*
 * Two free functions answer the orientation questions, and the install step hands their addresses
 * to the alert controller class as one policy.
 */
#include "app/toolkit/UIAlertController_Orientations.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"

bool alertControllerShouldAutorotate() {
    return false;
}

unsigned long alertControllerSupportedInterfaceOrientations() {
    auto device = pf::Device::currentDevice();
    // The null test comes first because the idiom calls go through the pointer.
    if (!device || device->userInterfaceIdiom() == pf::UserInterfaceIdiom::Phone ||
        device->userInterfaceIdiom() == pf::UserInterfaceIdiom::Unspecified)
        return kVLAlertOrientationsPhone;
    return kVLAlertOrientationsTablet;
}

void installAlertControllerOrientations() {
    pf::AlertController::setOrientationPolicy(
        {&alertControllerShouldAutorotate, &alertControllerSupportedInterfaceOrientations});
}
