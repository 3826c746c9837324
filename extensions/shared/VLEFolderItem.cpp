/*
 * Builds folder entries from device listings, along with the entry that leads back up from a
 * folder. The base class reads the common fields first, because the partition step may then
 * shorten the title it filled in.
 */
#include "extensions/shared/VLEFolderItem.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr char kPrimaryPartitionType[] = "PRIMARY";

}  // namespace

std::shared_ptr<VLEFolderItem> VLEFolderItem::create(const pf::Dictionary& dictionary) {
    auto folder = std::make_shared<VLEFolderItem>();
    folder->readListingEntry(dictionary);
    folder->type = kVLEItemTypeFolder;
    folder->parentDirID = VLEListingText(dictionary, "parentdirId");
    // A missing or non-text value keeps the default, primary, and leaves the title alone.
    if (const std::string* partType = dictionary["partType"].string()) {
        folder->partitionType = *partType == kPrimaryPartitionType ? kVLEPartitionTypePrimary : kVLEPartitionTypeOther;
        if (folder->partitionType == kVLEPartitionTypeOther) folder->removeHashedName();
    }
    return folder;
}

std::shared_ptr<VLEFolderItem> VLEFolderItem::parentFolderItemForFolderItem(const VLEFolderItem& folder) {
    auto parent = std::make_shared<VLEFolderItem>();
    parent->type = kVLEItemTypeParent;
    // A folder without a url is treated as having an empty path.
    parent->url = pf::stringByDeletingLastPathComponent(folder.url.value_or(""));
    parent->itemID = folder.parentDirID;
    parent->title = VLLocalizedString(kVLEFolderHierarchyParentFolderName);
    return parent;
}

// The last piece is cut with its underscore, then removed wherever it occurs: "A_1_1" gives "_1"
// and ends as "A". A title without an underscore stays as it is.
void VLEFolderItem::removeHashedName() {
    const std::size_t lastSeparator = title.rfind('_');
    if (lastSeparator == std::string::npos) return;
    const std::string hashed = title.substr(lastSeparator);
    title = pf::stringByReplacingOccurrencesOfString(title, hashed, "");
}

std::string VLEFolderItem::typeString() const {
    return VLLocalizedString(kVLEFolderTypeDescription);
}

std::string VLEFolderItem::description() const {
    return pf::format("Type = %lu\nURL = %@\nItemID = %@\nTitle=%@", type, url.value_or("(null)"),
                      itemID.value_or("(null)"), title);
}
