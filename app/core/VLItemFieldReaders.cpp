#include "app/core/VLItemFieldReaders.h"

#include <cerrno>
#include <cstdlib>

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLItemServices.h"
#include "app/foundation/NSString_Additions+CloudFolders.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"

namespace {

bool isEmpty(const VLOptionalString& s) {
    return !s || s->empty();
}

// The first present string of the keys.
VLOptionalString firstString(const pf::Dictionary& d, std::initializer_list<std::string_view> keys) {
    for (auto key : keys)
        if (auto s = stringValueForKey(d, key)) return s;
    return std::nullopt;
}

// The first present number of the keys.
std::optional<pf::Value> firstNumber(const pf::Dictionary& d, std::initializer_list<std::string_view> keys) {
    for (auto key : keys)
        if (auto n = numberForKey(d, key)) return n;
    return std::nullopt;
}

long integerOf(const pf::Dictionary& d, std::initializer_list<std::string_view> keys) {
    auto n = firstNumber(d, keys);
    return n ? static_cast<long>(n->integerValue()) : 0;
}

unsigned long long unsignedOf(const pf::Dictionary& d, std::string_view key) {
    auto n = numberForKey(d, key);
    return n ? n->unsignedLongLongValue() : 0;
}

bool flagOf(const pf::Dictionary& d, std::string_view key) {
    return d[key].boolValue();
}

// Unsigned text as strtoull reads it with base 0: white space, a sign, a
// "0x" or "0" prefix choosing the base, and digits up to the first misfit.
unsigned long long parseUnsigned(const std::string& text) {
    errno = 0;
    return std::strtoull(text.c_str(), nullptr, 0);
}

std::optional<pf::Array> arrayOf(const pf::Dictionary& d, std::string_view key) {
    if (const pf::Array* a = d[key].array()) return *a;
    return std::nullopt;
}

// The text up to its last "_", when it has one.
std::string cutBeforeLastUnderscore(const std::string& text) {
    auto pos = text.rfind('_');
    return pos == std::string::npos ? text : text.substr(0, pos);
}

}  // namespace

VLOptionalString idFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemId);
}
VLOptionalString uniqueIdentifierFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemUniqueIdentifier);
}
VLOptionalString fetchIdentifierFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemFetchIdentifier);
}
long indexFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemIndex});
}

VLOptionalString titleFromDictionary(const pf::Dictionary& d) {
    VLOptionalString title = stringValueForKey(d, kVLBaseItemTitle);
    if (isEmpty(title)) title = nameFromDictionary(d);
    if (isEmpty(title)) title = stringValueForKey(d, kVLMusicItemArtist);
    if (isEmpty(title)) title = stringValueForKey(d, kVLMusicItemAlbum);
    if (isEmpty(title)) title = stringValueForKey(d, kVLMusicItemGenre);
    if (isEmpty(title)) title = yearFromDictionary(d);
    if (isEmpty(title)) title = stringValueForKey(d, kVLPhotoItemDateTaken);
    if (isEmpty(title)) title = stringValueForKey(d, "director");
    return title;
}

VLOptionalString titleOriginalFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemTitle);
}

VLOptionalString newTitleFromDictionary(const pf::Dictionary& d) {
    VLOptionalString title = stringValueForKey(d, kVLBaseItemNewTitle);
    if (isEmpty(title)) title = titleFromDictionary(d);
    return title;
}

VLOptionalString nameFromDictionary(const pf::Dictionary& d) {
    return firstString(d, {kVLBaseItemSubclassName, kVLMusicItemGenre});
}

VLOptionalString fileNameFromDictionary(const pf::Dictionary& d) {
    if (auto name = stringValueForKey(d, kVLMusicItemFileName)) return name;
    return nameFromDictionary(d);
}

VLOptionalString friendlyNameFromDictionary(const pf::Dictionary& d) {
    if (auto name = firstString(d, {kVLBaseItemSubclassFriendlyName, kVLPhotoItemDateTaken})) return name;
    VLOptionalString title = titleFromDictionary(d);
    if (!title) return std::nullopt;
    if (pf::hasSuffix(*title, ".m3u")) return pf::stringByReplacingOccurrencesOfString(*title, ".m3u", "");
    if (pf::hasSuffix(*title, ".ppls")) return pf::stringByReplacingOccurrencesOfString(*title, ".ppls", "");
    return pf::lastPathComponent(cutBeforeLastUnderscore(decodedURLString(*title)));
}

VLOptionalString extensionNameFromDictionary(const pf::Dictionary& d) {
    if (auto name = firstString(d, {kVLBaseItemExtensionName, "extension"})) return name;
    VLOptionalString source;
    if (d.contains(kVLBaseItemIsLibraryAsset)) source = titleFromDictionary(d);
    if (!source) source = stringValueForKey(d, kVLBaseItemUrl);
    if (!source) return std::nullopt;
    auto dot = source->rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return source->substr(dot);
}

