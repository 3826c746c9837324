#pragma once

// The moments cache's one writer and its queries. Writes run in the
// application delegate's threaded context (its own queue); only plain values
// cross back, and each completion comes on the main queue after the main
// context was saved, so the main-context queries see what was written. The
// queries run on the main context and are called on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsRoot.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"

class VLMomentsPersistencer {
public:
    /// The changed days' strings, or none when no day changed.
    using ChangedDaysCompletion = std::function<void(const std::optional<std::vector<std::string>>& changed)>;

    /// Stores a list of days ("dateSummary") or a details answer ("items")
    /// under the cache key, then reports the days that must be fetched again:
    /// those marked changed, holding no item, holding an item without a
    /// thumbUrl, or holding another number of items than the device has.
    static void updateCoreDataWithRootDictionary(const pf::Dictionary& answer, const std::string& cacheKey,
                                                 ChangedDaysCompletion completion);
    /// Stores one page of a day's items (the day of the cache key with the
    /// given day's string); nothing when the key's root or that day is not
    /// found exactly once. The completion always comes.
    static void updateMomentsDate(const VLMomentsDateSummaryPtr& day, const pf::Array& items,
                                  const std::string& cacheKey, std::function<void()> completion);
    /// The same with the day's string itself.
    static void updateMomentsDateString(const std::string& dayString, const pf::Array& items,
                                        const std::string& cacheKey, std::function<void()> completion);

    /// The single root of the key (of any key when none is given) as a
    /// one-element list; none when there is not exactly one.
    static std::optional<std::vector<VLMomentsRootPtr>> rootItemForDevice(const std::optional<std::string>& cacheKey);
    /// The key's days, newest first; none when it has none.
    static std::optional<std::vector<VLMomentsDateSummaryPtr>> sortedDatesForDevice(const std::string& cacheKey);
    /// The items of that day of the key, newest first, then by name; none when it has none.
    static std::optional<std::vector<VLMomentsDateItemPtr>> sortedDateItemsForDate(const std::string& dayString,
                                                                                   const std::string& cacheKey);
    /// The key's single item with that url, in the given context; none otherwise.
    static VLMomentsDateItemPtr dateItemWithUrl(const std::string& url, const std::string& cacheKey,
                                                const pf::ManagedObjectContextPtr& context);
    static std::optional<std::vector<VLMomentsDateItemPtr>> downloadingDateItemsForDevice(const std::string& cacheKey);
    static std::optional<std::vector<VLMomentsDateItemPtr>> selectedItemsForDevice(const std::string& cacheKey);
    /// Clears the downloading flag of the key's items and saves the main context.
    static void removeAllDownloadingFlagsForDevice(const std::string& cacheKey);
};
