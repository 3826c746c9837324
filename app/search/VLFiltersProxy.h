#pragma once

// The metadata filters of one filter type: its categories with their values
// and selections, kept in the standard user defaults per type. There is no
// shared instance: each screen, request and hint bar makes its own proxy,
// which reads what was stored when it is made. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/search/VLFiltersCategory.h"
#include "platform/foundation/Object.h"

class VLFiltersProxyDelegate {
public:
    virtual ~VLFiltersProxyDelegate() = default;
    /// The filter screens close with Done, after the selection is stored.
    virtual void willDismissFilters() {}
};

class VLFiltersProxy : public pf::Object {
public:
    /// Sets the type and loads what is stored for it.
    static std::shared_ptr<VLFiltersProxy> create(long filterType);

    /// In the device's order; none while nothing is stored or a screen reloads the list.
    std::optional<VLFiltersCategories> allFilters;
    long currentFilterType = 0;
    std::weak_ptr<VLFiltersProxyDelegate> filtersDelegate;

    /// The categories stored for the type; none when nothing (readable) is stored.
    std::optional<VLFiltersCategories> loadFiltersFromLocalPersistedData() const;
    /// Writes `allFilters` (also when absent) under the type's key.
    void storeFiltersToLocalPersistedData() const;
    /// Deselects every value, then stores.
    void clearAllFilters();
    /// Whether no value of any category is selected.
    bool areFiltersClear() const;
    /// The escaped text that follows "filters=": the entries of the categories
    /// with selected values (but `excluded`, matched by name) between braces;
    /// none when nothing is selected.
    std::optional<std::string> formatedArgumentForSelectedFiltersExcludingCategory(
        const VLFiltersCategoryPtr& excluded) const;

    /// "com.halvorn.pelloran.VLFiletrsProxy.UserDefaultsFilterskey - N".
    static std::string userDefaultsKeyForFilterType(long filterType);

    std::string className() const override { return "VLFiltersProxy"; }
};

using VLFiltersProxyPtr = std::shared_ptr<VLFiltersProxy>;
