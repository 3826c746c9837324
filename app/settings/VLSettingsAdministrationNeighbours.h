#pragma once

// What the settings screens ask of playback, the transfers and the caches
// when they administer the device: pausing and stopping before a restart,
// the clear-cache steps, automatic upload and location monitoring. The
// running application uses the defaults below; tests install a recorder.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLSettingsAdministrationNeighbours {
public:
    virtual ~VLSettingsAdministrationNeighbours() = default;
    /// The app delegate's media player pauses.
    virtual void pauseMediaPlayer() = 0;
    /// Music playback stops.
    virtual void stopMusicPlayback() = 0;

    // Clearing the cache, called in this order.
    virtual void deleteAllFirmwareItemsFromLocalContent() = 0;
    virtual void cancelAllAutoUploads() = 0;
    virtual void removeAllAutouploadFiles() = 0;
    virtual void clearAllCaches() = 0;
    virtual void clearAllIndexes() = 0;
    /// The movie proxy (made when missing) starts its worker and deletes every downloaded file but this one's.
    virtual void deleteDownloadedMovieFilesExceptForURL(const std::optional<std::string>& url) = 0;

    /// Every photo of the camera roll is queued for upload (run off the main thread).
    virtual void autoUploadAllAssetsFromCameraRoll() = 0;
    virtual void startSignificantChangeUpdates() = 0;
    virtual void stopSignificantLocationChangeUpdates() = 0;
};

/// The application's own SettingsAdministrationNeighbours, installed by the composition.
class VLSettingsAdministrationAppNeighbours : public VLSettingsAdministrationNeighbours {
public:
    void pauseMediaPlayer() override;
    void stopMusicPlayback() override;
    void deleteAllFirmwareItemsFromLocalContent() override;
    void cancelAllAutoUploads() override;
    void removeAllAutouploadFiles() override;
    void clearAllCaches() override;
    void clearAllIndexes() override;
    void deleteDownloadedMovieFilesExceptForURL(const std::optional<std::string>& url) override;
    void autoUploadAllAssetsFromCameraRoll() override;
    void startSignificantChangeUpdates() override;
    void stopSignificantLocationChangeUpdates() override;
};

using VLSettingsAdministrationNeighboursProvider = VLServiceProvider<VLSettingsAdministrationNeighbours>;

/// The installed neighbours, or the defaults.
std::shared_ptr<VLSettingsAdministrationNeighbours> VLSettingsAdministration();
