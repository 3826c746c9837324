/*
 * Gives the item model one shared spelling for its store entity names and for the keys of its
 * dictionaries and observed fields. Code that writes a dictionary, reads it back or observes a
 * field meets the others only through these texts. Key texts are not unique: "type", "title" and
 * "url", for example, stand under several constants, and the kind of dictionary decides what such
 * an entry means. The constants are inline arrays with static storage, so a pointer or string_view
 * to one stays valid for the whole run.
 */
#pragma once

// The keys of item dictionaries and the entity names of the item model. Items
// are read from and written to dictionaries under these keys, cells observe
// items under them, and other subsystems read item dictionaries with them, so
// the values never change.

// Entity names of the item model; the subclass entities inherit VLBaseItem's.
inline constexpr char kVLBaseItemEntity[] = "VLBaseItem";
// VLBaseItem::insertItem takes the entity name as text beside the C++ type and casts the new
// object to that type. A name that does not belong to the type still compiles, and the cast then
// gives none.
inline constexpr char kVLDocumentItemEntity[] = "VLDocumentItem";
inline constexpr char kVLFolderItemEntity[] = "VLFolderItem";
inline constexpr char kVLMediaCategoryItemEntity[] = "VLMediaCategoryItem";
inline constexpr char kVLMusicAlbumItemEntity[] = "VLMusicAlbumItem";
inline constexpr char kVLMusicArtistItemEntity[] = "VLMusicArtistItem";
inline constexpr char kVLMusicGenreItemEntity[] = "VLMusicGenreItem";
inline constexpr char kVLMusicPlaylistItemEntity[] = "VLMusicPlaylistItem";
inline constexpr char kVLMusicSongItemEntity[] = "VLMusicSongItem";
inline constexpr char kVLPhotoItemEntity[] = "VLPhotoItem";
inline constexpr char kVLVideoItemEntity[] = "VLVideoItem";
inline constexpr char kVLOtherItemEntity[] = "VLOtherItem";

// Keys of item dictionaries, shared by every kind; also the observation key paths.
inline constexpr char kVLBaseItemContentType[] = "contentType";
// A separate entry from "contentType" above; a dictionary can hold both, so the two constants are
// not interchangeable.
inline constexpr char kVLBaseItemType[] = "type";
inline constexpr char kVLBaseItemId[] = "id";
inline constexpr char kVLBaseItemIndex[] = "index";
inline constexpr char kVLBaseItemFetchIdentifier[] = "fetchIdentifier";
inline constexpr char kVLBaseItemUniqueIdentifier[] = "uniqueIdentifier";
inline constexpr char kVLBaseItemExtensionName[] = "extensionName";
inline constexpr char kVLBaseItemTitle[] = "title";
// The text is "albumTitle", which the constant's name does not suggest. Search for the text as
// well before changing how it is used.
inline constexpr char kVLBaseItemNewTitle[] = "albumTitle";
inline constexpr char kVLBaseItemUrl[] = "url";
// All lower case, unlike its neighbours. Keys match letter by letter, so "localUrl" would not find
// this entry.
inline constexpr char kVLBaseItemLocalUrl[] = "localurl";
inline constexpr char kVLBaseItemThumbUrl[] = "thumbUrl";
inline constexpr char kVLBaseItemThumbUrl2[] = "thumbUrl2";
// Names an in-memory field of VLBaseItem, while the two thumbnail URLs before it are stored
// attributes. Its value is gone once the object turns into a fault.
inline constexpr char kVLBaseItemThumbUrl3[] = "thumbUrl3";
inline constexpr char kVLBaseItemContainingFolderName[] = "containingFolderName";
inline constexpr char kVLBaseItemPartitionType[] = "partitionType";
inline constexpr char kVLBaseItemViewCount[] = "itemViewCount";
inline constexpr char kVLBaseItemProgress[] = "progress";
inline constexpr char kVLBaseItemSize[] = "size";
inline constexpr char kVLBaseItemDropboxSyncStat[] = "dropboxSyncStat";
inline constexpr char kVLBaseItemGoogleDriveSyncStat[] = "googleDriveSyncStat";
inline constexpr char kVLBaseItemIsLibraryAsset[] = "isLibraryAsset";
// The text ends in "Item" although the constant's name does not; it matches the accessor
// isLocalContentItem.
inline constexpr char kVLBaseItemIsLocalContent[] = "isLocalContentItem";
inline constexpr char kVLBaseItemSelected[] = "selected";
inline constexpr char kVLBaseItemUploading[] = "uploading";
inline constexpr char kVLBaseItemDownloading[] = "downloading";
inline constexpr char kVLBaseItemDownloadStartedOnAnotherDevice[] = "downloadStartedOnAnotherDevice";
inline constexpr char kVLBaseItemDownloadStartedOnWAN[] = "downloadStartedOnWAN";
inline constexpr char kVLBaseItemDownloadTempURL[] = "downloadTempURL";
inline constexpr char kVLBaseItemDownloadURL[] = "downloadURL";
inline constexpr char kVLBaseItemFileCreationDate[] = "fileCreationDate";
inline constexpr char kVLBaseItemLastModifiedDate[] = "lastModifiedDate";
inline constexpr char kVLBaseItemFinishDateForCurrentOperation[] = "finishDateForCurrentOperation";
inline constexpr char kVLBaseItemStartDateForCurrentOperation[] = "startDateForCurrentOperation";
// From here to thumbImage3 the keys name in-memory fields, not stored attributes.
// VLBaseItem::setMember announces a change of such a field under the key it is given, so a wrong
// key changes the field but leaves its observers untold.
inline constexpr char kVLBaseItemCurrentOperationType[] = "currentOperationType";
inline constexpr char kVLBaseItemCurrentExecutingFileOperation[] = "currentExecutingFileOperation";
// Setting the asset also sets the asset URL, so an observer of either key can be told by one call.
inline constexpr char kVLBaseItemAsset[] = "asset";
inline constexpr char kVLBaseItemAssetURL[] = "assetURL";
inline constexpr char kVLBaseItemThumbImage[] = "thumbImage";
inline constexpr char kVLBaseItemThumbImage2[] = "thumbImage2";
inline constexpr char kVLBaseItemThumbImage3[] = "thumbImage3";

