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
    virtual bool isFileControlOperationSupported() const;
    virtual bool isRenameFileOrFolderSupported() const;
    virtual bool isUploadSupported() const;
    virtual bool isCreateFolderSupported() const;
    virtual bool isAllSortingAvailableForContentType(unsigned long contentType) const;
    virtual bool isAllOrderingSupportedForContentType(unsigned long contentType) const;
    virtual bool isMetadataFilteringSupported() const;
    virtual bool isBaterryStatusSupported() const;
    virtual bool isEconoModeStatusSupported() const;
    virtual bool isCustomMusicPlaylistSupported() const;
    virtual bool isCustomPhotoPlaylistSupported() const;

    // ---- Connection manager
    virtual long serviceOK() const;
    virtual std::string connectedZRVModelName() const;
    virtual bool isConnectedToNASDevice() const;
    virtual bool isScanning() const;
    /// Negative while unknown.
    virtual long batteryStatusChargedPercentage() const;
    virtual bool batteryStatusCharging() const;
    virtual bool deviceSelectionMode() const;
    virtual bool isAPMode() const;
    /// Asks the device whether the internet is reachable for a function (0: the menus).
    virtual void getInternetAvailabilityForFunctionality(long functionality);

    // ---- Network manager
    virtual bool isInPartitionScreen() const;
    /// A share runs (the network manager's `currentURLForSharing` is set).
    virtual bool isSharingInProgress() const;

    // ---- Application delegate
    /// The music player's playlist holds items or a media item is set.
    virtual bool hasLocalPlayback() const;

    // ---- Data manager
    /// A copy of the selection list.
    virtual std::vector<std::shared_ptr<VLBaseItem>> localPlaylists() const;
    /// The number of items in the selection list, without copying it.
    virtual std::size_t localPlaylistsCount() const;
    /// The selection list's folders, videos, songs and photos, without walking it.
    virtual VLItemKindCounts localPlaylistsKinds() const;
    /// The eco-mode status item's flag; none without an item.
    virtual std::optional<bool> ecoModeOperationStatus() const;

    // ---- Casting (VLCastingServicesProvider); none installed: nothing cast
    virtual std::shared_ptr<VLCastingServices> casting() const;
};

using VLActionBarEnvironmentProvider = VLServiceProvider<VLActionBarEnvironment>;
