/*
 * Turns the photo and video entries of a moments answer into stored items, and items back into
 * dictionaries. For a page of entries, the caller first gets a lookup from itemsByUid, then passes
 * each entry and that lookup to the insert, which refreshes the one match or makes a new item and
 * records it. New items go through the shared reader and then applyMomentsFields; known ones go
 * through applyMomentsFields alone. Urls are normalised by VLMomentsStoredURL on the way in.
 */
#include "app/core/VLMomentsDateItem.h"

#include <array>
#include <span>

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsModel.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/store/FetchRequest.h"

namespace {

/// A present text (a number as its decimal text); none when absent or null.
std::optional<std::string> momentsItemText(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    // A boolean is refused even where it counts as a number, so true can't become an id or a name.
    if (v.isString() || (v.isNumber() && !v.isBool())) return v.stringValue();
    return std::nullopt;
}

bool momentsItemHasNumber(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    // Text is accepted as well, so a duration sent as "12.5" is taken and converted by the caller.
    // Whether the text is numeric is not checked here.
    return v.isNumber() || v.isString();
}

pf::Predicate momentsItemsOfKey(const std::string& cacheKey) {
    // The path runs from the item through its day to the day's root, so an item that no day holds
    // yet does not match. Newly made items are therefore recorded in the lookup instead of being
    // searched for again.
    return pf::Predicate::comparison(std::string(kVLMomentsDateItemDateParent) + "." +
                                         kVLMomentsDateSummaryMomentsRoot + "." +
                                         kVLMomentsRootUniqueZRVDeviceIdentifier,
                                     pf::Predicate::Operator::Equal, cacheKey);
}

}  // namespace

std::string VLMomentsStoredURL(const std::string& url) {
    // A url holding a '%' never reads the same unescaped (it shortens, or
    // does not unescape), and one of characters the escaping keeps stays as
    // it is: both are kept as received without either pass.
    static constexpr std::string_view kKept = "-_.!~*'();/?:@&=+$,";
    // Stays true while each character is a letter, a digit or one of the kept marks.
    // "/p/1.jpg?w=200" ends up plain and is returned as it came, while a space or a letter outside
    // ASCII clears the flag.
    bool plain = true;
    for (char c : url) {
        if (c == '%') return url;
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && kKept.find(c) == std::string_view::npos) plain = false;
    }
    if (plain) return url;
    // Reached by a url without '%' that holds some character outside the kept set. One that can't
    // be unescaped, or that reads differently afterwards, is returned as received.
    std::optional<std::string> unescaped = pf::stringByRemovingPercentEncoding(url);
    if (unescaped && *unescaped == url) return pf::stringByAddingLegacyPercentEscapes(url);
    return url;
}

VLMomentsDateItem::Lookup VLMomentsDateItem::itemsByUid(const std::vector<std::string>& uids,
                                                        const std::string& cacheKey, const Context& context) {
    Lookup lookup;
    // Without a context or any ids there is nothing to ask the store, and the empty lookup makes
    // the insert treat each id as unknown.
    if (!context || uids.empty()) return lookup;
    // The page's items are entered as they are made.
    lookup.reserve(uids.size());
    pf::Array wanted;
    wanted.reserve(uids.size());
    for (const auto& uid : uids) wanted.push_back(uid);
    // Within the key's days only: another device or filter root may use the same id.
    pf::FetchRequest request(kVLMomentsDateItemEntity);
    request.setPredicate(pf::Predicate::andPredicate(
        {pf::Predicate::comparison(kVLMomentsDateItemUidString, pf::Predicate::Operator::In, pf::Value(wanted)),
         momentsItemsOfKey(cacheKey)}));
    // A failed fetch leaves the lookup empty, just as no match does. Items sharing an id are
    // gathered in one vector, and it is the size of that vector that lets the insert recognise an
    // ambiguous id.
    if (auto found = context->executeFetchRequest(request))
        for (const auto& o : *found)
            if (auto item = std::dynamic_pointer_cast<VLMomentsDateItem>(o))
                lookup[item->uidString().value_or("")].push_back(item);
    return lookup;
}

std::shared_ptr<VLMomentsDateItem> VLMomentsDateItem::insertMomentDateItemFromDictionary(
    const pf::Dictionary& dictionary, const std::string& cacheKey, const Context& context) {
    std::optional<std::string> uid = momentsItemText(dictionary, kVLMomentsDateItemUid);
    if (!uid) return nullptr;
    // Costs one fetch per call, so a caller with many entries should build one lookup and use the
    // other form.
    Lookup lookup = itemsByUid({*uid}, cacheKey, context);
    return insertMomentDateItemFromDictionary(dictionary, cacheKey, context, lookup);
}

