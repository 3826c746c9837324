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
    virtual void pauseMediaPlayer();
    /// Music playback stops.
    virtual void stopMusicPlayback();

    // Clearing the cache, called in this order.
    virtual void deleteAllFirmwareItemsFromLocalContent();
    virtual void cancelAllAutoUploads();
    virtual void removeAllAutouploadFiles();
    virtual void clearAllCaches();
    virtual void clearAllIndexes();
    /// The movie proxy (made when missing) starts its worker and deletes every downloaded file but this one's.
    virtual void deleteDownloadedMovieFilesExceptForURL(const std::optional<std::string>& url);

    /// Every photo of the camera roll is queued for upload (run off the main thread).
    virtual void autoUploadAllAssetsFromCameraRoll();
    virtual void startSignificantChangeUpdates();
    virtual void stopSignificantLocationChangeUpdates();
};

using VLSettingsAdministrationNeighboursProvider = VLServiceProvider<VLSettingsAdministrationNeighbours>;

/// The installed neighbours, or the defaults.
std::shared_ptr<VLSettingsAdministrationNeighbours> VLSettingsAdministration();
