#pragma once

// One entry of a device folder listing (or, in the share extension, of the
// local files to upload): folders, files, the "Up" entry that leads to the
// parent folder, and anything else the listing holds. Made per listing; not
// changed afterwards but for the selection state the screens set.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

/// Kinds of entries (`type`).
enum VLEItemType : unsigned long {
    kVLEItemTypeFolder = 1,
    kVLEItemTypeFile = 2,
    kVLEItemTypeParent = 3,
    kVLEItemTypeOther = 4,
};

class VLEBaseItem : public pf::Object {
public:
    VLEBaseItem() = default;
    /// Reads "id", "url", "name", "creationTime", "approxCreationTime" and
    /// "thumbURL" (null counts as missing); the title is the name, else the
    /// last component of the decoded url. The kind is "other".
    static std::shared_ptr<VLEBaseItem> create(const pf::Dictionary& dictionary);
    /// The "Up" entry for a bare path: the localized title, the path as its url.
    static std::shared_ptr<VLEBaseItem> parentItemWithPath(const std::string& path);

    std::optional<std::string> itemID;
    std::string title;
    unsigned long type = kVLEItemTypeOther;
    /// The entry's path or URL on the device as the listing gives it (a local file's path).
    std::optional<std::string> url;
    /// 0 when the listing has none.
    double creationTime = 0;
    std::optional<std::string> aproxCreationTime;
    std::optional<std::string> thumbURL;
    /// Set by the screens (the share extension toggles 0 and 1).
    unsigned long itemSelectionStateInformation = 0;

    /// The list cells' type label: the localized "OTHER".
    virtual std::string typeString() const;
    /// An empty dictionary.
    virtual pf::Dictionary toDictionary() const { return {}; }

    std::string className() const override { return "VLEBaseItem"; }

protected:
    void readListingEntry(const pf::Dictionary& dictionary);
};

/// A listing's text: strings as they are, numbers as their text; none for null, missing or anything else.
std::optional<std::string> VLEListingText(const pf::Dictionary& dictionary, const char* key);
