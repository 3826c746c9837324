#pragma once

// The application-wide holder of what many screens share about the
// connected device and the user's current work: its partitions with the
// selected one, the DLNA server, Samba and eco-mode states as last read, the
// selection list, the batch operations, the items being moved or copied,
// the device totals, the favourites per device, documents made available
// for viewing and the booking of finished downloads. Used on the main
// thread, except where a member says otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLFavoriteItem.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLFolderItem.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "platform/foundation/Observable.h"

/// How many entries of an item list are folders, videos, songs and photos.
struct VLItemKindCounts {
    std::size_t folders = 0;
    std::size_t videos = 0;
    std::size_t songs = 0;
    std::size_t photos = 0;
    bool operator==(const VLItemKindCounts&) const = default;
};

class VLDataManager : public pf::Observable, public std::enable_shared_from_this<VLDataManager> {
public:
    /// The one instance, made on first use.
    static std::shared_ptr<VLDataManager> sharedInstance();

    // Partitions, observable under "partitions".
    std::vector<VLFolderItemPtr> partitions() const { return partitions_; }
    void addPartitionsFromArray(const std::vector<VLFolderItemPtr>& partitions);
    void removeAllPartitions();
    /// As `removeAllPartitions`; the selected index stays.
    void flushPartitions();
    unsigned long long selectedPartitionIndex() const { return selectedPartitionIndex_; }
    /// Ignores an index out of range or equal to the current one; otherwise
    /// stores it, forgets the operation states and posts
    /// VLPartitionChangedNotification.
    void setSelectedPartitionIndex(unsigned long long index);
    /// The selected partition (the first when the index is out of range,
    /// which then becomes the index); none without partitions.
    VLFolderItemPtr partitionItem();
    /// The selected partition's relative URL; "" without partitions.
    std::string selectedPartition();
    /// The selected partition's free space (gigabytes) is below 10.
    bool isAvailableSpaceOnDiskLessThanTenGB();

    // Operation states.
    const std::optional<VLEcoModeOperationStatusItem>& miniDLNAOperationStatusItem() const { return miniDLNA_; }
    void setMiniDLNAOperationStatusItem(std::optional<VLEcoModeOperationStatusItem> item) {
        miniDLNA_ = std::move(item);
    }
    const std::optional<VLEcoModeOperationStatusItem>& sambaOperationStatusItem() const { return samba_; }
    void setSambaOperationStatusItem(std::optional<VLEcoModeOperationStatusItem> item) { samba_ = std::move(item); }
    const std::optional<VLAllEcoModeOperationStatusItem>& econoModeOperationStatusItem() const { return econoMode_; }
    void setEconoModeOperationStatusItem(std::optional<VLAllEcoModeOperationStatusItem> item) {
        econoMode_ = std::move(item);
    }
    void flushAll();

    // ---- Selection list (VLDataManager.cpp)
    /// A copy of the list.
    std::vector<VLBaseItemPtr> localPlaylists() const { return localPlaylists_; }
    /// The list's length, without the copy.
    std::size_t localPlaylistsCount() const { return localPlaylists_.size(); }
    /// The list's kinds, kept as it changes: reading them does not walk it.
    VLItemKindCounts localPlaylistsKinds() const { return localPlaylistsKinds_; }
    // Plain list changes, not announced to observers.
    void addLocalPlaylistItem(const VLBaseItemPtr& item);
    /// Removes every entry that is the item.
    void removeLocalPlaylistItem(const VLBaseItemPtr& item);
    void addLocalPlaylistsFromArray(const std::vector<VLBaseItemPtr>& items);
    void removeAllLocalPlaylists();
    /// Detaches the download-progress views of the entries' URLs, then
    /// empties the list, observable under "localPlaylists".
    void flushPlaylistLocal();

    // ---- Batch operations
    /// The live list.
    std::vector<std::shared_ptr<VLBatchOperation>>& batchOperations() { return batchOperations_; }
    void addBatchOperation(const std::shared_ptr<VLBatchOperation>& batch);
    /// Removes every listed batch whose first item has the "uniqueIdentifier"
    /// of the given batch's first item; a given batch without items removes
    /// nothing.
    void removeBatchOperation(const std::shared_ptr<VLBatchOperation>& batch);
    void removeAllBatchOperation();

    // ---- Moves and copies: item dictionaries, or objects as given
    /// The live list.
    pf::Array& itemsInProgressOfMoveOrCopy() { return itemsInProgressOfMoveOrCopy_; }
    /// An item goes in as its dictionary, anything else as it is.
    void addToMoveOrCopyListItem(const pf::Value& item);
    void addToMoveOrCopyListItemsFromArray(const pf::Array& items);
    /// Removes every entry equal to the value.
    void removeFromMoveOrCopyListItem(const pf::Value& item);
    void removeAllFromMoveOrCopyList();

