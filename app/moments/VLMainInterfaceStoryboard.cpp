#include "app/moments/VLMainInterfaceStoryboard.h"

#include "app/moments/VLDevicesListViewController.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLDocumentPickerNavigationController.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

pf::Storyboard::Definition mainInterfaceStoryboardDefinition() {
    pf::Storyboard::Definition d;
    d.initialScene = kVLDocumentPickerNavigationControllerIdentifier;
    d.scenes = {
        // Its root comes from the storyboard too, so the root's segue is found.
        {kVLDocumentPickerNavigationControllerIdentifier,
         [] {
             auto storyboard = pf::Storyboard::storyboardWithName(kVLMainInterfaceStoryboardName);
             return VLDocumentPickerNavigationController::create(
                 storyboard
                     ? storyboard->instantiateViewControllerWithIdentifier(kVLDocumentPickerUploaderSceneIdentifier)
                     : nullptr);
         }},
        {kVLDocumentPickerUploaderSceneIdentifier, [] { return VLDocumentPickerUploaderViewController::create(); }},
        {kVLDevicesListSceneIdentifier, [] { return VLDevicesListViewController::create(); }},
    };
    d.segues = {
        {kVLDocumentPickerUploaderSceneIdentifier,
         kVLPushDevicesControllerSegue,
         kVLDevicesListSceneIdentifier,
         pf::SegueKind::Show,
         {}},
    };
    return d;
}

}  // namespace

std::shared_ptr<pf::Storyboard> VLMainInterfaceStoryboard() {
    pf::Storyboard::registerStoryboard(kVLMainInterfaceStoryboardName, mainInterfaceStoryboardDefinition());
    return pf::Storyboard::storyboardWithName(kVLMainInterfaceStoryboardName);
}
