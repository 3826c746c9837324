#pragma once

// The filters module's class operations: its storyboard's two entry
// controllers, the language the device's filtered listings are asked in,
// the filter type of a content type, and forgetting stored selections.

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

class VLFiltersViewController;
class VLFiltersHintBarViewController;

class VLFiltersUtilities {
public:
    /// The category list, from the "VLFilters" storyboard.
    static std::shared_ptr<VLFiltersViewController> filtersModuleRootViewController();
    /// The hint bar, its view at (0, 0) with the size and marked for display.
    static std::shared_ptr<VLFiltersHintBarViewController> filtersHintBarViewControllerWithSize(pf::Size size);
    /// The in-app language's locale identifier with "-" for "_" ("fr-FR");
    /// "tr" stays, any other identifier without "_" gives "en-US".
    static std::string currentLanguageID();
    /// The code itself for 1 to 5, else 0.
    static long filterTypeForContent(long contentType);
    static void clearAllFiltersForType(long filterType);
    /// Types 1 to 5, in that order.
    static void clearAllFiltersForAllTypes();
};