    // ---- Totals (-1: not known yet)
    long long totalNumberOfDocuments() const { return totalNumberOfDocuments_; }
    void setTotalNumberOfDocuments(long long v) { totalNumberOfDocuments_ = v; }
    long long totalNumberOfMusic() const { return totalNumberOfMusic_; }
    void setTotalNumberOfMusic(long long v) { totalNumberOfMusic_ = v; }
    long long totalNumberOfPhotos() const { return totalNumberOfPhotos_; }
    void setTotalNumberOfPhotos(long long v) { totalNumberOfPhotos_ = v; }
    long long totalNumberOfRecentlyViewed() const { return totalNumberOfRecentlyViewed_; }
    void setTotalNumberOfRecentlyViewed(long long v) { totalNumberOfRecentlyViewed_ = v; }
    long long totalNumberOfVideos() const { return totalNumberOfVideos_; }
    void setTotalNumberOfVideos(long long v) { totalNumberOfVideos_ = v; }
    long long totalNumberOfMoments() const { return totalNumberOfMoments_; }
    void setTotalNumberOfMoments(long long v) { totalNumberOfMoments_ = v; }

    // ---- Documents (VLDataManager+Documents.cpp)
    /// Makes the item's document available: the log file itself, the cached
    /// copy, the local copy, else a download from the device. Answers with
    /// kVLDocumentBecameAvailableNotification or, when it cannot be had
    /// (also while no device is connected), kVLDocumentNotAvailableNotification.
    void fetchAndCacheDocument(const VLBaseItemPtr& item);
    /// The same for an item dictionary (URL under "url").
    void fetchAndCacheDocumentDictionary(const pf::Dictionary& dictionary);
    /// The end of a document download: "success", "DownloadPath", "Url".
    void documentFecthedWithresult(const pf::Dictionary& result);

    // ---- Downloads
    /// Books a finished, failed or cancelled download of the item; resumes
    /// the automatic uploads once the download queue is empty.
    void downloadFinishedForItem(const VLBaseItemPtr& item);
    void cancelItemDownload(const VLBaseItemPtr& item, bool suspend, bool shouldRefresh = true);

    // ---- Reachability of a file
    /// Whether a HEAD request to the URL ends with status 200. The answer
    /// comes on the high-priority global queue, never on the main thread.
    static void isItemAvailableAtPath(const std::string& url, std::function<void(bool)> completion);

    // ---- Further operations
    /// The folder's ancestor paths below the device's data root, deepest
    /// first, each encoded as a URL parameter.
    std::vector<std::string> folderStackForItem(const VLFolderItemPtr& folder) const;
    /// Announces a slideshow picture (with its path when given) and indexes
    /// the path for the item's URL in the image cache.
    void pictureResponseForItem(const VLBaseItemPtr& item, const std::optional<std::string>& path);

    // ---- Favourites (VLDataManager+Favorites.cpp)
    /// Pins the items not yet pinned on the connected device, on the
    /// threaded context's queue; then saves both contexts and calls the
    /// completion on the main thread.
    void createFavoritesFromItems(const std::vector<VLBaseItemPtr>& items, unsigned long contentType,
                                  std::function<void()> completion = {});
    /// Unpins items (or favourite records), on the threaded context's queue.
    void deleteFavoriteItems(const std::vector<pf::ObjectPtr>& items, std::function<void()> completion = {});
    /// The one favourite record of an item or favourite on the connected
    /// device, in the context; none for an object that has neither a URL nor
    /// an identifier to look by, for no match or several, and on a fetch error.
    /// Called on the context's queue.
    VLFavoriteItemPtr getFavoriteItem(const pf::ObjectPtr& object, const pf::ManagedObjectContextPtr& context);
    bool isItemPinned(const pf::ObjectPtr& object, const pf::ManagedObjectContextPtr& context);
    bool isItemWithURLPinned(const std::string& url, const pf::ManagedObjectContextPtr& context);
    bool isItemWithIdentiferPinned(const std::string& identifier, const pf::ManagedObjectContextPtr& context);
    /// The stored content item a favourite stands for, or none.
    VLBaseItemPtr findBaseItemByFavoriteItem(const VLFavoriteItemPtr& favorite,
                                             const pf::ManagedObjectContextPtr& context);
    /// The connected device's favourites, counted without fetching them, in
    /// the context of the calling thread.
    long long totalNumberOfFavorites();

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLDataManager"; }

    VLDataManager() = default;

private:
    std::vector<VLFolderItemPtr> partitions_;
    unsigned long long selectedPartitionIndex_ = 0;
    std::optional<VLEcoModeOperationStatusItem> miniDLNA_;
    std::optional<VLEcoModeOperationStatusItem> samba_;
    std::optional<VLAllEcoModeOperationStatusItem> econoMode_;

    std::vector<VLBaseItemPtr> localPlaylists_;
    VLItemKindCounts localPlaylistsKinds_;
    std::vector<std::shared_ptr<VLBatchOperation>> batchOperations_;
    pf::Array itemsInProgressOfMoveOrCopy_;
    long long totalNumberOfDocuments_ = -1;
    long long totalNumberOfMusic_ = -1;
    long long totalNumberOfPhotos_ = -1;
    long long totalNumberOfRecentlyViewed_ = -1;
    long long totalNumberOfVideos_ = -1;
    long long totalNumberOfMoments_ = -1;
};

/// Makes the data manager's batch and selection lists the ones the network
/// manager's file operations keep their batches in and read the selection
/// from (at launch); `false` takes them away again.
void VLInstallDataManagerBatches(bool install = true);
