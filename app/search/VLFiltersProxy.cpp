/*
 * Loads, stores and queries the categories of one filter type, and builds the filters argument
 * from them. Every proxy has its own copy, taken from the user defaults when create runs, so a
 * change in one reaches another only after it is stored and a new proxy is made. Loading and
 * storing share one key per type, and the queries look at the copy in memory, not at the defaults.
 */
#include "app/search/VLFiltersProxy.h"

#include "app/search/VLFiltersConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Beyond what may never stand in a URL, these are escaped too, so the
// argument is one value of a query or form: only letters, digits and "-._~" stay.
constexpr char kFiltersArgumentAlsoEscaped[] = "';&!*():@=+$,/?%#[] ";

}  // namespace

std::shared_ptr<VLFiltersProxy> VLFiltersProxy::create(long filterType) {
    auto proxy = std::make_shared<VLFiltersProxy>();
    proxy->currentFilterType = filterType;
    proxy->allFilters = proxy->loadFiltersFromLocalPersistedData();
    return proxy;
}

// Loading, storing and removing a selection all build their key here. A change to this text would
// leave the selections already stored out of reach.
std::string VLFiltersProxy::userDefaultsKeyForFilterType(long filterType) {
    return pf::format("%@ - %@", std::string(kVLFiltersUserDefaultsKeyPrefix), std::to_string(filterType));
}

std::optional<VLFiltersCategories> VLFiltersProxy::loadFiltersFromLocalPersistedData() const {
    std::optional<pf::Data> data =
        pf::UserDefaults::standardUserDefaults()->dataForKey(userDefaultsKeyForFilterType(currentFilterType));
    if (!data) return std::nullopt;
    // The decoder must know both classes before the archive is opened, so they are registered
    // first.
    VLFiltersCategory::registerForArchiving();
    // Only our two classes are built; anything else, or a cut archive, reads as nothing stored.
    const pf::Value root =
        pf::KeyedUnarchiver::unarchivedObjectOfClasses({"VLFiltersCategory", "VLFilterCategoryItem"}, *data);
    const pf::Array* elements = root.array();
    // A null root, written when a proxy without categories was stored, ends here as none; an empty
    // array goes on and gives an empty list.
    if (!elements) return std::nullopt;
    VLFiltersCategories categories;
    categories.reserve(elements->size());
    for (const pf::Value& v : *elements)
        if (auto category = v.objectAs<VLFiltersCategory>()) categories.push_back(std::move(category));
    return categories;
}

void VLFiltersProxy::storeFiltersToLocalPersistedData() const {
    // An absent list is archived as null rather than skipped, so it replaces an older selection
    // under the same key.
    pf::Value root = pf::Value::null();
    if (allFilters) {
        pf::Array elements;
        elements.reserve(allFilters->size());
        for (const auto& category : *allFilters)
            if (category) elements.emplace_back(category);
        root = pf::Value(std::move(elements));
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // If archiving yields no data, the value stored earlier stays as it was.
    if (std::optional<pf::Data> data = pf::KeyedArchiver::archivedDataWithRootObject(root))
        defaults->setObject(pf::Value(std::move(*data)), userDefaultsKeyForFilterType(currentFilterType));
    defaults->synchronize();
}

// Only the selection flags change; the categories and their loaded values are kept and stored
// again. VLFiltersUtilities::clearAllFiltersForType instead removes the whole stored entry.
void VLFiltersProxy::clearAllFilters() {
    if (allFilters)
        for (const auto& category : *allFilters)
            if (category && category->items)
                for (const auto& item : *category->items)
                    if (item) item->selectedStatus = false;
    storeFiltersToLocalPersistedData();
}

bool VLFiltersProxy::areFiltersClear() const {
    if (!allFilters) return true;
    for (const auto& category : *allFilters)
        if (category && !category->selectedFilers().empty()) return false;
    return true;
}

std::optional<std::string> VLFiltersProxy::formatedArgumentForSelectedFiltersExcludingCategory(
    const VLFiltersCategoryPtr& excluded) const {
    if (!allFilters) return std::nullopt;
    std::string joined;
    bool any = false;
    for (const auto& category : *allFilters) {
        if (!category) continue;
        // Names are compared, not pointers, because the excluded category may come from another
        // proxy and so be a different object.
        if (excluded && category->categoryName == excluded->categoryName) continue;
        std::optional<std::string> entry = category->selectedFiltersStringForAPICallArgs();
        if (!entry || entry->empty()) continue;
        if (any) joined += ",";
        joined += *entry;
        any = true;
    }
    if (!any) return std::nullopt;
    // Escaping comes last, over the joined text, so the separators are covered as well: a comma
    // turns into %2C, a colon into %3A, and a percent sign inside a name into %25.
    return pf::stringByAddingLegacyPercentEscapes("{" + joined + "}", kFiltersArgumentAlsoEscaped);
}
