#pragma once

// One reader per item field: the key or keys under which devices send the
// field, the kinds of value accepted, the conversion and the default. Readers
// never fail: a missing key, a null or a value of another kind gives the
// default (none, 0, false or a fixed date). They never change the dictionary.
//
// "else" below means: tried when everything before gave none; "if empty":
// tried when everything before gave none or the empty text.

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Image.h"

using VLOptionalString = std::optional<std::string>;

// Identity and naming.
/// String "id" (a numeric id gives none).
VLOptionalString idFromDictionary(const pf::Dictionary& d);
VLOptionalString uniqueIdentifierFromDictionary(const pf::Dictionary& d);
VLOptionalString fetchIdentifierFromDictionary(const pf::Dictionary& d);
long indexFromDictionary(const pf::Dictionary& d);
/// "title"; if empty the name; then "artist", "album", "genre", the year,
/// "dateTaken", "director": the first non-empty one, else the last tried.
VLOptionalString titleFromDictionary(const pf::Dictionary& d);
VLOptionalString titleOriginalFromDictionary(const pf::Dictionary& d);
/// "albumTitle"; if empty the title.
VLOptionalString newTitleFromDictionary(const pf::Dictionary& d);
/// "name", else "genre".
VLOptionalString nameFromDictionary(const pf::Dictionary& d);
/// "fileName", else the name.
VLOptionalString fileNameFromDictionary(const pf::Dictionary& d);
/// "friendlyName", else "dateTaken", else derived from the title: a playlist
/// file name without ".m3u"/".ppls", or the decoded title's last path
/// component, cut before its last "_".
VLOptionalString friendlyNameFromDictionary(const pf::Dictionary& d);
/// "extensionName", else "extension", else the last "." and what follows it
/// in the title (library assets) or the URL.
VLOptionalString extensionNameFromDictionary(const pf::Dictionary& d);
VLOptionalString containingFolderNameFromDictionary(const pf::Dictionary& d);

// URLs and thumbnails.
VLOptionalString urlFromDictionary(const pf::Dictionary& d);
VLOptionalString downloadTempURLFromDictionary(const pf::Dictionary& d);
/// None for the device's cloud folder entries; else "thumbUrl", "thumbUrl1",
/// "thumbUrl2", "thumbUrl3", the first present.
VLOptionalString thumbUrlFromDictionary(const pf::Dictionary& d);
VLOptionalString thumbUrl2FromDictionary(const pf::Dictionary& d);
VLOptionalString thumbUrl3FromDictionary(const pf::Dictionary& d);
/// A URL object under "assetURL".
pf::URLPtr assetURLFromDictionary(const pf::Dictionary& d);
/// A photo-library asset under "asset".
pf::ObjectPtr assetFromDictionary(const pf::Dictionary& d);
/// An image under "thumbImage", "thumbImage2", "thumbImage3".
pf::ImagePtr thumbImageFromDictionary(const pf::Dictionary& d);
pf::ImagePtr thumbImage2FromDictionary(const pf::Dictionary& d);
pf::ImagePtr thumbImage3FromDictionary(const pf::Dictionary& d);

// Numbers and states.
/// A number, else a text read as C reads an unsigned integer with base 0
/// ("0x10" is 16, a leading "0" octal); 0.
unsigned long long sizeFromDictionary(const pf::Dictionary& d);
double progressFromDictionary(const pf::Dictionary& d);
/// "itemViewCount", else "views"; 0.
long itemViewCountFromDictionary(const pf::Dictionary& d);
/// "contentType" when it is 1 to 67, else 0.
unsigned long itemContentTypeFromDictionary(const pf::Dictionary& d);
/// "dropboxSyncStat", else "dropboxSync"; 0.
long dropboxSyncStatFromDictionary(const pf::Dictionary& d);
/// "googleDriveSyncStat", else "googleDriveSync"; 0.
long googleDriveSyncStatFromDictionary(const pf::Dictionary& d);
/// 1 to 16, else 0.
unsigned long currentOperationTypeFromDictionary(const pf::Dictionary& d);
/// 1 to 14, else 0.
unsigned long currentExecutingFileOperationFromDictionary(const pf::Dictionary& d);
bool selectedFromDictionary(const pf::Dictionary& d);
bool downloadingFromDictionary(const pf::Dictionary& d);
bool uploadingFromDictionary(const pf::Dictionary& d);
bool isLibraryAssetFromDictionary(const pf::Dictionary& d);
bool isLocalContentFromDictionary(const pf::Dictionary& d);
bool downloadStartedOnAnotherDeviceFromDictionary(const pf::Dictionary& d);
bool downloadStartedOnWANFromDictionary(const pf::Dictionary& d);
bool moveCopyOperationNavigationFolderFromDictionary(const pf::Dictionary& d);
bool videoStreamingFromDictionary(const pf::Dictionary& d);
bool isCustomFromDictionary(const pf::Dictionary& d);
bool isSharedFromDictionary(const pf::Dictionary& d);

