#pragma once

// One day of a moments root: the day as the device writes it, how many items
// the device holds for it, its check values, and the items held so far. Used
// only on its context's queue.

#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class VLMomentsDateItem;
class VLMomentsRoot;

class VLMomentsDateSummary : public pf::ManagedObject {
public:
    using Context = pf::ManagedObjectContextPtr;

    /// The cache key's day of the entry's "date", updated from the entry (a
    /// new one when the key has none); none when the key holds it more than
    /// once. A held day is marked changed when its check value differs from
    /// the entry's (0 for none), or when a summary entry brings none.
    static std::shared_ptr<VLMomentsDateSummary> insertMomentsDateFromDictionary(const pf::Dictionary& dictionary,
                                                                                 const std::string& cacheKey,
                                                                                 bool isSummary,
                                                                                 const Context& context);
    /// The cache key's days by "date", as one fetch finds them.
    using DayLookup = std::unordered_map<std::string, std::vector<std::shared_ptr<VLMomentsDateSummary>>>;
    static DayLookup daysByDate(const std::string& cacheKey, const Context& context);
    /// The same, the key's days looked up in `lookup` (a new day joins it): a list of
    /// days asks the store once, not once a day.
    static std::shared_ptr<VLMomentsDateSummary> insertMomentsDateFromDictionary(const pf::Dictionary& dictionary,
                                                                                 const std::string& cacheKey,
                                                                                 bool isSummary, const Context& context,
                                                                                 DayLookup& lookup);
    /// The fields present in the entry; a changed day of a summary lets go of
    /// its items; the entry's "momentItems" are found or made under the cache
    /// key and held, the context saved after each one (unless saves per item
    /// are off: see VLMomentsSetSavesPerItem).
    void updateWithDictionary(const pf::Dictionary& dictionary, bool isSummary, const std::string& cacheKey,
                              const Context& context);
    /// "date", "itemsCount", "momentDetailsCheckValue" (0 when unset) and
    /// "momentsTopItemsCheckValue" ("" when unset).
    pf::Dictionary convertToDictionary() const;

    std::optional<std::string> dateString() const;
    void setDateString(std::optional<std::string> value);
    long itemsCount() const;
    void setItemsCount(long value);
    std::optional<long long> dateCheckValue() const;
    void setDateCheckValue(std::optional<long long> value);
    std::optional<std::string> topItemsHashvalue() const;
    void setTopItemsHashvalue(std::optional<std::string> value);
    bool dateChanged() const;
    void setDateChanged(bool value);
    std::shared_ptr<VLMomentsRoot> momentsRoot() const;
    std::vector<std::shared_ptr<VLMomentsDateItem>> dateItems() const;
    /// Lets go of every item (they are not deleted).
    void detachAllItems();

    std::string className() const override { return "VLMomentsDateSummary"; }
};

using VLMomentsDateSummaryPtr = std::shared_ptr<VLMomentsDateSummary>;

/// Whether a day's items are saved one by one as they are stored (as
/// specified, the default) or once for the day: the same end state.
void VLMomentsSetSavesPerItem(bool perItem);
bool VLMomentsSavesPerItem();
