/*
 * Declares the item, watched-video and file-operation entities into a model supplied by the
 * caller. A base item entity holds the common attributes, and each file or music kind names it as
 * parent and adds only what is its own. The record entities stand outside that hierarchy, and a
 * file operation and its item records are joined by a pair of inverse relationships. Entities
 * refer to each other by name, so the same constants have to be used on both sides of a parent or
 * relationship link.
 */
#include "app/core/VLItemModel.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLFileOperationTransformationPolicy.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLItemInProgress.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOperationConstants.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/core/VLWatchedVideoItem.h"
#include "platform/store/ManagedObjectModel.h"

namespace {

using pf::AttributeType;

// Serves integers, doubles and flags alike. Strings and dates are added without it, so this code
// sets no default for them and a new item can hold none.
void numberAttribute(pf::EntityDescription& entity, const char* name, AttributeType type) {
    // Numbers and flags start at 0 / NO, so a new item's stored content type is 0.
    entity.addAttribute(name, type).setDefaultValue(type == AttributeType::Boolean ? pf::Value(false) : pf::Value(0));
}

// Adds plain strings with neither index nor default. A string that is searched by is added on its
// own instead, so that setIndexed can be chained to it.
void stringAttributes(pf::EntityDescription& entity, std::initializer_list<const char*> names) {
    for (const char* name : names) entity.addAttribute(name, AttributeType::String);
}

// Registers the class under the entity's own name and links it to the base entity, which gives the
// kind all attributes from addBaseItem. The result is a reference into the model, and
// addMusicKinds keeps one while it adds another entity, so adding entities must not move earlier
// ones.
template <class T>
pf::EntityDescription& itemEntity(pf::ManagedObjectModel& model, const char* name) {
    auto& entity = model.addEntity(name);
    entity.setManagedObjectClass<T>(name);
    entity.setParentEntity(kVLBaseItemEntity);
    return entity;
}

// An attribute added here reaches every kind built with itemEntity. One that only some kinds need
// belongs in addFileKinds or addMusicKinds.
void addBaseItem(pf::ManagedObjectModel& model) {
    auto& e = model.addEntity(kVLBaseItemEntity);
    e.setManagedObjectClass<VLBaseItem>(kVLBaseItemEntity);
    e.addAttribute("entityID", AttributeType::String);
    numberAttribute(e, "idx", AttributeType::Integer32);
    numberAttribute(e, kVLBaseItemPartitionType, AttributeType::Integer32);
    // Indexed alone as well as in the compound index at the end of this function.
    e.addAttribute(kVLBaseItemFetchIdentifier, AttributeType::String).setIndexed(true);
    numberAttribute(e, "itemContentType", AttributeType::Integer32);
    stringAttributes(e, {kVLBaseItemExtensionName});
    e.addAttribute(kVLBaseItemTitle, AttributeType::String).setIndexed(true);
    stringAttributes(e, {"updatedTitle", "titleOriginal"});
    e.addAttribute(kVLBaseItemUrl, AttributeType::String).setIndexed(true);
    stringAttributes(e, {kVLBaseItemThumbUrl, kVLBaseItemThumbUrl2, kVLBaseItemContainingFolderName});
    numberAttribute(e, kVLBaseItemViewCount, AttributeType::Integer32);
    numberAttribute(e, kVLBaseItemProgress, AttributeType::Double);
    // 64 bits, because a 32-bit signed size would end just below 2 GB.
    numberAttribute(e, kVLBaseItemSize, AttributeType::Integer64);
    numberAttribute(e, kVLBaseItemDropboxSyncStat, AttributeType::Integer32);
    numberAttribute(e, kVLBaseItemGoogleDriveSyncStat, AttributeType::Integer32);
    for (const char* flag :
         {kVLBaseItemIsLibraryAsset, kVLBaseItemIsLocalContent, kVLBaseItemSelected, kVLBaseItemUploading,
          kVLBaseItemDownloading, kVLBaseItemDownloadStartedOnAnotherDevice, kVLBaseItemDownloadStartedOnWAN})
        numberAttribute(e, flag, AttributeType::Boolean);
    stringAttributes(e, {kVLBaseItemDownloadTempURL});
    for (const char* date : {kVLBaseItemFileCreationDate, kVLBaseItemLastModifiedDate,
                             kVLBaseItemFinishDateForCurrentOperation, kVLBaseItemStartDateForCurrentOperation})
        e.addAttribute(date, AttributeType::Date);
    // Stored pages are read by listing key and position.
    e.addCompoundIndex({kVLBaseItemFetchIdentifier, "idx"});
}

void addFileKinds(pf::ManagedObjectModel& model) {
    auto& folder = itemEntity<VLFolderItem>(model, kVLFolderItemEntity);
    stringAttributes(folder, {"dirId", kVLFolderItemFolderName, kVLFolderItemFolderAbsUrl, kVLFolderItemFolderRelUrl});
    folder.addAttribute(kVLFolderItemFolderDate, AttributeType::Date);
    // The percentage shares the loop with the three space figures, so all four are doubles, unlike
    // the Integer64 size on the base item.
    for (const char* space :
         {kVLFolderItemFreeSpace, kVLFolderItemPercentUsed, kVLFolderItemTotalSpace, kVLFolderItemUsedSpace})
        numberAttribute(folder, space, AttributeType::Double);
    numberAttribute(folder, kVLFolderItemMoveCopyOperationNavigationFolder, AttributeType::Boolean);

    auto& video = itemEntity<VLVideoItem>(model, kVLVideoItemEntity);
    numberAttribute(video, kVLBaseItemSubclassDuration, AttributeType::Double);
    numberAttribute(video, kVLVideoItemStreaming, AttributeType::Boolean);
    video.addAttribute("videoGenre", AttributeType::String);
    // The same key as on the photo entity, but a Date here and a String there. Sibling entities
    // may differ in this way, so code that handles both kinds must check which it has before
    // reading the value.
    video.addAttribute(kVLPhotoItemDateTaken, AttributeType::Date);

    auto& photo = itemEntity<VLPhotoItem>(model, kVLPhotoItemEntity);
    // Every photo attribute is text, including the approximate file size and the date taken, so
    // none of them can be compared as a number or date without parsing.
    stringAttributes(photo, {kVLBaseItemSubclassName, kVLPhotoItemEquipment, kVLPhotoItemApproxCreationTime,
                             kVLPhotoItemApproxFileSize, kVLPhotoItemDateTaken, kVLPhotoItemOrientation,
                             kVLPhotoItemDirId, kVLPhotoItemType});

    // Documents and other files add no attributes to the base item. They are separate entities so
    // that the kind can be told from the entity alone.
    itemEntity<VLDocumentItem>(model, kVLDocumentItemEntity);
    itemEntity<VLOtherItem>(model, kVLOtherItemEntity);
}

void addMusicKinds(pf::ManagedObjectModel& model) {
    auto& song = itemEntity<VLMusicSongItem>(model, kVLMusicSongItemEntity);
    stringAttributes(song, {kVLMusicItemArtist, kVLMusicItemAlbum, kVLMusicItemGenre, kVLMusicItemFileName});
    numberAttribute(song, kVLBaseItemSubclassDuration, AttributeType::Double);

    auto& album = itemEntity<VLMusicAlbumItem>(model, kVLMusicAlbumItemEntity);
    album.addAttribute(kVLMusicItemArtist, AttributeType::String);
    numberAttribute(album, kVLMusicItemSongCount, AttributeType::Integer32);
    // The year is text and has no default, so an album without one holds none and not 0.
    album.addAttribute(kVLMusicItemYear, AttributeType::String);

    // Artists and genres carry the same two counts. Both entities are created, in the order
    // written, before the loop body first runs, and the pointers stay in use afterwards.
    for (auto* counts : {&itemEntity<VLMusicArtistItem>(model, kVLMusicArtistItemEntity),
                         &itemEntity<VLMusicGenreItem>(model, kVLMusicGenreItemEntity)}) {
        numberAttribute(*counts, kVLMusicItemAlbumCount, AttributeType::Integer32);
        numberAttribute(*counts, kVLMusicItemSongCount, AttributeType::Integer32);
    }

    auto& playlist = itemEntity<VLMusicPlaylistItem>(model, kVLMusicPlaylistItemEntity);
    playlist.addAttribute(kVLBaseItemSubclassFriendlyName, AttributeType::String);
    numberAttribute(playlist, kVLMusicItemSongCount, AttributeType::Integer32);
    // Whether a list is custom is stored for playlists only. The owner, shared flag, version
    // number and friendly name are also declared on the media category below.
    numberAttribute(playlist, kVLBaseItemSubclassIsCustom, AttributeType::Boolean);
    playlist.addAttribute("ownerId", AttributeType::String);
    numberAttribute(playlist, kVLBaseItemSubclassIsShared, AttributeType::Boolean);
    numberAttribute(playlist, kVLBaseItemSubclassVersionNumber, AttributeType::Integer32);
    numberAttribute(playlist, kVLBaseItemSubclassDuration, AttributeType::Double);

    auto& category = itemEntity<VLMediaCategoryItem>(model, kVLMediaCategoryItemEntity);
    numberAttribute(category, kVLBaseItemSubclassVersionNumber, AttributeType::Integer32);
    numberAttribute(category, kVLBaseItemSubclassIsShared, AttributeType::Boolean);
    category.addAttribute("ownerId", AttributeType::String);
    category.addAttribute(kVLBaseItemSubclassFriendlyName, AttributeType::String);
}

// These entities have no parent, so they carry none of the base item's attributes and a fetch of
// base items does not return them.
void addRecords(pf::ManagedObjectModel& model) {
    auto& watched = model.addEntity(kVLWatchedVideoItemEntity);
    watched.setManagedObjectClass<VLWatchedVideoItem>(kVLWatchedVideoItemEntity);
    watched.addAttribute("videoURL", AttributeType::String).setIndexed(true);
    watched.addAttribute("deviceID", AttributeType::String);

    auto& operation = model.addEntity(kVLFileOperationEntity);
    operation.setManagedObjectClass<VLFileOperation>(kVLFileOperationEntity);
    operation.addAttribute(kVLOperationDeviceUID, AttributeType::String);
    // Added directly and not through numberAttribute, so no default is set: an operation whose
    // type was not assigned does not get 0 from this model.
    operation.addAttribute(kVLOperationType, AttributeType::Integer64);
    // Older stores kept the device's identifier as text.
    operation.addAttribute(kVLOperationProgressID, AttributeType::Integer64)
        .setMigrationTransform(&VLFileOperationTransformationPolicy::migrateProgressID);
    operation.addAttribute(kVLOperationSourceFolderURL, AttributeType::String);
    operation.addAttribute(kVLOperationDestinationFolderURL, AttributeType::String);
    // A batch's item records go with it.
    operation.addToManyRelationship(kVLOperationItemsInProgress, kVLItemInProgressEntity)
        .setInverse(kVLOperationItemFileOperation)
        .setDeleteRule(pf::DeleteRule::Cascade);

    auto& item = model.addEntity(kVLItemInProgressEntity);
    item.setManagedObjectClass<VLItemInProgress>(kVLItemInProgressEntity);
    // Indexed so that one item's record can be found by identifier without reading the whole
    // batch.
    item.addAttribute(kVLOperationUniqueItemIdentifier, AttributeType::String).setIndexed(true);
    // Transformable because the value may be archive data or an item object, which no plain
    // attribute type covers.
    item.addAttribute(kVLOperationRepresentedItem, AttributeType::Transformable);
    // Deleting an item record only clears its link, while deleting the operation cascades. In a
    // batch of three, removing one record leaves the operation with two, and removing the
    // operation removes all the records left.
    item.addToOneRelationship(kVLOperationItemFileOperation, kVLFileOperationEntity)
        .setInverse(kVLOperationItemsInProgress)
        .setDeleteRule(pf::DeleteRule::Nullify);
}

}  // namespace

// Puts the base entity in place before the kinds that name it as parent. Call it once per model,
// since nothing here checks whether an entity has been added already.
void VLAddItemModelEntities(pf::ManagedObjectModel& model) {
    addBaseItem(model);
    addFileKinds(model);
    addMusicKinds(model);
    addRecords(model);
}