VLOptionalString containingFolderNameFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemContainingFolderName);
}

VLOptionalString urlFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemUrl);
}
VLOptionalString downloadTempURLFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemDownloadTempURL);
}

VLOptionalString thumbUrlFromDictionary(const pf::Dictionary& d) {
    if (auto url = stringValueForKey(d, kVLBaseItemUrl)) {
        // The cloud folders show their own icons, never a device thumbnail.
        if (isDropboxFolderURL(*url) || isGoogleDriveFolderURL(*url)) return std::nullopt;
    }
    return firstString(d, {kVLBaseItemThumbUrl, "thumbUrl1", kVLBaseItemThumbUrl2, kVLBaseItemThumbUrl3});
}
VLOptionalString thumbUrl2FromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemThumbUrl2);
}
VLOptionalString thumbUrl3FromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLBaseItemThumbUrl3);
}

pf::URLPtr assetURLFromDictionary(const pf::Dictionary& d) {
    return urlForKey(d, kVLBaseItemAssetURL);
}
pf::ObjectPtr assetFromDictionary(const pf::Dictionary& d) {
    pf::ObjectPtr object = d[kVLBaseItemAsset].object();
    return object && itemServices()->isAsset(*object) ? object : nullptr;
}

pf::ImagePtr thumbImageFromDictionary(const pf::Dictionary& d) {
    return itemForKey<pf::Image>(d, kVLBaseItemThumbImage);
}
pf::ImagePtr thumbImage2FromDictionary(const pf::Dictionary& d) {
    return itemForKey<pf::Image>(d, kVLBaseItemThumbImage2);
}
pf::ImagePtr thumbImage3FromDictionary(const pf::Dictionary& d) {
    return itemForKey<pf::Image>(d, kVLBaseItemThumbImage3);
}

unsigned long long sizeFromDictionary(const pf::Dictionary& d) {
    if (auto n = numberForKey(d, kVLBaseItemSize)) return n->unsignedLongLongValue();
    if (auto s = stringValueForKey(d, kVLBaseItemSize)) return parseUnsigned(*s);
    return 0;
}

double progressFromDictionary(const pf::Dictionary& d) {
    auto n = numberForKey(d, kVLBaseItemProgress);
    return n ? n->doubleValue() : 0;
}

long itemViewCountFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemViewCount, "views"});
}

unsigned long itemContentTypeFromDictionary(const pf::Dictionary& d) {
    return contentTypeForKey(d, kVLBaseItemContentType);
}

long dropboxSyncStatFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemDropboxSyncStat, "dropboxSync"});
}
long googleDriveSyncStatFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemGoogleDriveSyncStat, "googleDriveSync"});
}

unsigned long currentOperationTypeFromDictionary(const pf::Dictionary& d) {
    return currentOperationTypeForKey(d, kVLBaseItemCurrentOperationType);
}
unsigned long currentExecutingFileOperationFromDictionary(const pf::Dictionary& d) {
    return fileOperationForKey(d, kVLBaseItemCurrentExecutingFileOperation);
}

bool selectedFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemSelected);
}
bool downloadingFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemDownloading);
}
bool uploadingFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemUploading);
}
bool isLibraryAssetFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemIsLibraryAsset);
}
bool isLocalContentFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemIsLocalContent);
}
bool downloadStartedOnAnotherDeviceFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemDownloadStartedOnAnotherDevice);
}
bool downloadStartedOnWANFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemDownloadStartedOnWAN);
}
bool moveCopyOperationNavigationFolderFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLFolderItemMoveCopyOperationNavigationFolder);
}
bool videoStreamingFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLVideoItemStreaming);
}
bool isCustomFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemSubclassIsCustom);
}
bool isSharedFromDictionary(const pf::Dictionary& d) {
    return flagOf(d, kVLBaseItemSubclassIsShared);
}

pf::Date fileCreationDateFromDictionary(const pf::Dictionary& d) {
    if (auto date = dateForKey(d, kVLBaseItemFileCreationDate)) return *date;
    if (auto date = dateForKey(d, "creationTime")) return *date;
    return pf::Date::dateWithTimeIntervalSince1970(0);
}
std::optional<pf::Date> lastModifiedDateFromDictionary(const pf::Dictionary& d) {
    return dateForKey(d, kVLBaseItemLastModifiedDate);
}
std::optional<pf::Date> startDateForCurrentOperationFromDictionary(const pf::Dictionary& d) {
    return dateForKey(d, kVLBaseItemStartDateForCurrentOperation);
}
std::optional<pf::Date> finishDateForCurrentOperationFromDictionary(const pf::Dictionary& d) {
    return dateForKey(d, kVLBaseItemFinishDateForCurrentOperation);
}
std::optional<pf::Date> folderDateFromDictionary(const pf::Dictionary& d) {
    return dateForKey(d, kVLFolderItemFolderDate);
}
std::optional<pf::Date> homeVideoDateFromDictionary(const pf::Dictionary& d) {
    return dateTakenForKey(d, "dateTimeTaken");
}

