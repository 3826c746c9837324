/*
 * Each record class is a thin typed face over attributes held by pf::ManagedObject: it has no data
 * members, so every getter and setter names an attribute key and passes through the shared
 * VLCacheRecord helpers to the object's key-value store. VLAddCacheModelEntities ties the classes
 * to their entities and declares the attributes under the same keys. A new attribute therefore
 * needs both an accessor pair here and a declaration there, with matching name and type.
 */
#pragma once

// The cache database's records: what the cache manager holds in its cache
// folders. Stored objects without behaviour of their own.

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/store/ManagedObject.h"

namespace pf {
// A forward declaration is enough, since the model is only taken by reference here; the source
// file includes the full type.
class ManagedObjectModel;
}

// Each constant serves as both the entity name and the class name given to setManagedObjectClass,
// and its text is repeated in that class's className(). A rename has to cover both places.
inline constexpr char kVLCacheItemEntity[] = "VLCacheItem";
inline constexpr char kVLCacheMappingEntity[] = "VLCacheMapping";
inline constexpr char kVLThumbnailCacheItemEntity[] = "VLThumbnailCacheItem";

/// A stored object's typed attribute access.
class VLCacheRecord : public pf::ManagedObject {
protected:
    // The key must be spelled exactly as the attribute declared for the record's entity. These
    // helpers are protected, so outside code uses the named accessors and can't pass a key of its
    // own through them.
    std::optional<std::string> stringValue(const char* key) const;
    void setStringValue(const char* key, const std::optional<std::string>& value);
    // Used for the size and type attributes, which the model declares as Integer64.
    unsigned long long unsignedValue(const char* key) const;
    void setUnsignedValue(const char* key, unsigned long long value);
    std::optional<pf::Date> dateValue(const char* key) const;
    void setDateValue(const char* key, const std::optional<pf::Date>& value);
};

/// One cached image of a device item.
class VLCacheItem : public VLCacheRecord {
public:
    std::optional<std::string> deviceID() const { return stringValue("deviceID"); }
    void setDeviceID(const std::optional<std::string>& v) { setStringValue("deviceID", v); }
    std::optional<std::string> itemName() const { return stringValue("itemName"); }
    void setItemName(const std::optional<std::string>& v) { setStringValue("itemName", v); }
    // The device-side address of the file, and the attribute the model marks as indexed; cacheURL
    // below names the cached copy.
    std::optional<std::string> itemURL() const { return stringValue("itemURL"); }
    void setItemURL(const std::optional<std::string>& v) { setStringValue("itemURL", v); }
    // For example, setItemSize(2048) stores 2048 under "itemSize", and this reads it back through
    // the same key.
    unsigned long long itemSize() const { return unsignedValue("itemSize"); }
    void setItemSize(unsigned long long v) { setUnsignedValue("itemSize", v); }
    unsigned long long itemType() const { return unsignedValue("itemType"); }
    void setItemType(unsigned long long v) { setUnsignedValue("itemType", v); }
    std::optional<std::string> cacheURL() const { return stringValue("cacheURL"); }
    void setCacheURL(const std::optional<std::string>& v) { setStringValue("cacheURL", v); }
    std::optional<pf::Date> cacheDate() const { return dateValue("cacheDate"); }
    void setCacheDate(const std::optional<pf::Date>& v) { setDateValue("cacheDate", v); }
    std::optional<pf::Date> itemCreationTime() const { return dateValue("itemCreationTime"); }
    void setItemCreationTime(const std::optional<pf::Date>& v) { setDateValue("itemCreationTime", v); }

    std::string className() const override { return "VLCacheItem"; }
};

/// One cached copy of a device file (songs), with no device condition.
class VLCacheMapping : public VLCacheRecord {
public:
    // With no deviceID on this entity, two records with equal itemURL hold nothing that tells
    // their devices apart.
    std::optional<std::string> itemURL() const { return stringValue("itemURL"); }
    void setItemURL(const std::optional<std::string>& v) { setStringValue("itemURL", v); }
    std::optional<std::string> cacheURL() const { return stringValue("cacheURL"); }
    void setCacheURL(const std::optional<std::string>& v) { setStringValue("cacheURL", v); }
    unsigned long long itemSize() const { return unsignedValue("itemSize"); }
    void setItemSize(unsigned long long v) { setUnsignedValue("itemSize", v); }
    unsigned long long itemType() const { return unsignedValue("itemType"); }
    void setItemType(unsigned long long v) { setUnsignedValue("itemType", v); }
    // The key differs from the "cacheDate" of the other two entities, so a sort or query by date
    // can't be shared between them unchanged.
    std::optional<pf::Date> cacheInsertDate() const { return dateValue("cacheInsertDate"); }
    void setCacheInsertDate(const std::optional<pf::Date>& v) { setDateValue("cacheInsertDate", v); }

    std::string className() const override { return "VLCacheMapping"; }
};

/// A cached thumbnail; accepted, never made by the application.
class VLThumbnailCacheItem : public VLCacheRecord {
public:
    std::optional<std::string> deviceID() const { return stringValue("deviceID"); }
    void setDeviceID(const std::optional<std::string>& v) { setStringValue("deviceID", v); }
    // Only deviceID, cacheURL and cacheDate keep the keys used by VLCacheItem; the address, size,
    // type and creation time carry a thumb prefix, so code written with the item keys doesn't fit
    // this entity.
    std::optional<std::string> thumbURL() const { return stringValue("thumbURL"); }
    void setThumbURL(const std::optional<std::string>& v) { setStringValue("thumbURL", v); }
    std::optional<std::string> cacheURL() const { return stringValue("cacheURL"); }
    void setCacheURL(const std::optional<std::string>& v) { setStringValue("cacheURL", v); }
    unsigned long long thumbSize() const { return unsignedValue("thumbSize"); }
    void setThumbSize(unsigned long long v) { setUnsignedValue("thumbSize", v); }
    unsigned long long thumbType() const { return unsignedValue("thumbType"); }
    void setThumbType(unsigned long long v) { setUnsignedValue("thumbType", v); }
    std::optional<pf::Date> thumbCreationTime() const { return dateValue("thumbCreationTime"); }
    void setThumbCreationTime(const std::optional<pf::Date>& v) { setDateValue("thumbCreationTime", v); }
    std::optional<pf::Date> cacheDate() const { return dateValue("cacheDate"); }
    void setCacheDate(const std::optional<pf::Date>& v) { setDateValue("cacheDate", v); }

    std::string className() const override { return "VLThumbnailCacheItem"; }
};

/// Declares the three entities into a model that is not finished yet.
void VLAddCacheModelEntities(pf::ManagedObjectModel& model);
