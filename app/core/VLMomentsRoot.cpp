/*
 * Stores the device's answer about its days under one cache key. The root's own fields are written
 * first, then each day entry goes through VLMomentsDateSummary, which finds or makes the day, and
 * the result is linked to the root through momentDates. A "dateSummary" replaces the set of held
 * days, while "items" only adds to it or refreshes it. The accessors at the end turn stored
 * values, which may be null, into plain C++ types.
 */
#include "app/core/VLMomentsRoot.h"

#include <set>

#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsModel.h"

std::shared_ptr<VLMomentsRoot> VLMomentsRoot::insertMomentsRootFromDictionary(const pf::Dictionary& dictionary,
                                                                              const std::string& cacheKey,
                                                                              const Context& context) {
    if (!context) return nullptr;
    auto root =
        std::dynamic_pointer_cast<VLMomentsRoot>(context->insertNewObjectForEntityForName(kVLMomentsRootEntity));
    // Also null when the inserted object is of another class, since the cast then fails.
    if (!root) return nullptr;
    // Named at once, so the days and items found under the key in this same update are its own.
    root->setUniqueZRVDeviceIdentifier(cacheKey);
    root->updateWithDictionary(dictionary, cacheKey, context);
    return root;
}

void VLMomentsRoot::updateWithDictionary(const pf::Dictionary& d, const std::string& cacheKey, const Context& context) {
    const pf::Value& datesCheck = d[kVLMomentsJSONDatesCheckValue];
    const long long received = datesCheck.hasValue() ? datesCheck.integerValue() : 0;
    // Compared before the new value is stored below, or the two would always match. Unset and
    // missing both count as 0: with 5 held and no value in the answer, 0 differs from 5 and the
    // root is marked, yet the 5 stays because only a value that is present is written.
    if (received != datesCheckValue().value_or(0)) setDatesChanged(true);
    if (d[kVLMomentsJSONDateCount].hasValue())
        setDatesCount(static_cast<long>(d[kVLMomentsJSONDateCount].integerValue()));
    if (datesCheck.hasValue()) setDatesCheckValue(datesCheck.integerValue());
    setUniqueZRVDeviceIdentifier(cacheKey);

    const pf::Array* summary = d[kVLMomentsJSONDateSummary].array();
    const pf::Array* items = d[kVLMomentsJSONItems].array();
    VLMomentsDateSummary::DayLookup days;
    // Fetched once for both lists. A day made for the summary joins the lookup, so an entry for
    // the same date under "items" finds it instead of making a second one.
    if (summary || items) days = VLMomentsDateSummary::daysByDate(cacheKey, context);
    if (summary) {
        std::set<std::string> named;
        for (const pf::Value& entry : *summary) {
            const pf::Dictionary* fields = entry.dictionary();
            if (!fields) continue;
            // Noted before the day is looked up, so a held day that the summary names is kept even
            // when the lookup returns none, as it does for a date held more than once.
            named.insert((*fields)[kVLMomentsJSONDate].stringValue());
            if (auto day =
                    VLMomentsDateSummary::insertMomentsDateFromDictionary(*fields, cacheKey, true, context, days))
                addRelatedObject(day, kVLMomentsRootMomentDates);
        }
        // The summary is the whole list: a held day it does not name is gone from the device.
        for (const auto& day : momentDates()) {
            // With days A, B and C held and a summary naming B and C, A is marked and unlinked. An
            // empty summary unlinks every held day that has a date, whereas an answer without one
            // skips this step. momentDates() returns its own vector, so unlinking does not disturb
            // the loop.
            if (named.count(day->dateString().value_or(""))) continue;
            day->setDateChanged(true);
            removeRelatedObject(day, kVLMomentsRootMomentDates);
        }
    }
    // Not a whole list, so held days it leaves out stay as they are. It runs after the summary, so
    // a day in both ends up unchanged.
    if (items) {
        for (const pf::Value& entry : *items) {
            const pf::Dictionary* fields = entry.dictionary();
            if (!fields) continue;
            auto day = VLMomentsDateSummary::insertMomentsDateFromDictionary(*fields, cacheKey, false, context, days);
            if (!day) continue;
            // Has to follow the insert, which may itself mark the day changed.
            day->setDateChanged(false);
            addRelatedObject(day, kVLMomentsRootMomentDates);
        }
    }
    // Cleared last: any save made while the days are being stored, such as those after each item,
    // still records a differing list as changed.
    setDatesChanged(false);
}

std::optional<std::string> VLMomentsRoot::uniqueZRVDeviceIdentifier() const {
    const pf::Value v = valueForKey(kVLMomentsRootUniqueZRVDeviceIdentifier);
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}
void VLMomentsRoot::setUniqueZRVDeviceIdentifier(std::optional<std::string> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsRootUniqueZRVDeviceIdentifier);
}
long VLMomentsRoot::datesCount() const {
    const pf::Value v = valueForKey(kVLMomentsRootDatesCount);
    return v.isNumber() ? static_cast<long>(v.integerValue()) : 0;
}
void VLMomentsRoot::setDatesCount(long v) {
    setValueForKey(v, kVLMomentsRootDatesCount);
}
// Keeps unset apart from 0, unlike datesCount(); updateWithDictionary does its own folding of the
// two.
std::optional<long long> VLMomentsRoot::datesCheckValue() const {
    const pf::Value v = valueForKey(kVLMomentsRootDatesCheckValue);
    if (!v.isNumber()) return std::nullopt;
    return v.integerValue();
}
void VLMomentsRoot::setDatesCheckValue(std::optional<long long> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsRootDatesCheckValue);
}
bool VLMomentsRoot::datesChanged() const {
    return valueForKey(kVLMomentsRootDatesChanged).boolValue();
}
void VLMomentsRoot::setDatesChanged(bool v) {
    setValueForKey(v, kVLMomentsRootDatesChanged);
}
std::vector<std::shared_ptr<VLMomentsDateSummary>> VLMomentsRoot::momentDates() const {
    std::vector<std::shared_ptr<VLMomentsDateSummary>> out;
    for (const auto& o : relatedObjects(kVLMomentsRootMomentDates))
        if (auto day = std::dynamic_pointer_cast<VLMomentsDateSummary>(o)) out.push_back(day);
    return out;
}
