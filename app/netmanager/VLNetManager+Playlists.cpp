// Editing the device's music and photo playlists. The request objects post
// the outcome themselves; the manager checks the service, starts the request
// and forgets it when it reports.

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr long kPlaylistsListingCode = 14, kPlaylistsPhotoCode = 3;

/// The editing outcome a caller waits for, posted also when nothing could be sent.
void postEditingFailure(const char* name) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        name, nullptr, pf::Dictionary{{kVLFetchContentErrorKey, pf::Value(defaultFilesAPIError())}});
}

void postBatchFailure(const VLBatchOperationPtr& batch) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFileOperationsFailedNotification, nullptr,
                                                                  vlfileops::batchInfo(batch));
}

}  // namespace

bool VLNetManager::refuseEditing(Family family, const std::function<void()>& outcome) {
    if (serviceUp()) return false;
    // The listing failure of the family, then the outcome its caller waits for.
    if (family == Family::getPlaylists) {
        listingFailedAtOnce(family, kPlaylistsListingCode, ErrorRule::missingOnly, pf::Dictionary{});
    } else {
        listingFailedAtOnce(family, kPlaylistsPhotoCode, ErrorRule::engineAndDeviceZero, pf::Dictionary{});
    }
    outcome();
    return true;
}

void VLNetManager::createCustomPlaylistWithName(const std::string& name, const pf::Array& songs) {
    if (refuseEditing(Family::getPlaylists, [&] { postEditingFailure(kVLMusicPlaylistCreateFinishedNotification); }))
        return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->createCustomPlaylistWithName(name, songs);
}

void VLNetManager::renameCustomPlaylist(const PlaylistItem& playlist, const std::string& newName) {
    if (refuseEditing(Family::getPlaylists, [&] { postEditingFailure(kVLMusicPlaylistRenameFinishedNotification); }))
        return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->renameCustomPlaylist(playlist, newName);
}

void VLNetManager::deleteCustomPlaylist(const PlaylistItem& playlist) {
    if (refuseEditing(Family::getPlaylists, [&] { postEditingFailure(kVLMusicPlaylistDeleteFinishedNotification); }))
        return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->deleteCustomPlaylist(playlist);
}

void VLNetManager::deleteCustomPlaylistBatch(const VLBatchOperationPtr& batch) {
    if (refuseEditing(Family::getPlaylists, [&] { postBatchFailure(batch); })) return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->deleteCustomPlaylistsForBatch(batch);
}

void VLNetManager::editCustomPlaylist(const PlaylistItem& playlist, const pf::Array& songs) {
    if (refuseEditing(Family::getPlaylists, [&] { postEditingFailure(kVLMusicPlaylistEditFinishedNotification); }))
        return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->editCustomPlaylist(playlist, songs);
}

void VLNetManager::grantShareAccessForPlaylist(bool share, const PlaylistItem& playlist) {
    if (refuseEditing(Family::getPlaylists,
                      [&] { postEditingFailure(kVLMusicPlaylistGrantAccessFinishedNotification); }))
        return;
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->grantShareAccess(share ? 1 : 0, playlist);
}

void VLNetManager::photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos) {
    if (refuseEditing(Family::getPhotos, [&] { postEditingFailure(kVLPhotoPlaylistCreateFinishedNotification); }))
        return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->photoPlaylistCreateWithName(name, photos);
}

void VLNetManager::renamePhotoPlaylist(const PlaylistItem& playlist, const std::string& newName) {
    if (refuseEditing(Family::getPhotos, [&] { postEditingFailure(kVLPhotoPlaylistRenameFinishedNotification); }))
        return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->renamePhotoPlaylist(playlist, newName);
}

void VLNetManager::deletePhotoPlaylist(const PlaylistItem& playlist) {
    if (refuseEditing(Family::getPhotos, [&] { postEditingFailure(kVLPhotoPlaylistDeleteFinishedNotification); }))
        return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->deletePhotoPlaylist(playlist);
}

void VLNetManager::deletePhotoPlaylistsBatch(const VLBatchOperationPtr& batch) {
    if (refuseEditing(Family::getPhotos, [&] { postBatchFailure(batch); })) return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->deleteCustomPlaylistsForBatch(batch);
}

void VLNetManager::editPhotoPlaylist(const PlaylistItem& playlist, const pf::Array& photos) {
    if (refuseEditing(Family::getPhotos, [&] { postEditingFailure(kVLPhotoPlaylistEditFinishedNotification); })) return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->editPhotoPlaylist(playlist, photos);
}

void VLNetManager::grantShareAccessForPhotoPlaylist(bool share, const PlaylistItem& playlist) {
    if (refuseEditing(Family::getPhotos, [&] { postEditingFailure(kVLPhotoPlaylistGrantAccessFinishedNotification); }))
        return;
    startFamily<VLGetPhotosAPI>(Family::getPhotos, pf::Value())->grantShareAccess(share ? 1 : 0, playlist);
}

void VLNetManager::editMusicPlaylistListingAPIFinished() {
    detachAndDrop(Family::getPlaylists);
}

void VLNetManager::editMusicPlaylistListingAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::getPlaylists);
}

void VLNetManager::photoPlaylistOperationFinished() {
    detachAndDrop(Family::getPhotos);
}

void VLNetManager::photoPlaylistOperationFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::getPhotos);
}
