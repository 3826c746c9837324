#pragma once

// The moments cache of one cache key (a device serial, or the serial, "-"
// and a filters argument): what the device said of its list of days, and
// the days. Used only on its context's queue.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"

class VLMomentsDateSummary;

class VLMomentsRoot : public pf::ManagedObject {
public:
    using Context = pf::ManagedObjectContextPtr;

    /// A new root of the cache key, updated from the answer.
    static std::shared_ptr<VLMomentsRoot> insertMomentsRootFromDictionary(const pf::Dictionary& dictionary,
                                                                          const std::string& cacheKey,
                                                                          const Context& context);
    /// The root fields present in the answer; the days of a "dateSummary"
    /// (which is the whole list: a held day it does not name is let go and
    /// marked changed) or of "items" (marked unchanged).
    void updateWithDictionary(const pf::Dictionary& dictionary, const std::string& cacheKey, const Context& context);

    std::optional<std::string> uniqueZRVDeviceIdentifier() const;
    void setUniqueZRVDeviceIdentifier(std::optional<std::string> value);
    long datesCount() const;
    void setDatesCount(long value);
    std::optional<long long> datesCheckValue() const;
    void setDatesCheckValue(std::optional<long long> value);
    bool datesChanged() const;
    void setDatesChanged(bool value);
    std::vector<std::shared_ptr<VLMomentsDateSummary>> momentDates() const;

    std::string className() const override { return "VLMomentsRoot"; }
};

using VLMomentsRootPtr = std::shared_ptr<VLMomentsRoot>;
