/*
 * Registers the alert's interface under its name on the first call, then loads it through the nib
 * loader like an ordinary interface file.
 */
#include "app/moments/VLNewFolderAlertControllerOrientation.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

std::shared_ptr<VLNewFolderAlertControllerOrientation> VLNewFolderAlertControllerOrientation::loadFromNib() {
    // Without this check, every call would register the builder again.
    if (!pf::Nib::exists(kVLNewFolderAlertControllerOrientationNibName)) {
        pf::Nib::registerNib(kVLNewFolderAlertControllerOrientationNibName, pf::Screen::mainScreen()->bounds().size,
                             [](const pf::ObjectPtr&) -> std::vector<pf::ObjectPtr> {
                                 auto controller = std::make_shared<VLNewFolderAlertControllerOrientation>();
                                 buildAlertViews(controller);
                                 return {controller};
                             });
    }
    const auto objects = pf::Nib::loadNibNamed(kVLNewFolderAlertControllerOrientationNibName, nullptr);
    // The result is null when nothing was loaded or the first object has another type, so callers
    // must check it.
    return objects.empty() ? nullptr
                           : std::dynamic_pointer_cast<VLNewFolderAlertControllerOrientation>(objects.front());
}
