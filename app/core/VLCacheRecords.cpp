/*
 * Attribute access is turned into typed calls over the string-keyed valueForKey and
 * setValueForKey, and the store model gets the entities those keys belong to. The two halves meet
 * only in the key text: the header's accessors pass the same names that VLAddCacheModelEntities
 * declares, and the compiler checks neither side against the other.
 */
#include "app/core/VLCacheRecords.h"

#include "platform/store/ManagedObjectModel.h"

std::optional<std::string> VLCacheRecord::stringValue(const char* key) const {
    // Held in a local because string() gives a pointer that may refer into it; *s is copied into
    // the result before v is destroyed. A null pointer becomes nullopt.
    pf::Value v = valueForKey(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}
void VLCacheRecord::setStringValue(const char* key, const std::optional<std::string>& value) {
    // Nullopt still writes: an empty Value goes under the key, while an empty string is stored as
    // a string, so the two stay distinct.
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}
unsigned long long VLCacheRecord::unsignedValue(const char* key) const {
    // The result is a bare number, so a caller can't be told separately that the attribute was
    // absent, as the string and date getters can.
    return valueForKey(key).unsignedLongLongValue();
}
void VLCacheRecord::setUnsignedValue(const char* key, unsigned long long value) {
    setValueForKey(pf::Value(value), key);
}
std::optional<pf::Date> VLCacheRecord::dateValue(const char* key) const {
    pf::Value v = valueForKey(key);
    if (const pf::Date* d = v.date()) return *d;
    return std::nullopt;
}
void VLCacheRecord::setDateValue(const char* key, const std::optional<pf::Date>& value) {
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}

void VLAddCacheModelEntities(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    // Bound by reference so the attributes land on the model's own entity and not on a copy.
    auto& item = model.addEntity(kVLCacheItemEntity);
    item.setManagedObjectClass<VLCacheItem>(kVLCacheItemEntity);
    item.addAttribute("deviceID", AttributeType::String);
    item.addAttribute("itemName", AttributeType::String);
    item.addAttribute("itemURL", AttributeType::String).setIndexed(true);
    item.addAttribute("itemSize", AttributeType::Integer64);
    item.addAttribute("itemType", AttributeType::Integer64);
    item.addAttribute("cacheURL", AttributeType::String);
    item.addAttribute("cacheDate", AttributeType::Date);
    item.addAttribute("itemCreationTime", AttributeType::Date);

    auto& mapping = model.addEntity(kVLCacheMappingEntity);
    mapping.setManagedObjectClass<VLCacheMapping>(kVLCacheMappingEntity);
    mapping.addAttribute("itemURL", AttributeType::String).setIndexed(true);
    mapping.addAttribute("cacheURL", AttributeType::String);
    mapping.addAttribute("itemSize", AttributeType::Integer64);
    mapping.addAttribute("itemType", AttributeType::Integer64);
    mapping.addAttribute("cacheInsertDate", AttributeType::Date);

    auto& thumbnail = model.addEntity(kVLThumbnailCacheItemEntity);
    thumbnail.setManagedObjectClass<VLThumbnailCacheItem>(kVLThumbnailCacheItemEntity);
    thumbnail.addAttribute("deviceID", AttributeType::String);
    thumbnail.addAttribute("thumbURL", AttributeType::String).setIndexed(true);
    thumbnail.addAttribute("cacheURL", AttributeType::String);
    thumbnail.addAttribute("thumbSize", AttributeType::Integer64);
    thumbnail.addAttribute("thumbType", AttributeType::Integer64);
    thumbnail.addAttribute("thumbCreationTime", AttributeType::Date);
    thumbnail.addAttribute("cacheDate", AttributeType::Date);
}
