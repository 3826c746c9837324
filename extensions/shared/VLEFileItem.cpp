/*
 * Fills a file item from one listing dictionary: the base reading runs first, then the file's own
 * keys are read.
 */
#include "extensions/shared/VLEFileItem.h"

#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"

std::shared_ptr<VLEFileItem> VLEFileItem::create(const pf::Dictionary& dictionary) {
    auto file = std::make_shared<VLEFileItem>();
    file->readListingEntry(dictionary);
    // Set after the base reading, so the kind is a file whatever that reading left here.
    file->type = kVLEItemTypeFile;
    file->fileType = VLEListingText(dictionary, "type");
    const pf::Value& size = dictionary["size"];
    file->size = size.hasValue() ? size.integerValue() : 0;
    file->approxFileSize = VLEListingText(dictionary, "approxFileSize");
    file->dirID = VLEListingText(dictionary, "dirId");
    file->extension = VLEListingText(dictionary, "extension");
    if (dictionary["views"].hasValue()) file->views = dictionary["views"];
    file->thumbImage = dictionary["thumbImage"].objectAs<pf::Image>();
    return file;
}

std::string VLEFileItem::typeString() const {
    // Taken from the title, not from the `extension` member, which this local hides.
    const std::string extension = pf::pathExtension(title);
    return extension.empty() ? std::string() : "." + pf::uppercaseString(extension);
}