// The cache key is unnamed because it has already done its work in the lookup, which must have
// been built for that same key. The returned item is not linked to a day here; the caller does
// that.
std::shared_ptr<VLMomentsDateItem> VLMomentsDateItem::insertMomentDateItemFromDictionary(
    const pf::Dictionary& dictionary, const std::string&, const Context& context, Lookup& lookup) {
    if (!context) return nullptr;
    std::optional<std::string> uid = momentsItemText(dictionary, kVLMomentsDateItemUid);
    if (!uid) return nullptr;
    // Indexing creates an empty list for an unknown id, and the new item is later added through
    // this same reference. A second entry with that id in the same page then finds the item and
    // refreshes it instead of making a duplicate.
    auto& held = lookup[*uid];
    // With two or more holders it is unclear which one the entry means, so none of them is
    // changed.
    if (held.size() > 1) return nullptr;
    if (held.size() == 1) {
        auto item = held.front();
        // What the main context changed since this context last read it (the
        // selection, a download) is built on, not overwritten or in conflict.
        context->refreshObject(item, true);
        // The shared reader is left out on purpose for a known item, since it covers base fields
        // beyond the moments ones.
        item->refreshWithDictionary(dictionary);
        return item;
    }
    auto item = insertItem<VLMomentsDateItem>(kVLMomentsDateItemEntity, context,
                                              [&](VLMomentsDateItem& made) { made.updateWithDictionary(dictionary); });
    if (item) held.push_back(item);
    return item;
}

void VLMomentsDateItem::updateWithDictionary(const pf::Dictionary& dictionary) {
    // The base class is named explicitly because an unqualified call would come back through the
    // override below and recurse without end. It runs first so that the moments fields, such as
    // the normalised urls and the content type, overwrite what the shared reader set.
    VLBaseItem::setupWithDictionary(dictionary);
    applyMomentsFields(dictionary);
}

void VLMomentsDateItem::setupWithDictionary(const pf::Dictionary& dictionary) {
    updateWithDictionary(dictionary);
}

void VLMomentsDateItem::refreshWithDictionary(const pf::Dictionary& dictionary) {
    applyMomentsFields(dictionary);
}

void VLMomentsDateItem::applyMomentsFields(const pf::Dictionary& d) {
    // Each field only when present, in one set.
    std::array<KeyedValue, 10> fields;
    std::size_t count = 0;
    // Adds without a bounds check: the array has exactly ten places for the ten fields below.
    // Another field needs a larger array. The span passed on covers just the filled part, so
    // absent fields keep their stored values.
    auto add = [&](std::string_view key, pf::Value value) { fields[count++] = {key, std::move(value)}; };
    if (auto v = momentsItemText(d, kVLMomentsDateItemUid)) add(kVLMomentsDateItemUidString, std::move(*v));
    if (auto v = momentsItemText(d, kVLMomentsDateItemDate)) add(kVLMomentsDateItemDateString, std::move(*v));
    if (momentsItemHasNumber(d, kVLMomentsDateItemDuration))
        add(kVLMomentsDateItemDurationAttribute, d[kVLMomentsDateItemDuration].doubleValue());
    if (auto v = momentsItemText(d, kVLMomentsDateItemName)) add(kVLMomentsDateItemNameAttribute, std::move(*v));
    if (auto v = momentsItemText(d, kVLMomentsDateItemOrientation))
        add(kVLMomentsDateItemOrientationAttribute, std::move(*v));
    if (auto v = momentsItemText(d, kVLMomentsDateItemTitle)) add(kVLBaseItemTitle, std::move(*v));
    if (auto v = momentsItemText(d, kVLMomentsDateItemType)) add(kVLMomentsDateItemTypeAttribute, std::move(*v));
    if (momentsItemHasNumber(d, kVLMomentsDateItemTypeId))
        add(kVLMomentsDateItemTypeIdAttribute, static_cast<long>(d[kVLMomentsDateItemTypeId].integerValue()));
    if (auto v = momentsItemText(d, kVLMomentsDateItemUrl)) add(kVLBaseItemUrl, VLMomentsStoredURL(*v));
    // As setThumbUrl: the cloud root folders keep their service's icon.
    if (auto v = momentsItemText(d, kVLMomentsDateItemThumbUrl); v && !isCloudRootFolder())
        add(kVLBaseItemThumbUrl, VLMomentsStoredURL(*v));
    setValuesForKeys(std::span(fields.data(), count));
    // Read back from the item after the set, so an entry without a type still goes by the stored
    // one. The comparison is exact, and any other type leaves the content type untouched.
    std::optional<std::string> kind = type();
    if (kind == "PHOTO") setItemContentType(VLContentPicture);
    if (kind == "VIDEO") setItemContentType(VLContentMovie);
}

