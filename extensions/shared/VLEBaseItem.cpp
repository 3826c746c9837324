/*
 * Builds listing entries from a device's dictionaries, and the parent entry from a bare path. Most
 * fields pass through `VLEListingText`, so a value of an unexpected kind becomes an absent one
 * instead of an error.
 */
#include "extensions/shared/VLEBaseItem.h"

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/PathUtilities.h"

std::optional<std::string> VLEListingText(const pf::Dictionary& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    if (const std::string* text = value.string()) return *text;
    if (value.isNumber()) return value.stringValue();
    return std::nullopt;
}

std::shared_ptr<VLEBaseItem> VLEBaseItem::create(const pf::Dictionary& dictionary) {
    auto item = std::make_shared<VLEBaseItem>();
    item->readListingEntry(dictionary);
    return item;
}

void VLEBaseItem::readListingEntry(const pf::Dictionary& dictionary) {
    itemID = VLEListingText(dictionary, "id");
    url = VLEListingText(dictionary, "url");
    // A name sent as a number is not taken, unlike an id. The fallback relies on `url` having been
    // read above: "/a/My%20Trip" gives "My Trip".
    if (const std::string* name = dictionary["name"].string()) {
        title = *name;
    } else {
        title = pf::lastPathComponent(decodedURLString(url.value_or("")));
    }
    const pf::Value& created = dictionary["creationTime"];
    creationTime = created.hasValue() ? created.doubleValue() : 0;
    aproxCreationTime = VLEListingText(dictionary, "approxCreationTime");
    thumbURL = VLEListingText(dictionary, "thumbURL");
    // Overwrites whatever kind the item had, so a caller that wants another one has to set `type`
    // after this method.
    type = kVLEItemTypeOther;
}

std::shared_ptr<VLEBaseItem> VLEBaseItem::parentItemWithPath(const std::string& path) {
    auto item = std::make_shared<VLEBaseItem>();
    item->type = kVLEItemTypeParent;
    item->title = VLLocalizedString(kVLEFolderHierarchyParentFolderName);
    item->url = path;
    return item;
}

std::string VLEBaseItem::typeString() const {
    return VLLocalizedString(kVLEBaseTypeDescription);
}
