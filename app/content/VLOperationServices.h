#pragma once

// What the operation performer and the playlist operation handler ask of
// their neighbours: the device's feature gates, the network manager's file
// operations and playlist editing (the defaults forward to the landed
// network manager and API-versions manager), and the transfers, the in-app
// activities, the saving to the photo library and the application
// delegate's screens (the defaults do nothing). Installed through
// VLServiceProvider<VLOperationServices>; tests install recording fakes.

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLBaseItem.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

class VLWebServicePlaylistItem;

class VLOperationServices {
public:
    virtual ~VLOperationServices() = default;

    // ---- Feature gates (the API-versions manager)
    virtual bool isFileControlOperationSupported() const;
    virtual bool isRevisionOfAPI(const std::string& call, const std::string& minimum) const;

    // ---- Device file operations (the network manager)
    virtual void startFileOpeartionOfType(const VLBatchOperationPtr& batch);
    virtual void deleteAlbums(const VLBatchOperationPtr& batch);
    virtual void deleteCustomPlaylistBatch(const VLBatchOperationPtr& batch);
    virtual void deletePhotoPlaylistsBatch(const VLBatchOperationPtr& batch);
    virtual void cancelFileOperation(const VLBatchOperationPtr& batch);
    virtual void onCancelAllFileOperation();
    virtual void onCancelAllSimilarFileOperation(const VLBatchOperationPtr& batch);

    // ---- Playlist editing (the network manager); items are item dictionaries
    using Playlist = std::shared_ptr<VLWebServicePlaylistItem>;
    virtual void createCustomPlaylistWithName(const std::string& name, const pf::Array& songs);
    virtual void photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos);
    virtual void renameCustomPlaylist(const Playlist& playlist, const std::string& name);
    virtual void renamePhotoPlaylist(const Playlist& playlist, const std::string& name);
    virtual void deleteCustomPlaylist(const Playlist& playlist);
    virtual void deletePhotoPlaylist(const Playlist& playlist);
    virtual void editCustomPlaylist(const Playlist& playlist, const pf::Array& songs);
    virtual void editPhotoPlaylist(const Playlist& playlist, const pf::Array& photos);
    virtual void grantShareAccessForPlaylist(bool share, const Playlist& playlist);
    virtual void grantShareAccessForPhotoPlaylist(bool share, const Playlist& playlist);

    // ---- Transfers
    /// Writes the download record of a stored item; called on the threaded
    /// context's queue with an item of that context. With `isLastElement`
    /// the transfers save the context after the record.
    virtual void addToDatabaseItem(const VLBaseItemPtr& item, bool isLastElement) { (void)item, (void)isLastElement; }
    /// Starts the queued downloads.
    virtual void restoreDownload() {}
    virtual void cancelItem(const VLBaseItemPtr& item, bool suspend, bool refreshController) {
        (void)item, (void)suspend, (void)refreshController;
    }
    virtual void cancelUploadForItems(const std::vector<VLBaseItemPtr>& items) { (void)items; }
    /// Called on a low-priority global queue with the items' dictionaries,
    /// made on the main thread (no object of the main context crosses).
    virtual void uploadItems(const pf::Array& itemDictionaries) { (void)itemDictionaries; }
    virtual void uploadAllPHItemsFromGroup(const pf::ObjectPtr& collection) { (void)collection; }
    virtual void setIsUploading(bool uploading) { (void)uploading; }
    /// The network manager's share in progress; an empty URL clears it.
    virtual void setCurrentURLForSharing(const std::string& url, unsigned long contentType);
    /// Where an unfinished download's file lies; none when the transfers know none.
    virtual std::optional<std::string> downloadTempURL(const VLBaseItemPtr& item) {
        return item ? item->downloadTempURL() : std::nullopt;
    }
    virtual void removeFromDatabaseItem(const VLBaseItemPtr& item) { (void)item; }
    virtual void savePictures(const pf::Array& pictures) { (void)pictures; }

    // ---- Application delegate and root screens
    virtual void presentDocumentViewForItem(const VLBaseItemPtr& item) { (void)item; }
    virtual void setCurrentItemForSharing(const VLBaseItemPtr& item) { (void)item; }
    /// The root browse screen's active controller type.
    virtual long activeControllerType() const { return 0; }

    // ---- In-app activities
    virtual void addActivityNotification(long type, long status, const pf::Dictionary& info) {
        (void)type, (void)status, (void)info;
    }
    virtual void updateNotificationsUI() {}
};

using VLOperationServicesProvider = VLServiceProvider<VLOperationServices>;

/// The installed services, or the defaults.
std::shared_ptr<VLOperationServices> operationServices();
