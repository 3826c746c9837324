/*
 * Picks the operation services in force and supplies defaults that forward to two shared managers.
 * Callers go through operationServices(), and the virtual call then reaches either an override or
 * a forwarder below. The API-versions manager answers the feature gates; the network manager takes
 * the file, sharing and playlist calls. The forwarders keep no state and check no arguments, so
 * what a caller passes arrives as given.
 */
#include "app/content/VLOperationServices.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/netmanager/VLNetManager.h"

namespace {

std::shared_ptr<VLNetManager> net() {
    return VLNetManager::sharedInstance();
}

}  // namespace

// The provider is asked on every call, so a newly installed object is seen by the next caller,
// while a pointer kept from earlier still refers to the old one. The default is built on the first
// call that finds nothing installed, then shared for the rest of the run.
std::shared_ptr<VLOperationServices> operationServices() {
    if (auto installed = VLOperationServicesProvider::current()) return installed;
    static const auto defaults = std::make_shared<VLOperationServices>();
    return defaults;
}

bool VLOperationServices::isFileControlOperationSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isFileControlOperationSupported();
}

bool VLOperationServices::isRevisionOfAPI(const std::string& call, const std::string& minimum) const {
    return VLAPIVersionsManager::sharedInstance()->isRevisionOfAPI(call, minimum);
}

void VLOperationServices::startFileOpeartionOfType(const VLBatchOperationPtr& batch) {
    net()->startFileOpeartionOfType(batch);
}
// One call becomes two: the URL first, then the content type. The type is sent even with an empty
// URL, so clearing a share also overwrites the type.
void VLOperationServices::setCurrentURLForSharing(const std::string& url, unsigned long contentType) {
    net()->setCurrentURLForSharing(url);
    net()->setCurrentContentForSharing(contentType);
}
void VLOperationServices::deleteAlbums(const VLBatchOperationPtr& batch) {
    net()->deleteAlbums(batch);
}
void VLOperationServices::deleteCustomPlaylistBatch(const VLBatchOperationPtr& batch) {
    net()->deleteCustomPlaylistBatch(batch);
}
void VLOperationServices::deletePhotoPlaylistsBatch(const VLBatchOperationPtr& batch) {
    net()->deletePhotoPlaylistsBatch(batch);
}
void VLOperationServices::cancelFileOperation(const VLBatchOperationPtr& batch) {
    net()->cancelFileOperation(batch);
}
void VLOperationServices::onCancelAllFileOperation() {
    net()->onCancelAllFileOperation();
}
void VLOperationServices::onCancelAllSimilarFileOperation(const VLBatchOperationPtr& batch) {
    net()->onCancelAllSimilarFileOperation(batch);
}

void VLOperationServices::createCustomPlaylistWithName(const std::string& name, const pf::Array& songs) {
    net()->createCustomPlaylistWithName(name, songs);
}
void VLOperationServices::photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos) {
    net()->photoPlaylistCreateWithName(name, photos);
}
// Nothing here compares the playlist with the call, so the caller must choose between the custom
// and the photo variant.
void VLOperationServices::renameCustomPlaylist(const Playlist& playlist, const std::string& name) {
    net()->renameCustomPlaylist(playlist, name);
}
void VLOperationServices::renamePhotoPlaylist(const Playlist& playlist, const std::string& name) {
    net()->renamePhotoPlaylist(playlist, name);
}
void VLOperationServices::deleteCustomPlaylist(const Playlist& playlist) {
    net()->deleteCustomPlaylist(playlist);
}
void VLOperationServices::deletePhotoPlaylist(const Playlist& playlist) {
    net()->deletePhotoPlaylist(playlist);
}
void VLOperationServices::editCustomPlaylist(const Playlist& playlist, const pf::Array& songs) {
    net()->editCustomPlaylist(playlist, songs);
}
void VLOperationServices::editPhotoPlaylist(const Playlist& playlist, const pf::Array& photos) {
    net()->editPhotoPlaylist(playlist, photos);
}
void VLOperationServices::grantShareAccessForPlaylist(bool share, const Playlist& playlist) {
    net()->grantShareAccessForPlaylist(share, playlist);
}
void VLOperationServices::grantShareAccessForPhotoPlaylist(bool share, const Playlist& playlist) {
    net()->grantShareAccessForPhotoPlaylist(share, playlist);
}
