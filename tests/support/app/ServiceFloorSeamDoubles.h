#pragma once

// Doubles of the services' floor's own required seams for a part tested
// alone: each answers as nothing is known (no owner, no current device, no
// relay device, nothing downloading), or, where the seam has a part this
// floor answers, that part with nothing above it. A test installs its own
// fake (deriving from these) to say otherwise; the composition's tests, which
// must see what the application installs, do without them.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLFirmwareNeighbours.h"
#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/content/VLContentServices.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/system/Analytics.h"

/// No cloud service signed in, every API revision old.
class NullContentServices : public VLContentServices {
public:
    bool isLoggedIn(long) const override { return false; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return false; }
};

/// No owner identifier, no alert.
class NullDeviceOwnership : public VLDeviceOwnership {
public:
    std::string ownerID() const override { return {}; }
    void showUnableToDeleteItems(unsigned long) override {}
};

/// No current device, the API revision old.
class NullRenameServices : public VLRenameServices {
public:
    bool hasCurrentDevice() const override { return false; }
    void setRenameInProgress(const pf::Value&, long) override {}
    pf::Value lastNavigationItem() const override { return {}; }
    long retreiveLastAccsessedMainScreenType() const override { return -1; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return false; }
};

/// No relay device selected; a reconnection fails.
class NullWebServiceRelay : public VLWebServiceRelay {
public:
    bool hasSelectedDevice() const override { return false; }
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion) override {
        if (completion) completion(false);
    }
};

/// The connection's device work of a new API list (as the installed device
/// work does it); the network manager's calls do nothing.
class DeviceWorkFollowUps : public VLAPIVersionsFollowUps {
public:
    void handleClientDeviceRegistration() override {
        VLNeighbour<VLConnectionDeviceWork>()->handleClientDeviceRegistration();
    }
    void getHostname() override { VLNeighbour<VLConnectionDeviceWork>()->getHostname(); }
    void setDeviceTime() override {}
    void econoModeStatus() override {}
    void getTelemetry() override { VLNeighbour<VLConnectionDeviceWork>()->getTelemetry(); }
    void performCloudCalls() override { VLNeighbour<VLConnectionDeviceWork>()->performCloudCalls(); }
    void setupTasks() override { VLNeighbour<VLConnectionDeviceWork>()->setupTasks(); }
    void setDebugStatus(long) override {}
    void getConnectedNetwork() override { VLNeighbour<VLConnectionDeviceWork>()->getConnectedNetwork(); }
};

/// No device connected, nothing queued or downloading.
class NullDataManagerServices : public VLDataManagerServices {
public:
    bool fetchDocumentForUrl(const std::string&, const std::string&, DocumentAction) override { return false; }
    void removeDownloadProgressDelegateForUrl(const std::string&) override {}
    std::optional<VLDownloadRecordURLs> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string&) override {
        return std::nullopt;
    }
    void cancelItem(const std::shared_ptr<VLBaseItem>&, bool, bool) override {}
    std::size_t downloadQueueOperationCount() const override { return 0; }
    bool shouldRestoreDownload() const override { return false; }
    void resumeAllAutoUploadTasks() override {}
    bool isConnectedToNASDevice() const override { return false; }
};

/// The network manager's document downloads and queue answers, with no
/// transfers above them: no download record, nothing cancelled or resumed.
class NetManagerOnlyDataManagerServices : public VLNetManagerDataManagerServices {
public:
    using VLNetManagerDataManagerServices::VLNetManagerDataManagerServices;
    void removeDownloadProgressDelegateForUrl(const std::string&) override {}
    std::optional<VLDownloadRecordURLs> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string&) override {
        return std::nullopt;
    }
    void cancelItem(const std::shared_ptr<VLBaseItem>&, bool, bool) override {}
    void resumeAllAutoUploadTasks() override {}
};

/// Nothing shown or handed on; analytics to the default tracker.
class NullDeviceStatusApplication : public VLDeviceStatusApplication {
public:
    void setShouldBounce(bool) override {}
    void displayHelp() override {}
    void showTelemetryAlertView() override {}
    void discardAllAlerts() override {}
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override {
        return pf::Analytics::defaultTracker();
    }
    void sendGoogleAnalyticsEventForBatteryCharge(long) override {}
    void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() override {}
    void getAgents() override {}
};

/// This floor's firmware answers; no alert, the data-plan setting kept
/// nowhere, no file found, no upload.
class DeviceOnlyFirmwareUpgradeServices : public VLDeviceFirmwareUpgradeServices {
public:
    void setAllowsCommunicationOverDataPlan(bool) override {}
    void showConnectedToInternetAlert(const std::string&) override {}
    void showSwitchingBetweenWiFiAndDataPlanAlert() override {}
    void isItemAvailableAtPath(const pf::URLPtr&, std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
    void uploadItemFromLocalFilePath(const std::string&, const pf::URLPtr&,
                                     std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
};

/// This floor's remote-access answers; no screen, player or casting above it.
class DeviceOnlyRemoteAccessEnvironment : public VLConnectionRemoteAccessEnvironment {
public:
    void openOnDeviceContent() override {}
    void handleDeviceChangeEvent() override {}
    void disconnectFromCastingDevice() override {}
};

/// Nothing playing, shown or handed over; the downloads of the installed listings.
class NullLocalStoreServices : public VLListingsLocalStoreServices {
public:
    void removeFromPlaylistSongWithPath(const std::optional<std::string>&) override {}
    void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string&) override {}
    pf::Dictionary URLsTransferedBetweenApps() const override { return {}; }
    void clearImageLoaderMemoryCache() override {}
    void clearImageLoaderDiskCache() override {}
    void cancelAllImageItemsAndSuspend(bool) override {}
};
