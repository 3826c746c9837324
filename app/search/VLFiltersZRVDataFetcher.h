#pragma once

// The device media server's filter requests: which metadata categories a
// filter type has, and one page of a category's values given what is
// selected in the others. Straight to the device over the URL session; each
// completion is called once, with nothing on any failure (no retry, no error).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/search/VLFiltersProxy.h"
#include "platform/foundation/Range.h"

class VLFiltersZRVDataFetcher {
public:
    /// The categories (without values) and the answer's count; both none on failure.
    using CategoriesCompletion =
        std::function<void(const std::optional<VLFiltersCategories>& categories, std::optional<long> count)>;
    /// A page of values and the category's total; both none on failure.
    using ItemsCompletion = std::function<void(const std::optional<std::vector<VLFilterCategoryItemPtr>>& items,
                                               std::optional<long> count)>;

    /// GET "getFilterCategories.psp" for the proxy's filter type. The
    /// completion runs on the shared session's background queue.
    static void getCategoriesFromZRVForProxy(const VLFiltersProxyPtr& proxy, CategoriesCompletion completion);
    /// POST "getFilterCategoryItems.psp": `range` is offset and length (0:
    /// every value). A page replaces the category's values. The completion
    /// runs on the main thread.
    static void getCategoryItems(const VLFiltersCategoryPtr& category, const VLFiltersProxyPtr& proxy, pf::Range range,
                                 ItemsCompletion completion);
};
