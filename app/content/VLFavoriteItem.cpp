/*
 * Reads and writes the fields of a pinned item as values stored under attribute names. The typed
 * accessors convert between optionals and pf::Value, and the item dictionary passes through a
 * keyed archive on its way to and from the "item" attribute. VLAddFavoriteModelEntities declares
 * the same attribute names, so a renamed or added attribute has to change there and in its
 * accessor together.
 */
#include "app/content/VLFavoriteItem.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/store/ManagedObjectModel.h"

// A value of another type reads as none, just like a missing one. The string is copied out because
// the pointer leads into the local v.
std::optional<std::string> VLFavoriteItem::string(const char* key) const {
    pf::Value v = valueForKey(key);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

// None is stored as an empty Value, not as an empty string, so "" and none stay distinct for
// readers.
void VLFavoriteItem::setString(const char* key, const std::optional<std::string>& value) {
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}

std::optional<long long> VLFavoriteItem::number(const char* key) const {
    pf::Value v = valueForKey(key);
    // The type test keeps a stored 0 apart from a number that was never set.
    if (!v.isNumber()) return std::nullopt;
    return v.integerValue();
}

void VLFavoriteItem::setNumber(const char* key, std::optional<long long> value) {
    setValueForKey(value ? pf::Value(*value) : pf::Value(), key);
}

std::optional<pf::Date> VLFavoriteItem::creationDate() const {
    pf::Value v = valueForKey("creationDate");
    if (const pf::Date* d = v.date()) return *d;
    return std::nullopt;
}

void VLFavoriteItem::setCreationDate(const std::optional<pf::Date>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "creationDate");
}

std::optional<pf::Data> VLFavoriteItem::item() const {
    pf::Value v = valueForKey("item");
    if (const pf::Data* d = v.data()) return *d;
    return std::nullopt;
}

void VLFavoriteItem::setItem(const std::optional<pf::Data>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "item");
}

// Archiving comes first, so when it fails the dictionary stored earlier is still in place.
bool VLFavoriteItem::setItemDictionary(const pf::Dictionary& dictionary) {
    std::optional<pf::Data> archived = pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(dictionary));
    if (!archived) return false;
    setItem(archived);
    return true;
}

std::optional<pf::Dictionary> VLFavoriteItem::itemDictionary() const {
    std::optional<pf::Data> archived = item();
    if (!archived) return std::nullopt;
    pf::Value v = pf::KeyedUnarchiver::unarchivedValue(*archived);
    if (const pf::Dictionary* d = v.dictionary()) return *d;
    return std::nullopt;
}

void VLAddFavoriteModelEntities(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    auto& favorite = model.addEntity(kVLFavoriteItemEntity);
    // Ties the entity to the C++ class, so its records come back with the accessors above.
    favorite.setManagedObjectClass<VLFavoriteItem>(kVLFavoriteItemEntity);
    favorite.addAttribute("creationDate", AttributeType::Date);
    // Every query of the favourites is per device.
    favorite.addAttribute("deviceUID", AttributeType::String).setIndexed(true);
    favorite.addAttribute("baseItemID", AttributeType::String);
    favorite.addAttribute("url", AttributeType::String);
    favorite.addAttribute("titleForCell", AttributeType::String);
    favorite.addAttribute("contentTypeName", AttributeType::String);
    favorite.addAttribute("uniqueIdentifier", AttributeType::String);
    favorite.addAttribute("itemClass", AttributeType::String);
    // 64 bits wide, to match the long long that number() and setNumber() exchange.
    favorite.addAttribute("pinItemContentType", AttributeType::Integer64);
    favorite.addAttribute("rootContentType", AttributeType::Integer64);
    favorite.addAttribute("item", AttributeType::Binary);
}
