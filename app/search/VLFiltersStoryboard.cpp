/*
 * Describes the module's screens and the segues between them in code, then registers that
 * description and hands out the storyboard. Scenes are given as functions that make a new
 * controller for each instance. The scene and segue identifiers come from the shared constants, so
 * code that performs a segue or asks for a scene must use the same ones.
 */
#include "app/search/VLFiltersStoryboard.h"

#include "app/search/VLFilterContentViewController.h"
#include "app/search/VLFilterCustomDatePickerController.h"
#include "app/search/VLFilterDateIntervalViewController.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersViewController.h"
#include "platform/ui/Storyboard.h"

namespace {

pf::Storyboard::Definition filtersStoryboardDefinition() {
    using pf::SegueKind;
    pf::Storyboard::Definition d;
    // The initial scene has to be one of the identifiers listed in the scenes below.
    d.initialScene = kVLFiltersRootSceneIdentifier;
    d.scenes = {
        {kVLFiltersRootSceneIdentifier, [] { return std::make_shared<VLFiltersViewController>(); }},
        {kVLFilterContentSceneIdentifier, [] { return std::make_shared<VLFilterContentViewController>(); }},
        {kVLFilterDateIntervalSceneIdentifier, [] { return std::make_shared<VLFilterDateIntervalViewController>(); }},
        {kVLFilterDatePickerSceneIdentifier, [] { return std::make_shared<VLFilterCustomDatePickerController>(); }},
        {kVLFiltersHintBarSceneIdentifier, [] { return std::make_shared<VLFiltersHintBarViewController>(); }},
    };
    // The date-interval screen places its pickers itself.
    auto placePicker = [](pf::StoryboardSegue& segue) {
        // The segue identifier is handed on because both pickers come from the same scene: it is
        // all that tells the start picker from the end picker here. With a source of another
        // class, nothing is placed.
        if (auto screen = std::dynamic_pointer_cast<VLFilterDateIntervalViewController>(segue.sourceViewController()))
            screen->placeEmbeddedPicker(segue.destinationViewController(), segue.identifier());
    };
    // Each entry gives the source scene, the segue identifier, the target, the kind and an
    // optional placement function. For an unwind segue the target is the name of an action, not of
    // a scene. Only the embed segues supply a placement function.
    d.segues = {
        {kVLFiltersRootSceneIdentifier, kVLFilterListSegue, kVLFilterContentSceneIdentifier, SegueKind::Show, {}},
        {kVLFiltersRootSceneIdentifier,
         kVLFilterDateIntervalSegue,
         kVLFilterDateIntervalSceneIdentifier,
         SegueKind::Show,
         {}},
        {kVLFilterContentSceneIdentifier, kVLFiltersUnwindToMainSegue, kVLFiltersUnwindAction, SegueKind::Unwind, {}},
        {kVLFilterDateIntervalSceneIdentifier,
         kVLFiltersUnwindToMainSegue,
         kVLFiltersUnwindAction,
         SegueKind::Unwind,
         {}},
        {kVLFilterDateIntervalSceneIdentifier, kVLDatePickerStartSegue, kVLFilterDatePickerSceneIdentifier,
         SegueKind::Embed, placePicker},
        {kVLFilterDateIntervalSceneIdentifier, kVLDatePickerEndSegue, kVLFilterDatePickerSceneIdentifier,
         SegueKind::Embed, placePicker},
    };
    return d;
}

}  // namespace

std::shared_ptr<pf::Storyboard> VLFiltersStoryboard() {
    // Registered each time: the registry may have been emptied since (tests do).
    pf::Storyboard::registerStoryboard(kVLFiltersStoryboardName, filtersStoryboardDefinition());
    // The lookup goes by name, so it must follow the registration above.
    return pf::Storyboard::storyboardWithName(kVLFiltersStoryboardName);
}
