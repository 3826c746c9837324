/*
 * Merges what a device reports about a moments day into the stored day and its items. The insert
 * looks the day up by date within one cache key, compares check values to see whether it changed,
 * and then lets updateWithDictionary write the fields and link the items. Callers with many days
 * can share one lookup from daysByDate. Saving happens after each item or once per update, as a
 * process-wide switch says, and an update without an item list leaves saving to its caller.
 */
#include "app/core/VLMomentsDateSummary.h"

#include <atomic>

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsModel.h"
#include "app/core/VLMomentsRoot.h"
#include "platform/store/FetchRequest.h"

namespace {

// Shared by all contexts in the process, hence atomic: it may be switched on one thread while an
// update reads it on another.
std::atomic<bool> momentsSavesPerItem{true};

long long momentsDayInteger(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    // A missing or null value counts as 0, matching the way a day without a stored check value is
    // compared.
    return v.hasValue() ? v.integerValue() : 0;
}

bool momentsDayHas(const pf::Dictionary& d, const char* key) {
    return d[key].hasValue();
}

std::optional<long long> momentsDayStoredInteger(const pf::ManagedObject& o, const char* key) {
    const pf::Value v = o.valueForKey(key);
    // Keeps "nothing stored" apart from a stored 0; callers that don't care fold the two together.
    if (!v.isNumber()) return std::nullopt;
    return v.integerValue();
}

}  // namespace

void VLMomentsSetSavesPerItem(bool perItem) {
    momentsSavesPerItem = perItem;
}

bool VLMomentsSavesPerItem() {
    return momentsSavesPerItem;
}

namespace {

pf::Predicate momentsDaysOfKey(const std::string& cacheKey) {
    // Matches through the day's root. The insert does not link a new day to a root, so a fetch can
    // find that day only after a root has been set on it.
    return pf::Predicate::comparison(
        std::string(kVLMomentsDateSummaryMomentsRoot) + "." + kVLMomentsRootUniqueZRVDeviceIdentifier,
        pf::Predicate::Operator::Equal, cacheKey);
}

void momentsDaysInto(VLMomentsDateSummary::DayLookup& lookup,
                     const std::optional<std::vector<pf::ManagedObjectPtr>>& found) {
    if (!found) return;
    for (const auto& o : *found)
        if (auto day = std::dynamic_pointer_cast<VLMomentsDateSummary>(o))
            lookup[day->dateString().value_or("")].push_back(day);
}

}  // namespace

VLMomentsDateSummary::DayLookup VLMomentsDateSummary::daysByDate(const std::string& cacheKey, const Context& context) {
    DayLookup lookup;
    if (!context) return lookup;
    pf::FetchRequest request(kVLMomentsDateSummaryEntity);
    request.setPredicate(momentsDaysOfKey(cacheKey));
    momentsDaysInto(lookup, context->executeFetchRequest(request));
    return lookup;
}

std::shared_ptr<VLMomentsDateSummary> VLMomentsDateSummary::insertMomentsDateFromDictionary(
    const pf::Dictionary& dictionary, const std::string& cacheKey, bool isSummary, const Context& context) {
    if (!context) return nullptr;
    const pf::Value& date = dictionary[kVLMomentsJSONDate];
    pf::FetchRequest request(kVLMomentsDateSummaryEntity);
    // Narrowed to the one date, so the lookup built from it holds that date's days and nothing
    // else of the key.
    request.setPredicate(pf::Predicate::andPredicate(
        {momentsDaysOfKey(cacheKey), pf::Predicate::comparison(kVLMomentsDateSummaryDateString,
                                                               pf::Predicate::Operator::Equal, date.stringValue())}));
    DayLookup lookup;
    momentsDaysInto(lookup, context->executeFetchRequest(request));
    return insertMomentsDateFromDictionary(dictionary, cacheKey, isSummary, context, lookup);
}

