/*
 * Turns a numeric content type into its text identifier by using the code as an index into a
 * constant table. The table holds one row for each code from 0 to 67, and its length is tied to
 * the enum's last valid code. The lookup checks the range first, so callers may pass a number that
 * has not been validated.
 */
#include "app/core/VLContentTypes.h"

#include <array>
#include <string_view>

namespace {

// Indexed by code; empty for the codes that have no identifier.
constexpr std::array<std::string_view, kVLContentTypeLastValid + 1> kIdentifiers = {
    "VLContentUnknown",
    "VLContentMovie",
    "VLContentMusic",
    "VLContentPicture",
    "VLContentDocuments",
    "",
    "",
    "VLContentFolder",
    "VLContentFolderLocal",
    "VLContentFavorites",
    "VLContentMediaLibrary",
    "VLContentMediaLibraryAlbumDetails",
    "VLContentRecents",
    "VLContentSearch",
    "VLContentPlaylist",
    "VLContentDetailedPlaylist",
    "VLContentArtist",
    "VLContentDetailedArtist",
    "VLcontentAlbum",
    "VLcontentDetailedAlbum",
    "VLContentGenre",
    "VLContentDetailedGenre",
    "VLContentRaw",
    "VLContentFirmware",
    "VLContentTypeRootView",
    "VLContentMediaCategoryItem",
    "VLContentDetailedMediaCategoryItem",
    "VLContentMediaCategoryVideos",
    "VLContentMediaCategoryPictures",
    "VLContentMediaCategoryDocuments",
    "VLContentTypePhotoPlaylist",
    "VLContentTypePhotoAlbums",
    "VLContentTypePhotoDayTaken",
    "VLContentTypeVideoGenre",
    "VLContentTypeVideoYear",
    "VLContentTypeVideoAlbum",
    "",
    "VLContentTypeDocumentAlbums",
    "VLContentTypeDetailedDocumentAlbums",
    "VLContentTypeDetailedVideoYear",
    "VLContentTypeDetailedVideoGenre",
    "VLContentTypeDetailedVideoAlbum",
    "VLContentTypeDetailedPhotoPlaylist",
    "VLContentTypeDetailedPhotoAlbums",
    "VLContentTypeDetailedPhotoDayTaken",
    "VLContentTypeAggregateDocumentAlbums",
    "VLContentTypeAggregateVideoYears",
    "VLContentTypeAggregateVideoGenre",
    "VLContentTypeAggregateVideoAlbums",
    "VLContentTypeAggregateHomeVideos",
    "VLContentTypeAggregateMusicAlbums",
    "VLContentTypeAggregateMusicArtists",
    "VLContentTypeAggregateMusicPlaylists",
    "VLContentTypeAggregateMusicGenre",
    "VLContentTypeAggregatePhotoAlbums",
    "VLContentTypeAggregatePhotoPlaylists",
    "VLContentTypeAggregatePhotoDayTaken",
    "VLContentTypeMusicPlayback",
    // 58 to 67: getting-started screens.
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

}  // namespace

// Negative numbers are covered by the single upper bound, because converting them to unsigned long
// gives a value far above 67. For example, 7 yields "VLContentFolder", while 68 takes the early
// return.
std::string stringFromContentType(unsigned long contentType) {
    // This check must come before the indexing, since operator[] on std::array does no range check
    // of its own.
    if (contentType > kVLContentTypeLastValid) return std::string();
    // Builds an owned string from the table's view, so the result does not depend on the table's
    // storage.
    return std::string(kIdentifiers[contentType]);
}
