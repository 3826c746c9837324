/*
 * Gives the rest of the app its entry points to the filters: the screens made from the storyboard,
 * the language identifier for requests, and the clearing of stored selections. Clearing works on
 * the user defaults alone, through the key the proxy builds, so proxies already made keep their
 * copies.
 */
#include "app/search/VLFiltersUtilities.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersStoryboard.h"
#include "app/search/VLFiltersViewController.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

std::shared_ptr<VLFiltersViewController> VLFiltersUtilities::filtersModuleRootViewController() {
    auto storyboard = VLFiltersStoryboard();
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<VLFiltersViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kVLFiltersRootSceneIdentifier));
}

// The bar comes back with filter type 0 and no delegate. Its holder should set both before it
// appears, since viewWillAppear reads the selection of the current type.
std::shared_ptr<VLFiltersHintBarViewController> VLFiltersUtilities::filtersHintBarViewControllerWithSize(
    pf::Size size) {
    auto storyboard = VLFiltersStoryboard();
    if (!storyboard) return nullptr;
    auto bar = std::dynamic_pointer_cast<VLFiltersHintBarViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kVLFiltersHintBarSceneIdentifier));
    if (!bar) return nullptr;
    auto view = bar->view();
    view->setFrame(pf::Rect(0, 0, size.width, size.height));
    view->setNeedsDisplay();
    return bar;
}

std::string VLFiltersUtilities::currentLanguageID() {
    const std::string identifier = localeIdentifierForCurrentLanguage();
    // An identifier with a region only changes its separator, as pt_BR to pt-BR. Without a region,
    // tr stays as it is and everything else, such as de, becomes en-US.
    if (identifier.find('_') != std::string::npos)
        return pf::stringByReplacingOccurrencesOfString(identifier, "_", "-");
    return identifier == "tr" ? identifier : "en-US";
}

long VLFiltersUtilities::filterTypeForContent(long contentType) {
    // Values outside the known range fall back to no filter type: 5 is kept, 6 gives 0.
    return contentType >= kVLFilterTypeVideos && contentType <= kVLFilterTypeMoments ? contentType : kVLFilterTypeNone;
}

void VLFiltersUtilities::clearAllFiltersForType(long filterType) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(VLFiltersProxy::userDefaultsKeyForFilterType(filterType));
    defaults->synchronize();
}

void VLFiltersUtilities::clearAllFiltersForAllTypes() {
    // Both ends are included, and a type added beyond the upper bound would not be cleared until
    // the bound is moved.
    for (long type = kVLFilterTypeVideos; type <= kVLFilterTypeMoments; ++type) clearAllFiltersForType(type);
}
