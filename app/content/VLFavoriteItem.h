#pragma once

// A pinned item: one stored record per item and device. The item itself is
// kept as its dictionary form in the project's keyed-archive format, so the
// pin outlives the stored pages it was made from.

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"

namespace pf {
class ManagedObjectModel;
}

inline constexpr char kVLFavoriteItemEntity[] = "VLFavoriteItem";

class VLFavoriteItem : public pf::ManagedObject {
public:
    std::optional<pf::Date> creationDate() const;
    void setCreationDate(const std::optional<pf::Date>& v);
    std::optional<std::string> deviceUID() const { return string("deviceUID"); }
    void setDeviceUID(const std::optional<std::string>& v) { setString("deviceUID", v); }
    std::optional<std::string> baseItemID() const { return string("baseItemID"); }
    void setBaseItemID(const std::optional<std::string>& v) { setString("baseItemID", v); }
    std::optional<std::string> url() const { return string("url"); }
    void setUrl(const std::optional<std::string>& v) { setString("url", v); }
    std::optional<std::string> titleForCell() const { return string("titleForCell"); }
    void setTitleForCell(const std::optional<std::string>& v) { setString("titleForCell", v); }
    std::optional<std::string> contentTypeName() const { return string("contentTypeName"); }
    void setContentTypeName(const std::optional<std::string>& v) { setString("contentTypeName", v); }
    std::optional<std::string> uniqueIdentifier() const { return string("uniqueIdentifier"); }
    void setUniqueIdentifier(const std::optional<std::string>& v) { setString("uniqueIdentifier", v); }
    std::optional<std::string> itemClass() const { return string("itemClass"); }
    void setItemClass(const std::optional<std::string>& v) { setString("itemClass", v); }
    /// None when never set.
    std::optional<long long> pinItemContentType() const { return number("pinItemContentType"); }
    void setPinItemContentType(std::optional<long long> v) { setNumber("pinItemContentType", v); }
    std::optional<long long> rootContentType() const { return number("rootContentType"); }
    void setRootContentType(std::optional<long long> v) { setNumber("rootContentType", v); }
    /// The archived item dictionary as stored.
    std::optional<pf::Data> item() const;
    void setItem(const std::optional<pf::Data>& v);

    /// Archives the dictionary into `item`; false (and nothing stored) when
    /// it cannot be archived.
    bool setItemDictionary(const pf::Dictionary& dictionary);
    /// The item's dictionary; none when nothing is stored or the stored
    /// archive is not a dictionary archive (damaged records read as none).
    std::optional<pf::Dictionary> itemDictionary() const;

    std::string className() const override { return "VLFavoriteItem"; }

private:
    std::optional<std::string> string(const char* key) const;
    void setString(const char* key, const std::optional<std::string>& value);
    std::optional<long long> number(const char* key) const;
    void setNumber(const char* key, std::optional<long long> value);
};

using VLFavoriteItemPtr = std::shared_ptr<VLFavoriteItem>;

/// Declares the entity into a model that is not finished yet.
void VLAddFavoriteModelEntities(pf::ManagedObjectModel& model);
