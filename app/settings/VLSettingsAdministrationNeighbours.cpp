#include "app/settings/VLSettingsAdministrationNeighbours.h"

#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/URL.h"
#include "platform/media/Player.h"

void VLSettingsAdministrationNeighbours::pauseMediaPlayer() {
    if (auto delegate = VLAppDelegateProvider::current())
        if (const auto& player = delegate->mediaPlayer()) player->pause();
}

void VLSettingsAdministrationNeighbours::stopMusicPlayback() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->stop();
}

void VLSettingsAdministrationNeighbours::deleteAllFirmwareItemsFromLocalContent() {
    VLFirmwareUpgradeManager::sharedInstance()->deleteAllFirmwareItemsFromLocalContent();
}

void VLSettingsAdministrationNeighbours::cancelAllAutoUploads() {
    VLNetManager::sharedInstance()->cancelAllAutoUploads();
}

void VLSettingsAdministrationNeighbours::removeAllAutouploadFiles() {
    VLCacheManager::sharedInstance()->removeAllAutouploadFiles();
}

void VLSettingsAdministrationNeighbours::clearAllCaches() {
    VLCacheManager::sharedInstance()->clearAllCaches();
}

void VLSettingsAdministrationNeighbours::clearAllIndexes() {
    VLCacheManager::sharedInstance()->clearAllIndexes();
}

void VLSettingsAdministrationNeighbours::deleteDownloadedMovieFilesExceptForURL(const std::optional<std::string>& url) {
    auto proxy = std::dynamic_pointer_cast<ProxyManager>(VLNetManager::sharedInstance()->getProxyManagerOrCreate(true));
    if (!proxy) return;
    proxy->initPlayerAndThread();
    proxy->deleteDownloadedFilesExceptForURL(url ? pf::URL::URLWithString(*url) : nullptr);
}

// The camera-roll upload belongs to the transfers, which the running
// application does not have yet.
void VLSettingsAdministrationNeighbours::autoUploadAllAssetsFromCameraRoll() {}

void VLSettingsAdministrationNeighbours::startSignificantChangeUpdates() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->startSignificantChangeUpdates();
}

void VLSettingsAdministrationNeighbours::stopSignificantLocationChangeUpdates() {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->stopSignificantLocationChangeUpdates();
}

std::shared_ptr<VLSettingsAdministrationNeighbours> VLSettingsAdministration() {
    if (auto installed = VLSettingsAdministrationNeighboursProvider::current()) return installed;
    static const auto defaults = std::make_shared<VLSettingsAdministrationNeighbours>();
    return defaults;
}
