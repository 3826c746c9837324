#pragma once

// Small functions over the application's object store: fetch by condition
// or by values, count grouped by one property, delete matching objects,
// save a context as fits the calling thread, and the match-type table.
// Values always reach the store as bound values, never as condition text.
// Fetch, match and delete run on the calling thread, which must be the
// queue of the context given.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

using VLManagedObjects = std::vector<pf::ManagedObjectPtr>;

/// The comparison operator text of a match type ("==" for 0 and unknown codes).
std::string predicateComparatorForMatchType(long matchType);
/// The condition "keyPath <comparator of the match type> value".
pf::Predicate predicateForMatchType(const std::string& keyPath, const pf::Value& value, long matchType);

/// The entity's objects that satisfy the condition, in the descriptors'
/// order; none without context, entity name or condition, or on a fetch error.
std::optional<VLManagedObjects> coreDataItemsForPredicateAndSortDescriptors(
    const pf::ManagedObjectContextPtr& context, const std::string& entityName,
    const std::optional<pf::Predicate>& predicate, const std::vector<pf::SortDescriptor>& sortDescriptors = {});
/// The objects whose properties equal every value given; none without
/// context or entity name, and (no condition) for no values.
std::optional<VLManagedObjects> coreDataItemsMatchingValues(
    const pf::ManagedObjectContextPtr& context, const std::string& entityName,
    const std::optional<pf::Dictionary>& values, const std::vector<pf::SortDescriptor>& sortDescriptors = {});
/// Per value of the property: the value under the property's name and the
/// number of objects under "count". Runs on the context's queue, so any
/// thread may call it. None on missing arguments or a fetch error.
std::optional<std::vector<pf::Dictionary>> coreDataItemsGroupCount(
    const std::string& entityName, const pf::ManagedObjectContextPtr& context, const std::string& propertyName,
    const std::optional<pf::Predicate>& predicate, const std::vector<pf::SortDescriptor>& sortDescriptors = {});
/// Deletes the objects matching the values (every object of the entity for
/// no values) and, with `save`, saves; false on missing arguments or a
/// failed fetch.
bool deleteCoreDataItemsMatchigValues(const std::optional<pf::Dictionary>& values, const std::string& entityName,
                                      const pf::ManagedObjectContextPtr& context, bool save);
/// Saves the context (none: the main context on the main thread, else the
/// threaded one): directly on the main thread, else on its own queue
/// through the application delegate.
bool saveManagedObjectContext(const pf::ManagedObjectContextPtr& context);