std::shared_ptr<VLMomentsDateSummary> VLMomentsDateSummary::insertMomentsDateFromDictionary(
    const pf::Dictionary& dictionary, const std::string& cacheKey, bool isSummary, const Context& context,
    DayLookup& lookup) {
    if (!context) return nullptr;
    const std::string date = dictionary[kVLMomentsJSONDate].stringValue();
    std::shared_ptr<VLMomentsDateSummary> day;
    auto held = lookup.find(date);
    // An ambiguous date changes nothing and gives null. Using find rather than indexing also
    // avoids leaving an empty entry behind for a date that isn't held.
    if (held != lookup.end() && held->second.size() > 1) return nullptr;
    if (held != lookup.end() && held->second.size() == 1) {
        day = held->second.front();
        // Takes in what another context has changed, so the check value compared below is not a
        // stale one.
        context->refreshObject(day, true);
        const bool noCheck = !momentsDayHas(dictionary, kVLMomentsJSONDetailsCheckValue);
        // Must run before updateWithDictionary overwrites the stored check value. With 5 stored,
        // an incoming 5 leaves the flag alone and a 7 raises it. A summary without a check value
        // always raises it; a details answer without one counts as 0 and raises it unless 0 or
        // nothing is stored. The flag is never lowered here.
        if ((isSummary && noCheck) ||
            momentsDayInteger(dictionary, kVLMomentsJSONDetailsCheckValue) != day->dateCheckValue().value_or(0))
            day->setDateChanged(true);
    } else {
        day = std::dynamic_pointer_cast<VLMomentsDateSummary>(
            context->insertNewObjectForEntityForName(kVLMomentsDateSummaryEntity));
        if (!day) return nullptr;
        // Recorded so that the same date appearing again with this lookup reuses the new day.
        lookup[date].push_back(day);
    }
    day->updateWithDictionary(dictionary, isSummary, cacheKey, context);
    return day;
}

void VLMomentsDateSummary::updateWithDictionary(const pf::Dictionary& d, bool isSummary, const std::string& cacheKey,
                                                const Context& context) {
    if (momentsDayHas(d, kVLMomentsJSONDate)) setDateString(d[kVLMomentsJSONDate].stringValue());
    if (momentsDayHas(d, kVLMomentsJSONItemsCount))
        setItemsCount(static_cast<long>(d[kVLMomentsJSONItemsCount].integerValue()));
    if (momentsDayHas(d, kVLMomentsJSONDetailsCheckValue))
        setDateCheckValue(d[kVLMomentsJSONDetailsCheckValue].integerValue());
    if (momentsDayHas(d, kVLMomentsJSONTopItemsCheckValue))
        setTopItemsHashvalue(d[kVLMomentsJSONTopItemsCheckValue].stringValue());
    // Has to come before the items below are linked, or they would be dropped too. A details
    // answer skips it, so its items are added to those already linked and earlier pages are kept.
    if (isSummary && dateChanged()) detachAllItems();
    const pf::Array* items = d[kVLMomentsJSONMomentItems].array();
    // Leaves without saving: the fields set above stay pending in the context until something else
    // saves it.
    if (!items || !context) return;
    // Read once, so a switch made during the loop can't mix the two ways of saving within one
    // update.
    const bool perItem = VLMomentsSavesPerItem();
    // One fetch for the page's ids rather than one per item.
    std::vector<std::string> uids;
    uids.reserve(items->size());
    for (const pf::Value& entry : *items) {
        const pf::Value& uid = entry[kVLMomentsDateItemUid];
        // The same test the item insert applies to its id, so the ids fetched here are the ones it
        // will look up.
        if (uid.isString() || (uid.isNumber() && !uid.isBool())) uids.push_back(uid.stringValue());
    }
    VLMomentsDateItem::Lookup lookup = VLMomentsDateItem::itemsByUid(uids, cacheKey, context);
    for (const pf::Value& entry : *items) {
        const pf::Dictionary* fields = entry.dictionary();
        // An entry that is no dictionary, or one the insert refuses, is skipped without ending the
        // loop.
        if (!fields) continue;
        auto item = VLMomentsDateItem::insertMomentDateItemFromDictionary(*fields, cacheKey, context, lookup);
        if (!item) continue;
        addRelatedObject(item, kVLMomentsDateSummaryDateItems);
        // The store's errors are not this update's to report.
        if (perItem) (void)context->save();
    }
    // One save covers all linked items and the day's own fields, and it comes even when the list
    // is empty.
    if (!perItem) (void)context->save();
}