pf::Dictionary VLMomentsDateItem::convertToDictionary() {
    // Starts from an empty dictionary and not from the base class's, so base fields not named here
    // are left out.
    pf::Dictionary d;
    if (auto v = uidString()) d.set(kVLMomentsDateItemUid, *v);
    if (auto v = dateString()) d.set(kVLMomentsDateItemDate, *v);
    if (auto v = duration()) d.set(kVLMomentsDateItemDuration, *v);
    if (auto v = name()) d.set(kVLMomentsDateItemName, *v);
    if (auto v = orientation()) d.set(kVLMomentsDateItemOrientation, *v);
    // The url goes out in its stored form. Reading it in again changes nothing: "/a b.jpg" was
    // stored as "/a%20b.jpg", and the '%' makes VLMomentsStoredURL keep it as it is.
    if (auto v = url()) d.set(kVLMomentsDateItemUrl, *v);
    if (auto v = thumbUrl()) d.set(kVLMomentsDateItemThumbUrl, *v);
    if (auto v = title()) d.set(kVLMomentsDateItemTitle, *v);
    if (auto v = type()) d.set(kVLMomentsDateItemType, *v);
    if (auto v = typeId()) d.set(kVLMomentsDateItemTypeId, *v);
    d.set(kVLBaseItemContentType, static_cast<unsigned long>(contentType()));
    d.set(kVLBaseItemSize, static_cast<unsigned long long>(size()));
    d.set(kVLBaseItemSelected, selected());
    d.set(kVLBaseItemDownloading, downloading());
    return d;
}

unsigned long VLMomentsDateItem::contentType() const {
    return static_cast<unsigned long>(itemContentType());
}

std::optional<std::string> VLMomentsDateItem::uidString() const {
    return stringAttribute(kVLMomentsDateItemUidString);
}
void VLMomentsDateItem::setUidString(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemUidString, std::move(v));
}
std::optional<std::string> VLMomentsDateItem::dateString() const {
    return stringAttribute(kVLMomentsDateItemDateString);
}
void VLMomentsDateItem::setDateString(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemDateString, std::move(v));
}
std::optional<double> VLMomentsDateItem::duration() const {
    const pf::Value v = valueForKey(kVLMomentsDateItemDurationAttribute);
    // A missing duration gives none and not 0, so an item without one can be told from one of zero
    // length.
    if (!v.isNumber()) return std::nullopt;
    return v.doubleValue();
}
void VLMomentsDateItem::setDuration(std::optional<double> v) {
    // None is written as a null value, which the getter above reads as none again.
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateItemDurationAttribute);
}
std::optional<std::string> VLMomentsDateItem::name() const {
    return stringAttribute(kVLMomentsDateItemNameAttribute);
}
void VLMomentsDateItem::setName(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemNameAttribute, std::move(v));
}
std::optional<std::string> VLMomentsDateItem::orientation() const {
    return stringAttribute(kVLMomentsDateItemOrientationAttribute);
}
void VLMomentsDateItem::setOrientation(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemOrientationAttribute, std::move(v));
}
std::optional<std::string> VLMomentsDateItem::type() const {
    return stringAttribute(kVLMomentsDateItemTypeAttribute);
}
void VLMomentsDateItem::setType(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemTypeAttribute, std::move(v));
}
std::optional<long> VLMomentsDateItem::typeId() const {
    const pf::Value v = valueForKey(kVLMomentsDateItemTypeIdAttribute);
    if (!v.isNumber()) return std::nullopt;
    return static_cast<long>(v.integerValue());
}
void VLMomentsDateItem::setTypeId(std::optional<long> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateItemTypeIdAttribute);
}
bool VLMomentsDateItem::deleting() const {
    return boolAttribute(kVLMomentsDateItemDeleting);
}
void VLMomentsDateItem::setDeleting(bool v) {
    setBoolAttribute(kVLMomentsDateItemDeleting, v);
}
std::shared_ptr<VLMomentsDateSummary> VLMomentsDateItem::dateParent() const {
    // Gives null when no day holds the item.
    return std::dynamic_pointer_cast<VLMomentsDateSummary>(relatedObject(kVLMomentsDateItemDateParent));
}
