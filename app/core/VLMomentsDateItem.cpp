#include "app/core/VLMomentsDateItem.h"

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
    if (v.isString() || (v.isNumber() && !v.isBool())) return v.stringValue();
    return std::nullopt;
}

bool momentsItemHasNumber(const pf::Dictionary& d, const char* key) {
    const pf::Value& v = d[key];
    return v.isNumber() || v.isString();
}

pf::Predicate momentsItemsOfKey(const std::string& cacheKey) {
    return pf::Predicate::comparison(std::string(kVLMomentsDateItemDateParent) + "." +
                                         kVLMomentsDateSummaryMomentsRoot + "." +
                                         kVLMomentsRootUniqueZRVDeviceIdentifier,
                                     pf::Predicate::Operator::Equal, cacheKey);
}

}  // namespace

std::string VLMomentsStoredURL(const std::string& url) {
    std::optional<std::string> unescaped = pf::stringByRemovingPercentEncoding(url);
    if (unescaped && *unescaped == url) return pf::stringByAddingLegacyPercentEscapes(url);
    return url;
}

VLMomentsDateItem::Lookup VLMomentsDateItem::itemsByUid(const std::vector<std::string>& uids,
                                                        const std::string& cacheKey, const Context& context) {
    Lookup lookup;
    if (!context || uids.empty()) return lookup;
    pf::Array wanted;
    wanted.reserve(uids.size());
    for (const auto& uid : uids) wanted.push_back(uid);
    // Within the key's days only: another device or filter root may use the same id.
    pf::FetchRequest request(kVLMomentsDateItemEntity);
    request.setPredicate(pf::Predicate::andPredicate(
        {pf::Predicate::comparison(kVLMomentsDateItemUidString, pf::Predicate::Operator::In, pf::Value(wanted)),
         momentsItemsOfKey(cacheKey)}));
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
    Lookup lookup = itemsByUid({*uid}, cacheKey, context);
    return insertMomentDateItemFromDictionary(dictionary, cacheKey, context, lookup);
}

std::shared_ptr<VLMomentsDateItem> VLMomentsDateItem::insertMomentDateItemFromDictionary(
    const pf::Dictionary& dictionary, const std::string&, const Context& context, Lookup& lookup) {
    if (!context) return nullptr;
    std::optional<std::string> uid = momentsItemText(dictionary, kVLMomentsDateItemUid);
    if (!uid) return nullptr;
    auto& held = lookup[*uid];
    if (held.size() > 1) return nullptr;
    if (held.size() == 1) {
        auto item = held.front();
        // What the main context changed since this context last read it (the
        // selection, a download) is built on, not overwritten or in conflict.
        context->refreshObject(item, true);
        item->refreshWithDictionary(dictionary);
        return item;
    }
    auto item = insertItem<VLMomentsDateItem>(kVLMomentsDateItemEntity, context,
                                              [&](VLMomentsDateItem& made) { made.updateWithDictionary(dictionary); });
    if (item) held.push_back(item);
    return item;
}

void VLMomentsDateItem::updateWithDictionary(const pf::Dictionary& dictionary) {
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
    if (auto v = momentsItemText(d, kVLMomentsDateItemUid)) setUidString(v);
    if (auto v = momentsItemText(d, kVLMomentsDateItemDate)) setDateString(v);
    if (momentsItemHasNumber(d, kVLMomentsDateItemDuration)) setDuration(d[kVLMomentsDateItemDuration].doubleValue());
    if (auto v = momentsItemText(d, kVLMomentsDateItemName)) setName(v);
    if (auto v = momentsItemText(d, kVLMomentsDateItemOrientation)) setOrientation(v);
    if (auto v = momentsItemText(d, kVLMomentsDateItemTitle)) setTitle(v);
    if (auto v = momentsItemText(d, kVLMomentsDateItemType)) setType(v);
    if (momentsItemHasNumber(d, kVLMomentsDateItemTypeId))
        setTypeId(static_cast<long>(d[kVLMomentsDateItemTypeId].integerValue()));
    if (auto v = momentsItemText(d, kVLMomentsDateItemUrl)) setUrl(VLMomentsStoredURL(*v));
    if (auto v = momentsItemText(d, kVLMomentsDateItemThumbUrl)) setThumbUrl(VLMomentsStoredURL(*v));
    std::optional<std::string> kind = type();
    if (kind == "PHOTO") setItemContentType(VLContentPicture);
    if (kind == "VIDEO") setItemContentType(VLContentMovie);
}

pf::Dictionary VLMomentsDateItem::convertToDictionary() {
    pf::Dictionary d;
    if (auto v = uidString()) d.set(kVLMomentsDateItemUid, *v);
    if (auto v = dateString()) d.set(kVLMomentsDateItemDate, *v);
    if (auto v = duration()) d.set(kVLMomentsDateItemDuration, *v);
    if (auto v = name()) d.set(kVLMomentsDateItemName, *v);
    if (auto v = orientation()) d.set(kVLMomentsDateItemOrientation, *v);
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
    setStringAttribute(kVLMomentsDateItemUidString, v);
}
std::optional<std::string> VLMomentsDateItem::dateString() const {
    return stringAttribute(kVLMomentsDateItemDateString);
}
void VLMomentsDateItem::setDateString(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemDateString, v);
}
std::optional<double> VLMomentsDateItem::duration() const {
    const pf::Value v = valueForKey(kVLMomentsDateItemDurationAttribute);
    if (!v.isNumber()) return std::nullopt;
    return v.doubleValue();
}
void VLMomentsDateItem::setDuration(std::optional<double> v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLMomentsDateItemDurationAttribute);
}
std::optional<std::string> VLMomentsDateItem::name() const {
    return stringAttribute(kVLMomentsDateItemNameAttribute);
}
void VLMomentsDateItem::setName(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemNameAttribute, v);
}
std::optional<std::string> VLMomentsDateItem::orientation() const {
    return stringAttribute(kVLMomentsDateItemOrientationAttribute);
}
void VLMomentsDateItem::setOrientation(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemOrientationAttribute, v);
}
std::optional<std::string> VLMomentsDateItem::type() const {
    return stringAttribute(kVLMomentsDateItemTypeAttribute);
}
void VLMomentsDateItem::setType(std::optional<std::string> v) {
    setStringAttribute(kVLMomentsDateItemTypeAttribute, v);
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
    return std::dynamic_pointer_cast<VLMomentsDateSummary>(relatedObject(kVLMomentsDateItemDateParent));
}
