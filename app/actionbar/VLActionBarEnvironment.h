#pragma once

// What the action bar's catalogue, rules and buttons read of the services
// around them: the connected device's API gates, the connection manager's
// service, scanner, battery and mode flags, the network manager's partition
// and sharing state, the application delegate's playing items, the data
// manager's selection list and eco-mode state, and the casting manager.
// `current()` is the installed environment (tests install fakes), else the
// landed services themselves.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/foundation/VLServiceProvider.h"

class VLBaseItem;
class VLCastingServices;

class VLActionBarEnvironment {
public:
    virtual ~VLActionBarEnvironment() = default;

    /// The installed environment, else the landed one.
    static std::shared_ptr<VLActionBarEnvironment> current();

    // ---- API gates (the API-versions manager)
    virtual bool isFileControlOperationSupported() const = 0;
    virtual bool isRenameFileOrFolderSupported() const = 0;
    virtual bool isUploadSupported() const = 0;
    virtual bool isCreateFolderSupported() const = 0;
    virtual bool isAllSortingAvailableForContentType(unsigned long contentType) const = 0;
    virtual bool isAllOrderingSupportedForContentType(unsigned long contentType) const = 0;
    virtual bool isMetadataFilteringSupported() const = 0;
    virtual bool isBaterryStatusSupported() const = 0;
    virtual bool isEconoModeStatusSupported() const = 0;
    virtual bool isCustomMusicPlaylistSupported() const = 0;
    virtual bool isCustomPhotoPlaylistSupported() const = 0;

    // ---- Connection manager
    virtual long serviceOK() const = 0;
    virtual std::string connectedZRVModelName() const = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    virtual bool isScanning() const = 0;
    /// Negative while unknown.
    virtual long batteryStatusChargedPercentage() const = 0;
    virtual bool batteryStatusCharging() const = 0;
    virtual bool deviceSelectionMode() const = 0;
    virtual bool isAPMode() const = 0;
    /// Asks the device whether the internet is reachable for a function (0: the menus).
    virtual void getInternetAvailabilityForFunctionality(long functionality) = 0;

    // ---- Network manager
    virtual bool isInPartitionScreen() const = 0;
    /// A share runs (the network manager's `currentURLForSharing` is set).
    virtual bool isSharingInProgress() const = 0;

    // ---- Application delegate
    /// The music player's playlist holds items or a media item is set.
    virtual bool hasLocalPlayback() const = 0;

    // ---- Data manager
    /// A copy of the selection list.
    virtual std::vector<std::shared_ptr<VLBaseItem>> localPlaylists() const = 0;
    /// The number of items in the selection list, without copying it.
    virtual std::size_t localPlaylistsCount() const = 0;
    /// The selection list's folders, videos, songs and photos, without walking it.
    virtual VLItemKindCounts localPlaylistsKinds() const = 0;
    /// The eco-mode status item's flag; none without an item.
    virtual std::optional<bool> ecoModeOperationStatus() const = 0;

    // ---- Casting (VLCastingServicesProvider); none installed: nothing cast
    virtual std::shared_ptr<VLCastingServices> casting() const = 0;
};

/// The application's own ActionBarEnvironment, installed by the composition.
class VLActionBarAppEnvironment : public VLActionBarEnvironment {
public:
    bool isFileControlOperationSupported() const override;
    bool isRenameFileOrFolderSupported() const override;
    bool isUploadSupported() const override;
    bool isCreateFolderSupported() const override;
    bool isAllSortingAvailableForContentType(unsigned long contentType) const override;
    bool isAllOrderingSupportedForContentType(unsigned long contentType) const override;
    bool isMetadataFilteringSupported() const override;
    bool isBaterryStatusSupported() const override;
    bool isEconoModeStatusSupported() const override;
    bool isCustomMusicPlaylistSupported() const override;
    bool isCustomPhotoPlaylistSupported() const override;
    long serviceOK() const override;
    std::string connectedZRVModelName() const override;
    bool isConnectedToNASDevice() const override;
    bool isScanning() const override;
    long batteryStatusChargedPercentage() const override;
    bool batteryStatusCharging() const override;
    bool deviceSelectionMode() const override;
    bool isAPMode() const override;
    void getInternetAvailabilityForFunctionality(long functionality) override;
    bool isInPartitionScreen() const override;
    bool isSharingInProgress() const override;
    bool hasLocalPlayback() const override;
    std::vector<std::shared_ptr<VLBaseItem>> localPlaylists() const override;
    std::size_t localPlaylistsCount() const override;
    VLItemKindCounts localPlaylistsKinds() const override;
    std::optional<bool> ecoModeOperationStatus() const override;
    std::shared_ptr<VLCastingServices> casting() const override;
};

using VLActionBarEnvironmentProvider = VLServiceProvider<VLActionBarEnvironment>;
