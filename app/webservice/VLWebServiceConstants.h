#pragma once

// The device web service's reply keys, parameter names and tokens, and the
// values the request classes hand on. The device and stored filters see
// these, so they never change.

// The device reply.
inline constexpr char kVLWSStat[] = "stat";
inline constexpr char kVLWSData[] = "data";
inline constexpr char kVLWSMessage[] = "message";
inline constexpr char kVLWSCode[] = "code";
inline constexpr char kVLWSOkUppercase[] = "OK";
inline constexpr char kVLWSOkLowercase[] = "ok";
inline constexpr char kVLWSItems[] = "items";
inline constexpr char kVLWSCount[] = "count";
inline constexpr char kVLWSName[] = "name";

// Listing parameters.
inline constexpr char kVLWSStart[] = "start";
inline constexpr char kVLWSOffset[] = "offset";
inline constexpr char kVLWSOrder[] = "order";
/// What older firmware calls "order".
inline constexpr char kVLWSOrderedTalmet[] = "ordered";
inline constexpr char kVLWSOrderby[] = "orderby";
inline constexpr char kVLWSStartWith[] = "startwith";
inline constexpr char kVLWSType[] = "type";
inline constexpr char kVLWSFilterType[] = "filterType";
inline constexpr char kVLWSLanguageID[] = "languageID";
inline constexpr char kVLWSFilters[] = "filters";
inline constexpr char kVLWSPost[] = "POST";

// Order modes and criteria as the device names them.
inline constexpr char kVLOrderAscending[] = "ASC";
inline constexpr char kVLOrderDescending[] = "DESC";
inline constexpr char kVLOrderByName[] = "ALPHA";
inline constexpr char kVLOrderByDate[] = "DATE";
inline constexpr char kVLOrderByViews[] = "SIZE";
inline constexpr char kVLOrderByExtension[] = "EXT";
inline constexpr char kVLOrderByTrack[] = "TRACKNO";
inline constexpr char kVLVideoItemDateTime[] = "DATETIME";

// Photo playlist refusals: the device says "Playlist", the app "PhotoPlaylist".
inline constexpr char kVLPlaylist[] = "Playlist";
inline constexpr char kVLSlideshowOperationFailedErrorMessagePrefix[] = "PhotoPlaylist";

// The category result dictionary handed to getMediaCategoryItemsAPIFinished.
inline constexpr char kVLMediaCategoryDataKey[] = "data";
inline constexpr char kVLMediaCategoryCountKey[] = "count";
inline constexpr char kVLMediaCategoryTypeKey[] = "type";

// Metadata filter types.
inline constexpr long kVLFilterTypeVideos = 1;
inline constexpr long kVLFilterTypeMusic = 2;
inline constexpr long kVLFilterTypePhotos = 3;
inline constexpr long kVLFilterTypeDocuments = 4;

/// The analytics action of a filtered listing; the family's name follows it.
inline constexpr char kVLFilteredItemsAnalyticsActionPrefix[] = "Operation Type: Reques filtered items for ";
inline constexpr char kVLFilteredItemsAnalyticsLabel[] = "MetadataFilters";

// Folder browsing, home summary and search.
inline constexpr char kVLWSFolders[] = "folders";
inline constexpr char kVLWSFolder[] = "folder";
inline constexpr char kVLWSOther[] = "other";
inline constexpr char kVLWSDirID[] = "dirId";
inline constexpr char kVLWSFolderOnly[] = "folderOnly";
inline constexpr char kVLWSUrl[] = "url";
inline constexpr char kVLWSFormat[] = "format";
inline constexpr char kVLWSJSON[] = "json";
inline constexpr char kVLWSDate[] = "date";
inline constexpr char kVLWSVideo[] = "VIDEO";
inline constexpr char kVLWSPhoto[] = "PHOTO";
inline constexpr char kVLWSMusic[] = "MUSIC";
inline constexpr char kVLWSDoc[] = "DOC";
inline constexpr char kVLWSMisc[] = "MISC";
inline constexpr char kVLWSMedia[] = "Media";
/// The device's data root, and as the newer folder listing names it.
inline constexpr char kVLWSDataRoot[] = "/static/Data";
inline constexpr char kVLWSDataRootFolder[] = "/static/Data/";
