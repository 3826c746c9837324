#pragma once

// The content type: one small code that says what an item is and what a
// listing or screen shows. Item classes return it, content handlers key their
// pages by it, and per-content-type settings keys start with its identifier.
// Codes are stored and exchanged, so they never change.

#include <string>

enum VLContentType : unsigned long {
    VLContentUnknown = 0,
    VLContentMovie = 1,
    VLContentMusic = 2,
    VLContentPicture = 3,
    VLContentDocuments = 4,
    VLContentMoments = 5,        // no identifier
    VLContentMomentDetails = 6,  // no identifier, unassigned in the item model
    VLContentFolder = 7,
    VLContentFolderLocal = 8,
    VLContentFavorites = 9,
    VLContentMediaLibrary = 10,
    VLContentMediaLibraryAlbumDetails = 11,
    VLContentRecents = 12,
    VLContentSearch = 13,
    VLContentPlaylist = 14,
    VLContentDetailedPlaylist = 15,
    VLContentArtist = 16,
    VLContentDetailedArtist = 17,
    VLcontentAlbum = 18,
    VLcontentDetailedAlbum = 19,
    VLContentGenre = 20,
    VLContentDetailedGenre = 21,
    VLContentRaw = 22,
    VLContentFirmware = 23,
    VLContentTypeRootView = 24,
    VLContentMediaCategoryItem = 25,
    VLContentDetailedMediaCategoryItem = 26,
    VLContentMediaCategoryVideos = 27,
    VLContentMediaCategoryPictures = 28,
    VLContentMediaCategoryDocuments = 29,
    VLContentTypePhotoPlaylist = 30,
    VLContentTypePhotoAlbums = 31,
    VLContentTypePhotoDayTaken = 32,
    VLContentTypeVideoGenre = 33,
    VLContentTypeVideoYear = 34,
    VLContentTypeVideoAlbum = 35,
    VLContentTypeHomeVideos = 36,  // no identifier
    VLContentTypeDocumentAlbums = 37,
    VLContentTypeDetailedDocumentAlbums = 38,
    VLContentTypeDetailedVideoYear = 39,
    VLContentTypeDetailedVideoGenre = 40,
    VLContentTypeDetailedVideoAlbum = 41,
    VLContentTypeDetailedPhotoPlaylist = 42,
    VLContentTypeDetailedPhotoAlbums = 43,
    VLContentTypeDetailedPhotoDayTaken = 44,
    VLContentTypeAggregateDocumentAlbums = 45,
    VLContentTypeAggregateVideoYears = 46,
    VLContentTypeAggregateVideoGenre = 47,
    VLContentTypeAggregateVideoAlbums = 48,
    VLContentTypeAggregateHomeVideos = 49,
    VLContentTypeAggregateMusicAlbums = 50,
    VLContentTypeAggregateMusicArtists = 51,
    VLContentTypeAggregateMusicPlaylists = 52,
    VLContentTypeAggregateMusicGenre = 53,
    VLContentTypeAggregatePhotoAlbums = 54,
    VLContentTypeAggregatePhotoPlaylists = 55,
    VLContentTypeAggregatePhotoDayTaken = 56,
    VLContentTypeMusicPlayback = 57,
    // Getting-started screens; none has an identifier.
    VLContentGettingStartedWelcome = 58,
    VLContentGettingStartedStreamingService = 59,
    VLContentGettingStartedAutoUpload = 60,
    VLContentGettingStartedProtectedContent = 61,
    VLContentGettingStartedFileBrowser = 62,
    /// Automatic upload reached from elsewhere; also marks the items the
    /// automatic-upload picker makes from photo-library assets.
    VLContentGettingStartedAutoUploadElsewhere = 63,
    VLContentGettingStartedConnectToDevice = 64,
    VLContentGettingStartedConnectToInternet = 65,
    VLContentGettingStartedPlayVideo = 66,
    VLContentGettingStartedOpenNotifications = 67,
};

/// The highest valid code; valid codes run from 0 to it.
inline constexpr unsigned long kVLContentTypeLastValid = VLContentGettingStartedOpenNotifications;

/// Whether a stored or received number is a content type (0 to 67).
constexpr bool isValidContentType(long long code) {
    return code >= 0 && static_cast<unsigned long long>(code) <= kVLContentTypeLastValid;
}

/// The code's identifier, the stem of its per-content-type settings keys; the
/// empty text for codes without one and for invalid codes.
std::string stringFromContentType(unsigned long contentType);
