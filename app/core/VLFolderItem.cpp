/*
 * Implements the folder record: factories that insert it into a store context, conversion to and
 * from dictionaries, and checks on whether the folder belongs to a cloud service and is being
 * synced. The fields are kept as named attributes of the stored object, so the accessors at the
 * end are thin wrappers. The absolute URL is the central field: it serves as the item's URL, and
 * the cloud checks are derived from it. Sync state is not stored here but asked of the item
 * services at the time of the call.
 */
#include "app/core/VLFolderItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLItemServices.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/NSString_Additions+CloudFolders.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/PathUtilities.h"

namespace {

// Cloud types of the sync manager.
constexpr long kDropboxCloudType = 0;
// These numbers are passed to duringSyncForCloudType and handed out in the cloud lists, so they
// must agree with the sync manager's numbering.
constexpr long kGoogleDriveCloudType = 1;

}  // namespace

std::shared_ptr<VLFolderItem> VLFolderItem::folderItem(const Context& context) {
    return insertItem<VLFolderItem>(kVLFolderItemEntity, context);
}
std::shared_ptr<VLFolderItem> VLFolderItem::folderItem() {
    return folderItem(vlitem::mainContext());
}

std::shared_ptr<VLFolderItem> VLFolderItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                               const Context& context) {
    return insertItem<VLFolderItem>(kVLFolderItemEntity, context,
                                    [&](VLFolderItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLFolderItem> VLFolderItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

// Sets the name and absolute URL only; unlike setupWithPath, it does not derive a relative URL.
std::shared_ptr<VLFolderItem> VLFolderItem::folderWithName(const std::optional<std::string>& name,
                                                           const std::optional<std::string>& absoluteUrl,
                                                           const Context& context) {
    return insertItem<VLFolderItem>(kVLFolderItemEntity, context, [&](VLFolderItem& item) {
        item.setFolderName(name);
        item.setFolderAbsUrl(absoluteUrl);
    });
}
std::shared_ptr<VLFolderItem> VLFolderItem::folderWithName(const std::optional<std::string>& name,
                                                           const std::optional<std::string>& absoluteUrl) {
    return folderWithName(name, absoluteUrl, vlitem::mainContext());
}

std::shared_ptr<VLFolderItem> VLFolderItem::folderWithPath(const pf::Value& path, const Context& context) {
    return insertItem<VLFolderItem>(kVLFolderItemEntity, context,
                                    [&](VLFolderItem& item) { item.setupWithPath(path); });
}
std::shared_ptr<VLFolderItem> VLFolderItem::folderWithPath(const pf::Value& path) {
    return folderWithPath(path, vlitem::mainContext());
}

// Makes the "..." row for navigation in move and copy screens. It is marked by its flag and gets
// no name or URL here, so code walking a folder list should test the flag before treating the row
// as a real folder.
std::shared_ptr<VLFolderItem> VLFolderItem::parentNavigationFolderItem(const Context& context) {
    return insertItem<VLFolderItem>(kVLFolderItemEntity, context, [&](VLFolderItem& item) {
        item.setMoveCopyOperationNavigationFolder(true);
        item.setTitle("...");
        // Lower than any index counted from zero.
        item.setIdx(-1);
    });
}
std::shared_ptr<VLFolderItem> VLFolderItem::parentNavigationFolderItem() {
    return parentNavigationFolderItem(vlitem::mainContext());
}

// The base defaults go first, so that the folder content type set last is the one that remains.
void VLFolderItem::defaultSetup() {
    VLBaseItem::defaultSetup();
    setFreeSpace(0);
    setTotalSpace(0);
    setUsedSpace(0);
    setPercentUsed(0);
    setMoveCopyOperationNavigationFolder(false);
    setItemContentType(VLContentFolder);
}

// Derives all three path fields from one encoded path. For "/a/My%20Docs" the decoded form is
// "/a/My Docs", the name becomes "My Docs", the relative URL is the decoded path encoded again,
// and the absolute URL keeps the text exactly as given.
void VLFolderItem::setupWithPath(const pf::Value& path) {
    const std::string* text = path.string();
    // A value that is not text clears all three fields, so nothing from an earlier path is left
    // behind.
    if (!text) {
        setFolderName(std::nullopt);
        setFolderRelUrl(std::nullopt);
        setFolderAbsUrl(std::nullopt);
        return;
    }
    std::string decoded = decodedURLString(*text);
    setFolderName(pf::lastPathComponent(decoded));
    setFolderRelUrl(encodedURLParameterString(decoded));
    setFolderAbsUrl(*text);
}

// Lets the base read its fields, then fills in the folder's own. Apart from the partition type,
// each folder field is assigned without a condition, so calling this on a used item replaces its
// earlier values.
void VLFolderItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    if (auto kind = stringValueForKey(d, "partType")) {
        // The match is exact and case-sensitive: "PRIMARY" gives 1 and any other text gives 2.
        // When this text is present, the numeric code is not looked at.
        setPartitionType(*kind == "PRIMARY" ? 1 : 2);
    } else if (auto code = numberForKey(d, kVLBaseItemPartitionType)) {
        // A folder's own dictionary carries the code it read from the device.
        long value = static_cast<long>(code->integerValue());
        // Codes other than 1 and 2 are ignored, leaving the partition type as it was before this
        // step.
        if (value == 1 || value == 2) setPartitionType(value);
    }
    setDirId(dirIDFromDictionary(d));
    setFolderAbsUrl(folderAbsUrlFromDictionary(d));
    setFolderDate(folderDateFromDictionary(d));
    setFolderName(folderNameFromDictionary(d));
    setFolderRelUrl(folderRelUrlFromDictionary(d));
    setFreeSpace(static_cast<double>(freeSpaceFromDictionary(d)));
    setPercentUsed(static_cast<double>(percentUsedFromDictionary(d)));
    setTotalSpace(static_cast<double>(totalSpaceFromDictionary(d)));
    setUsedSpace(static_cast<double>(usedSpaceFromDictionary(d)));
    setMoveCopyOperationNavigationFolder(moveCopyOperationNavigationFolderFromDictionary(d));
}

// Optional fields are written only when set, so a missing key means none. The space figures and
// the navigation flag have no unset state and are always written, even as 0 or false.
pf::Dictionary VLFolderItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    if (auto v = dirId()) d.set(kVLFolderItemDirID, *v);
    if (auto v = folderName()) d.set(kVLFolderItemFolderName, *v);
    if (auto v = folderAbsUrl()) d.set(kVLFolderItemFolderAbsUrl, *v);
    if (auto v = folderRelUrl()) d.set(kVLFolderItemFolderRelUrl, *v);
    if (auto v = folderDate()) d.set(kVLFolderItemFolderDate, *v);
    d.set(kVLFolderItemFreeSpace, freeSpace());
    d.set(kVLFolderItemPercentUsed, percentUsed());
    d.set(kVLFolderItemTotalSpace, totalSpace());
    d.set(kVLFolderItemUsedSpace, usedSpace());
    d.set(kVLFolderItemMoveCopyOperationNavigationFolder, moveCopyOperationNavigationFolder());
    return d;
}

unsigned long VLFolderItem::contentType() const {
    return VLContentFolder;
}
std::optional<std::string> VLFolderItem::itemUrl() const {
    return folderAbsUrl();
}
// Returns a present value and not none, and does not draw on dirId.
std::optional<std::string> VLFolderItem::itemId() const {
    return std::string();
}

// Compares the whole URL with the two root paths, so a folder inside a cloud root does not count;
// isCloudFileOrFolderItem is the broader check.
bool VLFolderItem::isCloudRootFolder() const {
    auto path = folderAbsUrl();
    return path && (*path == kVLThumbnailItemViewDropboxPath || *path == kVLThumbnailItemViewGoogleDrivePath);
}

bool VLFolderItem::isCloudFileOrFolderItem() const {
    auto path = folderAbsUrl();
    if (!path) return false;
    return isCloudFileOrFolderURL(*path);
}

// The two tests are independent, and matches are listed with Dropbox first. A Google Drive folder
// gives {1}; a folder with no URL, or one matching neither service, gives an empty list.
std::vector<long> VLFolderItem::cloudStoragesItemIsTargettedForSync() const {
    std::vector<long> clouds;
    auto path = folderAbsUrl();
    if (!path) return clouds;
    if (isDropboxFileOrFolderURL(*path)) clouds.push_back(kDropboxCloudType);
    if (isGoogleDriveFileOrFolderURL(*path)) clouds.push_back(kGoogleDriveCloudType);
    return clouds;
}

// Asks about each cloud the folder belongs to and stops at the first one that is syncing. The
// folder's URL must then also pass the general cloud check for the answer to be true. A folder
// outside both clouds yields false without any sync query.
bool VLFolderItem::isCloudFileOrFolderItemCurrentlyUndeSync() const {
    auto services = itemServices();
    for (long cloud : cloudStoragesItemIsTargettedForSync())
        if (services->duringSyncForCloudType(cloud)) return isCloudFileOrFolderItem();
    return false;
}

// Distinguishes "not syncing", returned as none, from a list that has at least one entry. The list
// holds the clouds the folder belongs to, not just the one found syncing: with {0, 1} and only 1
// active, both are returned.
std::optional<std::vector<long>> VLFolderItem::cloudStoragesItemIsUnderSync() const {
    if (!isCloudFileOrFolderItemCurrentlyUndeSync()) return std::nullopt;
    return cloudStoragesItemIsTargettedForSync();
}

// The attribute name is a literal shared with the setter below, so the two must change together;
// the dictionary key is a separate constant.
std::optional<std::string> VLFolderItem::dirId() const {
    return stringAttribute("dirId");
}
void VLFolderItem::setDirId(std::optional<std::string> v) {
    setStringAttribute("dirId", std::move(v));
}
std::optional<std::string> VLFolderItem::folderName() const {
    return stringAttribute(kVLFolderItemFolderName);
}
void VLFolderItem::setFolderName(std::optional<std::string> v) {
    setStringAttribute(kVLFolderItemFolderName, std::move(v));
}
std::optional<std::string> VLFolderItem::folderAbsUrl() const {
    return stringAttribute(kVLFolderItemFolderAbsUrl);
}
void VLFolderItem::setFolderAbsUrl(std::optional<std::string> v) {
    setStringAttribute(kVLFolderItemFolderAbsUrl, std::move(v));
}
std::optional<std::string> VLFolderItem::folderRelUrl() const {
    return stringAttribute(kVLFolderItemFolderRelUrl);
}
void VLFolderItem::setFolderRelUrl(std::optional<std::string> v) {
    setStringAttribute(kVLFolderItemFolderRelUrl, std::move(v));
}
std::optional<pf::Date> VLFolderItem::folderDate() const {
    return dateAttribute(kVLFolderItemFolderDate);
}
void VLFolderItem::setFolderDate(std::optional<pf::Date> v) {
    setDateAttribute(kVLFolderItemFolderDate, v);
}
// The space figures and the percentage are stored as doubles, which is why setupWithDictionary
// casts what its readers return.
double VLFolderItem::freeSpace() const {
    return doubleAttribute(kVLFolderItemFreeSpace);
}
void VLFolderItem::setFreeSpace(double v) {
    setDoubleAttribute(kVLFolderItemFreeSpace, v);
}
double VLFolderItem::percentUsed() const {
    return doubleAttribute(kVLFolderItemPercentUsed);
}
void VLFolderItem::setPercentUsed(double v) {
    setDoubleAttribute(kVLFolderItemPercentUsed, v);
}
double VLFolderItem::totalSpace() const {
    return doubleAttribute(kVLFolderItemTotalSpace);
}
void VLFolderItem::setTotalSpace(double v) {
    setDoubleAttribute(kVLFolderItemTotalSpace, v);
}
double VLFolderItem::usedSpace() const {
    return doubleAttribute(kVLFolderItemUsedSpace);
}
void VLFolderItem::setUsedSpace(double v) {
    setDoubleAttribute(kVLFolderItemUsedSpace, v);
}
bool VLFolderItem::moveCopyOperationNavigationFolder() const {
    return boolAttribute(kVLFolderItemMoveCopyOperationNavigationFolder);
}
void VLFolderItem::setMoveCopyOperationNavigationFolder(bool v) {
    setBoolAttribute(kVLFolderItemMoveCopyOperationNavigationFolder, v);
}
