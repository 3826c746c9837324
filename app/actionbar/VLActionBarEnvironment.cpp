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

std::shared_ptr<VLActionBarEnvironment> VLActionBarEnvironment::current() {
    if (auto installed = VLActionBarEnvironmentProvider::current()) return installed;
    static const auto landed = std::make_shared<VLActionBarEnvironment>();
    return landed;
}

bool VLActionBarEnvironment::isFileControlOperationSupported() const {
    return versions()->isFileControlOperationSupported();
}
bool VLActionBarEnvironment::isRenameFileOrFolderSupported() const {
    return versions()->isRenameFileOrFolderSupported();
}
bool VLActionBarEnvironment::isUploadSupported() const {
    return versions()->isUploadSupported();
}
bool VLActionBarEnvironment::isCreateFolderSupported() const {
    return versions()->isCreateFolderSupported();
}
bool VLActionBarEnvironment::isAllSortingAvailableForContentType(unsigned long contentType) const {
    return versions()->isAllSortingAvailableForContentType(contentType);
}
bool VLActionBarEnvironment::isAllOrderingSupportedForContentType(unsigned long contentType) const {
    return versions()->isAllOrderingSupportedForContentType(contentType);
}
bool VLActionBarEnvironment::isMetadataFilteringSupported() const {
    return versions()->isMetadataFilteringSupported();
}
bool VLActionBarEnvironment::isBaterryStatusSupported() const {
    return versions()->isBaterryStatusSupported();
}
bool VLActionBarEnvironment::isEconoModeStatusSupported() const {
    return versions()->isEconoModeStatusSupported();
}
bool VLActionBarEnvironment::isCustomMusicPlaylistSupported() const {
    return versions()->isCustomMusicPlaylistSupported();
}
bool VLActionBarEnvironment::isCustomPhotoPlaylistSupported() const {
    return versions()->isCustomPhotoPlaylistSupported();
}

long VLActionBarEnvironment::serviceOK() const {
    return connection()->serviceOK();
}
std::string VLActionBarEnvironment::connectedZRVModelName() const {
    return connection()->connectedZRVModelName();
}
bool VLActionBarEnvironment::isConnectedToNASDevice() const {
    return connection()->isConnectedToNASDevice();
}
bool VLActionBarEnvironment::isScanning() const {
    return connection()->isScanning();
}
long VLActionBarEnvironment::batteryStatusChargedPercentage() const {
    return connection()->batteryStatusChargedPercentage();
}
bool VLActionBarEnvironment::batteryStatusCharging() const {
    return connection()->batteryStatusCharging();
}
bool VLActionBarEnvironment::deviceSelectionMode() const {
    return connection()->deviceSelectionMode();
}
bool VLActionBarEnvironment::isAPMode() const {
    return connection()->isAPMode();
}
void VLActionBarEnvironment::getInternetAvailabilityForFunctionality(long functionality) {
    VLPelloranConnectionManager::sharedInstance()->getInternetAvailabilityForFunctionality(functionality);
}

bool VLActionBarEnvironment::isInPartitionScreen() const {
    return VLNetManager::sharedInstance()->isInPartitionScreen();
}
bool VLActionBarEnvironment::isSharingInProgress() const {
    return VLNetManager::sharedInstance()->currentURLForSharing().has_value();
}

bool VLActionBarEnvironment::hasLocalPlayback() const {
    auto delegate = VLAppDelegateProvider::current();
    return delegate && ((delegate->playlist && !delegate->playlist->empty()) || delegate->mediaItem().has_value());
}

std::vector<std::shared_ptr<VLBaseItem>> VLActionBarEnvironment::localPlaylists() const {
    return VLDataManager::sharedInstance()->localPlaylists();
}
std::size_t VLActionBarEnvironment::localPlaylistsCount() const {
    return VLDataManager::sharedInstance()->localPlaylistsCount();
}
VLItemKindCounts VLActionBarEnvironment::localPlaylistsKinds() const {
    return VLDataManager::sharedInstance()->localPlaylistsKinds();
}
std::optional<bool> VLActionBarEnvironment::ecoModeOperationStatus() const {
    const auto& item = VLDataManager::sharedInstance()->econoModeOperationStatusItem();
    return item ? std::optional<bool>(item->ecoModeOperationStatus) : std::nullopt;
}

std::shared_ptr<VLCastingServices> VLActionBarEnvironment::casting() const {
    return VLCastingServicesProvider::current();
}