VLOptionalString dirIDFromDictionary(const pf::Dictionary& d) {
    // Photos write their dictionaries under "dirId"; reading it too lets a
    // copy keep its directory.
    return firstString(d, {kVLFolderItemDirID, kVLPhotoItemDirId});
}

VLOptionalString folderNameFromDictionary(const pf::Dictionary& d) {
    if (auto name = stringValueForKey(d, kVLFolderItemFolderName)) return name;
    auto url = stringValueForKey(d, kVLBaseItemUrl);
    if (!url) return std::nullopt;
    return pf::lastPathComponent(decodedURLString(*url));
}

VLOptionalString folderAbsUrlFromDictionary(const pf::Dictionary& d) {
    return firstString(d, {kVLFolderItemFolderAbsUrl, kVLBaseItemUrl});
}

VLOptionalString folderRelUrlFromDictionary(const pf::Dictionary& d) {
    if (auto rel = stringValueForKey(d, kVLFolderItemFolderRelUrl)) return rel;
    auto url = stringValueForKey(d, kVLBaseItemUrl);
    if (!url) return std::nullopt;
    return encodedURLParameterString(decodedURLString(*url));
}

unsigned long long freeSpaceFromDictionary(const pf::Dictionary& d) {
    return unsignedOf(d, kVLFolderItemFreeSpace);
}
unsigned long long percentUsedFromDictionary(const pf::Dictionary& d) {
    return unsignedOf(d, kVLFolderItemPercentUsed);
}
unsigned long long totalSpaceFromDictionary(const pf::Dictionary& d) {
    return unsignedOf(d, kVLFolderItemTotalSpace);
}
unsigned long long usedSpaceFromDictionary(const pf::Dictionary& d) {
    return unsignedOf(d, kVLFolderItemUsedSpace);
}

double durationFromDictionary(const pf::Dictionary& d) {
    auto n = firstNumber(d, {kVLBaseItemSubclassDuration, "totalDuration", "length"});
    return n ? n->doubleValue() : 0;
}

std::string durationStringFromDictionary(const pf::Dictionary& d) {
    if (auto s = firstString(d, {kVLBaseItemSubclassDuration, "totalDuration", "length"})) return *s;
    return pf::format("%f", durationFromDictionary(d));
}

VLOptionalString videoGenreFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLMusicItemGenre);
}
VLOptionalString genreFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLMusicItemGenre);
}
VLOptionalString artistFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLMusicItemArtist);
}

VLOptionalString albumFromDictionary(const pf::Dictionary& d, bool nameFallback) {
    if (auto album = stringValueForKey(d, kVLMusicItemAlbum)) return album;
    return nameFallback ? nameFromDictionary(d) : std::nullopt;
}

VLOptionalString yearFromDictionary(const pf::Dictionary& d) {
    if (auto year = stringValueForKey(d, kVLMusicItemYear)) return year;
    if (auto n = numberForKey(d, kVLMusicItemYear)) return n->stringValue();
    return std::nullopt;
}

VLOptionalString dateTakenFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemDateTaken);
}
VLOptionalString equipmentFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemEquipment);
}
VLOptionalString approxCreationTimeFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemApproxCreationTime);
}
VLOptionalString approxFileSizeFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemApproxFileSize);
}
VLOptionalString orientationFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemOrientation);
}
VLOptionalString typeFromDictionary(const pf::Dictionary& d) {
    return stringValueForKey(d, kVLPhotoItemType);
}

long numberOfItemsFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemSubclassNumberOfItems, "views", "noOfPhotos", "noOfVideos", "noOfDocs"});
}
long versionNumberFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLBaseItemSubclassVersionNumber, "versionNo"});
}
VLOptionalString ownerIdFromDictionary(const pf::Dictionary& d) {
    return firstString(d, {kVLBaseItemSubclassOwnerID, "ownerId"});
}
long albumCountFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLMusicItemAlbumCount, "noOfAlbum"});
}
long songsCountFromDictionary(const pf::Dictionary& d) {
    return integerOf(d, {kVLMusicItemSongCount, "count", "noOfSongs"});
}

std::optional<pf::Array> songsFromDictionary(const pf::Dictionary& d) {
    for (auto key : {kVLMusicItemSongs, "song_list", "list"})
        if (auto songs = arrayOf(d, key)) return songs;
    return std::nullopt;
}
std::optional<pf::Array> albumsFromDictionary(const pf::Dictionary& d) {
    return arrayOf(d, kVLMusicItemAlbums);
}
