/*
 * Answers the action bar's questions about the app's surroundings by forwarding each one to the
 * singleton or provider that owns the answer. The class holds no state of its own: every call
 * looks its source up again and reads the value at that moment, so two calls in a row may differ
 * if the service changed in between. Most methods pass the result through untouched. Sharing,
 * local playback and eco mode are the exceptions, since they reduce an optional or a possibly null
 * object to a simpler answer.
 */
#include "app/actionbar/VLActionBarEnvironment.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLCastingServices.h"
#include "app/netmanager/VLNetManager.h"

namespace {

std::shared_ptr<VLAPIVersionsManager> versions() {
    return VLAPIVersionsManager::sharedInstance();
}

std::shared_ptr<VLPelloranConnectionManager> connection() {
    return VLPelloranConnectionManager::sharedInstance();
}

}  // namespace

// The fallback type has to stay a concrete class, so a new pure virtual in the interface also
// needs an override in VLActionBarAppEnvironment.
std::shared_ptr<VLActionBarEnvironment> VLActionBarEnvironment::current() {
    return VLActionBarEnvironmentProvider::requiredOr<VLActionBarAppEnvironment>();
}

bool VLActionBarAppEnvironment::isFileControlOperationSupported() const {
    return versions()->isFileControlOperationSupported();
}
bool VLActionBarAppEnvironment::isRenameFileOrFolderSupported() const {
    return versions()->isRenameFileOrFolderSupported();
}
bool VLActionBarAppEnvironment::isUploadSupported() const {
    return versions()->isUploadSupported();
}
bool VLActionBarAppEnvironment::isCreateFolderSupported() const {
    return versions()->isCreateFolderSupported();
}
bool VLActionBarAppEnvironment::isAllSortingAvailableForContentType(unsigned long contentType) const {
    return versions()->isAllSortingAvailableForContentType(contentType);
}
bool VLActionBarAppEnvironment::isAllOrderingSupportedForContentType(unsigned long contentType) const {
    return versions()->isAllOrderingSupportedForContentType(contentType);
}
bool VLActionBarAppEnvironment::isMetadataFilteringSupported() const {
    return versions()->isMetadataFilteringSupported();
}
bool VLActionBarAppEnvironment::isBaterryStatusSupported() const {
    return versions()->isBaterryStatusSupported();
}
bool VLActionBarAppEnvironment::isEconoModeStatusSupported() const {
    return versions()->isEconoModeStatusSupported();
}
bool VLActionBarAppEnvironment::isCustomMusicPlaylistSupported() const {
    return versions()->isCustomMusicPlaylistSupported();
}
bool VLActionBarAppEnvironment::isCustomPhotoPlaylistSupported() const {
    return versions()->isCustomPhotoPlaylistSupported();
}

long VLActionBarAppEnvironment::serviceOK() const {
    return connection()->serviceOK();
}
std::string VLActionBarAppEnvironment::connectedZRVModelName() const {
    return connection()->connectedZRVModelName();
}
bool VLActionBarAppEnvironment::isConnectedToNASDevice() const {
    return connection()->isConnectedToNASDevice();
}
bool VLActionBarAppEnvironment::isScanning() const {
    return connection()->isScanning();
}
long VLActionBarAppEnvironment::batteryStatusChargedPercentage() const {
    return connection()->batteryStatusChargedPercentage();
}
bool VLActionBarAppEnvironment::batteryStatusCharging() const {
    return connection()->batteryStatusCharging();
}
bool VLActionBarAppEnvironment::deviceSelectionMode() const {
    return connection()->deviceSelectionMode();
}
bool VLActionBarAppEnvironment::isAPMode() const {
    return connection()->isAPMode();
}
// Nothing comes back to the caller here; this only passes the request on to the connection
// manager.
void VLActionBarAppEnvironment::getInternetAvailabilityForFunctionality(long functionality) {
    VLPelloranConnectionManager::sharedInstance()->getInternetAvailabilityForFunctionality(functionality);
}

bool VLActionBarAppEnvironment::isInPartitionScreen() const {
    return VLNetManager::sharedInstance()->isInPartitionScreen();
}
// Only the presence of the URL counts, not its content.
bool VLActionBarAppEnvironment::isSharingInProgress() const {
    return VLNetManager::sharedInstance()->currentURLForSharing().has_value();
}

// A missing application delegate gives false. Otherwise either source is enough: a null or empty
// playlist with a media item set gives true, and so does a playlist of one song with no media
// item.
bool VLActionBarAppEnvironment::hasLocalPlayback() const {
    auto delegate = VLAppDelegateProvider::current();
    return delegate && ((delegate->playlist && !delegate->playlist->empty()) || delegate->mediaItem().has_value());
}

// The vector belongs to the caller, so adding or removing entries leaves the selection list alone,
// but its pointers still lead to the shared items.
std::vector<std::shared_ptr<VLBaseItem>> VLActionBarAppEnvironment::localPlaylists() const {
    return VLDataManager::sharedInstance()->localPlaylists();
}
std::size_t VLActionBarAppEnvironment::localPlaylistsCount() const {
    return VLDataManager::sharedInstance()->localPlaylistsCount();
}
VLItemKindCounts VLActionBarAppEnvironment::localPlaylistsKinds() const {
    return VLDataManager::sharedInstance()->localPlaylistsKinds();
}
// Three outcomes: true or false from the status item, and none when there is no item, so callers
// can tell "off" from "not known". The explicit std::optional<bool> gives both branches of the
// conditional a common type; a plain bool beside std::nullopt would not compile.
std::optional<bool> VLActionBarAppEnvironment::ecoModeOperationStatus() const {
    const auto& item = VLDataManager::sharedInstance()->econoModeOperationStatusItem();
    return item ? std::optional<bool>(item->ecoModeOperationStatus) : std::nullopt;
}

std::shared_ptr<VLCastingServices> VLActionBarAppEnvironment::casting() const {
    return VLCastingServicesProvider::current();
}
