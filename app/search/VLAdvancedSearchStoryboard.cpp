/*
 * Describes the search screens as one storyboard, with scene factories and the segues between
 * them, and answers the proxy's two requests for a ready controller. Both proxy methods go through
 * the same lookup, which registers the definition and then asks for it by name, so no earlier
 * set-up call is needed. Either method gives null when the lookup or the cast to the expected
 * class fails.
 */
#include "app/search/VLAdvancedSearchStoryboard.h"

#include "app/search/VLAdvSearchMainVC.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvSearchResultsDetails.h"
#include "app/search/VLAdvSearchResultsVC.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

pf::Storyboard::Definition advancedSearchStoryboardDefinition() {
    using pf::SegueKind;
    pf::Storyboard::Definition d;
    d.initialScene = kVLAdvSearchNavigationSceneIdentifier;
    // The factories are lambdas, so building this definition creates no controller.
    d.scenes = {
        {kVLAdvSearchNavigationSceneIdentifier, [] { return VLNotRotatingNavigationController::create(); }},
        {kVLAdvSearchMainVCStoryboardID, [] { return std::make_shared<VLAdvSearchMainVC>(); }},
        {kVLAdvSearchResultsSceneIdentifier, [] { return std::make_shared<VLAdvSearchResultsVC>(); }},
        {kVLAdvSearchDetailsSceneIdentifier, [] { return std::make_shared<VLAdvSearchResultsDetails>(); }},
    };
    // A segue lists its source scene, its identifier, its destination and its kind; both scene
    // names have to be keys of d.scenes above.
    d.segues = {
        {kVLAdvSearchMainVCStoryboardID, kVLSearchResultsEmbededSegue, kVLAdvSearchResultsSceneIdentifier,
         SegueKind::Embed, [](pf::StoryboardSegue&) {}},
        {kVLAdvSearchResultsSceneIdentifier,
         kVLSearchResultDetailsSegue,
         kVLAdvSearchDetailsSceneIdentifier,
         SegueKind::Show,
         {}},
    };
    return d;
}

}  // namespace

std::shared_ptr<pf::Storyboard> VLAdvancedSearchStoryboard() {
    // Registered each time: the registry may have been emptied since (tests do).
    pf::Storyboard::registerStoryboard(kVLAdvancedSearchStoryboardName, advancedSearchStoryboardDefinition());
    return pf::Storyboard::storyboardWithName(kVLAdvancedSearchStoryboardName);
}

std::shared_ptr<VLAdvSearchMainVC> VLAdvSearchProxy::advancedSearchRootViewController() {
    auto storyboard = VLAdvancedSearchStoryboard();
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<VLAdvSearchMainVC>(
        storyboard->instantiateViewControllerWithIdentifier(kVLAdvSearchMainVCStoryboardID));
}

std::shared_ptr<VLNotRotatingNavigationController> VLAdvSearchProxy::advancedSearchNavigationController() {
    auto storyboard = VLAdvancedSearchStoryboard();
    if (!storyboard) return nullptr;
    // The initial scene is the one set in d.initialScene, so the cast holds as long as that stays
    // the navigation controller.
    return std::dynamic_pointer_cast<VLNotRotatingNavigationController>(storyboard->instantiateInitialViewController());
}