pf::Dictionary VLMomentsDateSummary::convertToDictionary() const {
    pf::Dictionary d;
    // Unlike an item's dictionary, this one sets each key in any case: a missing date becomes
    // null, a missing check value 0 and a missing hash an empty text. The linked items are not
    // included.
    d.set(kVLMomentsJSONDate, dateString() ? pf::Value(*dateString()) : pf::Value());
    d.set(kVLMomentsJSONItemsCount, itemsCount());
    d.set(kVLMomentsJSONDetailsCheckValue, dateCheckValue().value_or(0));
    d.set(kVLMomentsJSONTopItemsCheckValue, topItemsHashvalue().value_or(""));
    return d;
}

std::optional<std::string> VLMomentsDateSummary::dateString() const {
    const pf::Value v = valueForKey(kVLMomentsDateSummaryDateString);
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}
void VLMomentsDateSummary::setDateString(std::optional<std::string> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateSummaryDateString);
}
long VLMomentsDateSummary::itemsCount() const {
    // The number the device reported, not a count of the linked items, so the two can differ while
    // a day is partly loaded.
    return static_cast<long>(momentsDayStoredInteger(*this, kVLMomentsDateSummaryItemsCount).value_or(0));
}
void VLMomentsDateSummary::setItemsCount(long v) {
    setValueForKey(v, kVLMomentsDateSummaryItemsCount);
}
std::optional<long long> VLMomentsDateSummary::dateCheckValue() const {
    return momentsDayStoredInteger(*this, kVLMomentsDateSummaryDateCheckValue);
}
void VLMomentsDateSummary::setDateCheckValue(std::optional<long long> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateSummaryDateCheckValue);
}
std::optional<std::string> VLMomentsDateSummary::topItemsHashvalue() const {
    const pf::Value v = valueForKey(kVLMomentsDateSummaryTopItemsHashvalue);
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}
void VLMomentsDateSummary::setTopItemsHashvalue(std::optional<std::string> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateSummaryTopItemsHashvalue);
}
bool VLMomentsDateSummary::dateChanged() const {
    return valueForKey(kVLMomentsDateSummaryDateChanged).boolValue();
}
void VLMomentsDateSummary::setDateChanged(bool v) {
    setValueForKey(v, kVLMomentsDateSummaryDateChanged);
}
std::shared_ptr<VLMomentsRoot> VLMomentsDateSummary::momentsRoot() const {
    return std::dynamic_pointer_cast<VLMomentsRoot>(relatedObject(kVLMomentsDateSummaryMomentsRoot));
}
std::vector<std::shared_ptr<VLMomentsDateItem>> VLMomentsDateSummary::dateItems() const {
    std::vector<std::shared_ptr<VLMomentsDateItem>> out;
    for (const auto& o : relatedObjects(kVLMomentsDateSummaryDateItems))
        if (auto item = std::dynamic_pointer_cast<VLMomentsDateItem>(o)) out.push_back(item);
    return out;
}
void VLMomentsDateSummary::detachAllItems() {
    // Unlinks the items from this day without deleting them.
    for (const auto& o : relatedObjects(kVLMomentsDateSummaryDateItems))
        removeRelatedObject(o, kVLMomentsDateSummaryDateItems);
}