// Dates.
/// "fileCreationDate", else "creationTime", else 1970-01-01 00:00:00 UTC.
pf::Date fileCreationDateFromDictionary(const pf::Dictionary& d);
std::optional<pf::Date> lastModifiedDateFromDictionary(const pf::Dictionary& d);
std::optional<pf::Date> startDateForCurrentOperationFromDictionary(const pf::Dictionary& d);
std::optional<pf::Date> finishDateForCurrentOperationFromDictionary(const pf::Dictionary& d);
std::optional<pf::Date> folderDateFromDictionary(const pf::Dictionary& d);
/// The "dateTimeTaken" text as a date.
std::optional<pf::Date> homeVideoDateFromDictionary(const pf::Dictionary& d);

// Folders.
/// "dirID", else "dirId" (what photos write).
VLOptionalString dirIDFromDictionary(const pf::Dictionary& d);
/// "folderName", else the decoded URL's last path component.
VLOptionalString folderNameFromDictionary(const pf::Dictionary& d);
/// "folderAbsUrl", else "url".
VLOptionalString folderAbsUrlFromDictionary(const pf::Dictionary& d);
/// "folderRelUrl", else the decoded URL encoded as a URL parameter.
VLOptionalString folderRelUrlFromDictionary(const pf::Dictionary& d);
unsigned long long freeSpaceFromDictionary(const pf::Dictionary& d);
unsigned long long percentUsedFromDictionary(const pf::Dictionary& d);
unsigned long long totalSpaceFromDictionary(const pf::Dictionary& d);
unsigned long long usedSpaceFromDictionary(const pf::Dictionary& d);

// Media.
/// "duration", else "totalDuration", else "length"; 0.
double durationFromDictionary(const pf::Dictionary& d);
/// The text under "duration", "totalDuration" or "length", else the number
/// written with "%f".
std::string durationStringFromDictionary(const pf::Dictionary& d);
VLOptionalString videoGenreFromDictionary(const pf::Dictionary& d);
VLOptionalString genreFromDictionary(const pf::Dictionary& d);
VLOptionalString artistFromDictionary(const pf::Dictionary& d);
/// "album"; with `nameFallback`, the name when there is none.
VLOptionalString albumFromDictionary(const pf::Dictionary& d, bool nameFallback);
/// The text under "year", else a number's decimal text.
VLOptionalString yearFromDictionary(const pf::Dictionary& d);
/// The "dateTaken" text (not read as a date).
VLOptionalString dateTakenFromDictionary(const pf::Dictionary& d);
VLOptionalString equipmentFromDictionary(const pf::Dictionary& d);
VLOptionalString approxCreationTimeFromDictionary(const pf::Dictionary& d);
VLOptionalString approxFileSizeFromDictionary(const pf::Dictionary& d);
VLOptionalString orientationFromDictionary(const pf::Dictionary& d);
VLOptionalString typeFromDictionary(const pf::Dictionary& d);
/// The first number under "numberOfItems", "views", "noOfPhotos", "noOfVideos", "noOfDocs"; 0.
long numberOfItemsFromDictionary(const pf::Dictionary& d);
/// "versionNumber", else "versionNo"; 0.
long versionNumberFromDictionary(const pf::Dictionary& d);
/// "ownerID", else "ownerId".
VLOptionalString ownerIdFromDictionary(const pf::Dictionary& d);
/// "albumCount", else "noOfAlbum"; 0.
long albumCountFromDictionary(const pf::Dictionary& d);
/// "songsCount", else "count", else "noOfSongs"; 0.
long songsCountFromDictionary(const pf::Dictionary& d);
/// The array under "songs", else "song_list", else "list".
std::optional<pf::Array> songsFromDictionary(const pf::Dictionary& d);
std::optional<pf::Array> albumsFromDictionary(const pf::Dictionary& d);
