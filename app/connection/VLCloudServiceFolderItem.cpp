/*
 * Turns a folder entry from the device into a record whose class depends on the cloud type. The
 * factories create the object and then fill it through the shared readDictionary(), so the
 * subclasses differ just in the text of description().
 */
#include "app/connection/VLCloudServiceFolderItem.h"

#include "platform/foundation/Format.h"

namespace {

// A value of another type, such as a number, gives none and is not converted.
std::optional<std::string> folderTextOf(const pf::Value& v) {
    return v.isString() ? std::optional<std::string>(v.stringValue()) : std::nullopt;
}

}  // namespace

std::shared_ptr<VLCloudServiceFolderItem> VLCloudServiceFolderItem::initWithDictionary(const pf::Dictionary& d) {
    auto item = std::make_shared<VLCloudServiceFolderItem>();
    item->readDictionary(d);
    return item;
}

// An unknown type still yields a usable record, never null.
std::shared_ptr<VLCloudServiceFolderItem> VLCloudServiceFolderItem::folderForCloudType(long cloudType,
                                                                                       const pf::Dictionary& d) {
    std::shared_ptr<VLCloudServiceFolderItem> item;
    if (cloudType == 0 || cloudType == 2) {
        item = std::make_shared<VLDropboxFolderItem>();
    } else if (cloudType == 1) {
        item = std::make_shared<VLGoogleDriveFolderItem>();
    } else {
        item = std::make_shared<VLCloudServiceFolderItem>();
    }
    item->readDictionary(d);
    return item;
}

// Overwrites the fields, so reading again also drops the picker's choice.
void VLCloudServiceFolderItem::readDictionary(const pf::Dictionary& d) {
    cloudFolderName = folderTextOf(d["name"]);
    cloudFolderURLValue = folderTextOf(d["url"]);
    hasSubfolders = d["hasSubfolders"].boolValue();
    sync = d["sync"].boolValue();
    selected = false;
}

// The service name becomes part of the format string, so it must not contain '%'. The arguments
// must keep the order of the placeholders.
std::string VLCloudServiceFolderItem::describedAs(const std::string& service) const {
    return pf::format(
        service + " folder name: %@ " + service + " folder url: %@ has subfolders %d sync: %d selected: %d",
        cloudFolderName.value_or("(null)"), cloudFolderURLValue.value_or("(null)"), hasSubfolders ? 1 : 0, sync ? 1 : 0,
        selected ? 1 : 0);
}

std::string VLCloudServiceFolderItem::description() const {
    return pf::format("Cloud folder name: %@ url: %@ has subfolders %d sync: %d selected: %d",
                      cloudFolderName.value_or("(null)"), cloudFolderURLValue.value_or("(null)"), hasSubfolders ? 1 : 0,
                      sync ? 1 : 0, selected ? 1 : 0);
}
