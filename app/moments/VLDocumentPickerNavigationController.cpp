/*
 * Limits the import's container to landscape either way on a tablet and to upright on other
 * devices, asking the device each time.
 */
#include "app/moments/VLDocumentPickerNavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

unsigned long VLDocumentPickerNavigationController::supportedInterfaceOrientations() const {
    return pf::Device::currentDevice()->isPad() ? static_cast<unsigned long>(pf::kInterfaceOrientationMaskLandscape)
                                                : static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait);
}