// Keys of the moments timeline's date items.
inline constexpr char kVLMomentsDateItemUid[] = "UID";
inline constexpr char kVLMomentsDateItemDate[] = "date";
// This text, "name" and "orientation" also occur among the kinds' own keys and the photo keys
// further down.
inline constexpr char kVLMomentsDateItemDuration[] = "duration";
inline constexpr char kVLMomentsDateItemName[] = "name";
inline constexpr char kVLMomentsDateItemOrientation[] = "orientation";
// Same text as kVLBaseItemThumbUrl; the title, type and url keys below repeat base keys in the
// same way. A reader using the base constants therefore finds these entries in a date item too.
inline constexpr char kVLMomentsDateItemThumbUrl[] = "thumbUrl";
inline constexpr char kVLMomentsDateItemTitle[] = "title";
inline constexpr char kVLMomentsDateItemType[] = "type";
inline constexpr char kVLMomentsDateItemTypeId[] = "typeId";
inline constexpr char kVLMomentsDateItemUrl[] = "url";

// Folder keys. "dirID" is also the key every reader takes the directory identifier from.
inline constexpr char kVLFolderItemDirID[] = "dirID";
inline constexpr char kVLFolderItemFolderName[] = "folderName";
inline constexpr char kVLFolderItemFolderAbsUrl[] = "folderAbsUrl";
inline constexpr char kVLFolderItemFolderRelUrl[] = "folderRelUrl";
// Folders keep their date under a key of their own, apart from the "date" of the timeline's items.
inline constexpr char kVLFolderItemFolderDate[] = "folderDate";
inline constexpr char kVLFolderItemFreeSpace[] = "freeSpace";
inline constexpr char kVLFolderItemPercentUsed[] = "percentUsed";
inline constexpr char kVLFolderItemTotalSpace[] = "totalSpace";
inline constexpr char kVLFolderItemUsedSpace[] = "usedSpace";
inline constexpr char kVLFolderItemMoveCopyOperationNavigationFolder[] = "moveCopyOperationNavigationFolder";

// Keys of the item kinds' own fields.
inline constexpr char kVLBaseItemSubclassNumberOfItems[] = "numberOfItems";
inline constexpr char kVLBaseItemSubclassVersionNumber[] = "versionNumber";
inline constexpr char kVLBaseItemSubclassIsShared[] = "isShared";
inline constexpr char kVLBaseItemSubclassOwnerID[] = "ownerID";
inline constexpr char kVLBaseItemSubclassFriendlyName[] = "friendlyName";
inline constexpr char kVLBaseItemSubclassName[] = "name";
inline constexpr char kVLBaseItemSubclassIsCustom[] = "isCustom";
inline constexpr char kVLBaseItemSubclassDuration[] = "duration";

// Music keys.
inline constexpr char kVLMusicItemArtist[] = "artist";
inline constexpr char kVLMusicItemAlbum[] = "album";
inline constexpr char kVLMusicItemGenre[] = "genre";
// Plural "songs" here but singular "album" in the next key. The lists themselves stand under
// "songs" and "albums", so a count and its list are separate entries.
inline constexpr char kVLMusicItemSongCount[] = "songsCount";
inline constexpr char kVLMusicItemAlbumCount[] = "albumCount";
inline constexpr char kVLMusicItemSongs[] = "songs";
inline constexpr char kVLMusicItemAlbums[] = "albums";
inline constexpr char kVLMusicItemYear[] = "year";
inline constexpr char kVLMusicItemFileName[] = "fileName";

// Photo keys. A photo writes its directory identifier under "dirId".
inline constexpr char kVLPhotoItemEquipment[] = "equipment";
inline constexpr char kVLPhotoItemApproxCreationTime[] = "approxCreationTime";
inline constexpr char kVLPhotoItemApproxFileSize[] = "approxFileSize";
inline constexpr char kVLPhotoItemDateTaken[] = "dateTaken";
inline constexpr char kVLPhotoItemOrientation[] = "orientation";
// Differs from kVLFolderItemDirID only in the case of the last letter. The two are separate
// entries: a dictionary holding just "dirId" has nothing under "dirID".
inline constexpr char kVLPhotoItemDirId[] = "dirId";
// Same text as kVLBaseItemType, so both constants reach one entry. Writing through one and then
// the other keeps only the later value.
inline constexpr char kVLPhotoItemType[] = "type";

// Video keys.
inline constexpr char kVLVideoItemStreaming[] = "videoStreaming";
