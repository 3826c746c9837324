#include "app/settings/VLSettingsAdministrationNeighbours.h"

#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/URL.h"
#include "platform/media/Player.h"

void VLSettingsAdministrationAppNeighbours::pauseMediaPlayer() {
    if (auto delegate = VLAppDelegateProvider::current())
        if (const auto& player = delegate->mediaPlayer()) player->pause();
}

void VLSettingsAdministrationAppNeighbours::stopMusicPlayback() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->stop();
}

void VLSettingsAdministrationAppNeighbours::deleteAllFirmwareItemsFromLocalContent() {
    VLFirmwareUpgradeManager::sharedInstance()->deleteAllFirmwareItemsFromLocalContent();
}

void VLSettingsAdministrationAppNeighbours::cancelAllAutoUploads() {
    VLNetManager::sharedInstance()->cancelAllAutoUploads();
}

void VLSettingsAdministrationAppNeighbours::removeAllAutouploadFiles() {
    VLCacheManager::sharedInstance()->removeAllAutouploadFiles();
}

void VLSettingsAdministrationAppNeighbours::clearAllCaches() {
    VLCacheManager::sharedInstance()->clearAllCaches();
}

void VLSettingsAdministrationAppNeighbours::clearAllIndexes() {
    VLCacheManager::sharedInstance()->clearAllIndexes();
}

void VLSettingsAdministrationAppNeighbours::deleteDownloadedMovieFilesExceptForURL(
    const std::optional<std::string>& url) {
    auto proxy = std::dynamic_pointer_cast<ProxyManager>(VLNetManager::sharedInstance()->getProxyManagerOrCreate(true));
    if (!proxy) return;
    proxy->initPlayerAndThread();
    proxy->deleteDownloadedFilesExceptForURL(url ? pf::URL::URLWithString(*url) : nullptr);
}

void VLSettingsAdministrationAppNeighbours::autoUploadAllAssetsFromCameraRoll() {
    VLNetManager::sharedInstance()->autoUploadAllAssetsFromCameraRoll();
}

void VLSettingsAdministrationAppNeighbours::startSignificantChangeUpdates() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->startSignificantChangeUpdates();
}

void VLSettingsAdministrationAppNeighbours::stopSignificantLocationChangeUpdates() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->stopSignificantLocationChangeUpdates();
}

std::shared_ptr<VLSettingsAdministrationNeighbours> VLSettingsAdministration() {
    return VLSettingsAdministrationNeighboursProvider::requiredOr<VLSettingsAdministrationAppNeighbours>();
}
