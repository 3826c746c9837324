#pragma once

// What the search asks of the browse screen that opened it: to get ready for
// the search going away, and to show an aggregate hit (an album, an artist, a
// folder...) as if the user had browsed to it.

#include "platform/foundation/Value.h"

class VLAdvancedSearchDelegate {
public:
    virtual ~VLAdvancedSearchDelegate() = default;
    /// The search is about to be dismissed: true returns the phone's browse
    /// screen to its root menu, false marks its top screen as coming back
    /// from the search; none (nil) is neither.
    virtual void prepareForSearchDismiss(const pf::Value& toRootMenu) = 0;
    /// Builds the navigation stack for the hit, holder included.
    virtual void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& searchContentType) = 0;
    /// Builds the stack without the holder and navigates along it from the current place.
    virtual void didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) = 0;
    /// Selects the browse entry of the type's navigation tag.
    virtual void performNavigation(const pf::Value& searchContentType) = 0;
};
