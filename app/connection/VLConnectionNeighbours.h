#pragma once

// What the connection spine (the connection manager, the network manager
// facade and the Bonjour manager) asks of the parts built around it: the
// application delegate, its screens and alerts; the two remote-access
// managers; and the device work of later parts (status calls, API versions,
// firmware, transfers, in-app notices, the data manager). Each is a narrow
// interface its owner installs through VLServiceProvider; tests install
// recording fakes. Until one is installed, the app is active with no screen
// to show, nothing is selected remotely, and the calls go nowhere.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLServiceProvider.h"

/// The application delegate's state and the screens, alerts and events it owns.
class VLConnectionApplication {
public:
    enum State : long { Active = 0, Inactive = 1, Background = 2 };
    virtual ~VLConnectionApplication() = default;

    virtual long applicationState() const { return Active; }
    virtual bool isTablet() const { return false; }
    virtual bool isReestablishingConnection() const { return false; }
    virtual void setIsReestablishingConnection(bool on) { (void)on; }
    virtual bool canCloseReestablishingConnectionAlert() const { return true; }
    virtual void setCanCloseReestablishingConnectionAlert(bool on) { (void)on; }
    virtual bool isServerManuallySelected() const { return false; }
    virtual void setIsServerManuallySelected(bool on) { (void)on; }
    virtual bool lostConnectionTemporaryWithDevice() const { return false; }
    virtual void setLostConnectionTemporaryWithDevice(bool on) { (void)on; }
    virtual bool shouldAskUserToResumeDownload() const { return false; }
    virtual void setShouldAskUserToResumeDownload(bool on) { (void)on; }
    virtual void setResetSkippedByMoviePlayer(bool on) { (void)on; }
    virtual bool allowsCommunicationOverDataPlan() const { return false; }
    /// The user's answer to the data-charges question.
    virtual void setAllowsCommunicationOverDataPlan(bool allowed) { (void)allowed; }
    virtual bool isVideoMediaAssetPlaying() const { return false; }
    virtual bool firstRunDoneForGettingStartedView() const { return true; }
    /// The getting-started screens are showing.
    virtual bool isDuringGettingStartedFlow() const { return false; }
    /// The key window's root controller presents a movie player.
    virtual bool keyWindowPresentsMoviePlayer() const { return false; }
    virtual void fetchPartitions() {}
    virtual void popToRootViewController(bool animated) { (void)animated; }
    virtual void showActivityOverayWithText(const std::string& text) { (void)text; }
    virtual void hideActivityOverlay() {}
    virtual void startSignificantChangeUpdates() {}
    virtual void stopSignificantLocationChangeUpdates() {}
    /// Opens the device's last main screen on the browse menus (automatic navigation).
    virtual void handleSelectionWithTag(long long tag, bool autoNavigate) { (void)tag, (void)autoNavigate; }

    // Alerts of the catalogue.
    /// The reconnecting alert (tag 1060) is shown.
    virtual bool isReestablishingConnectionAlertShown() const { return false; }
    virtual void dismissReestablishingConnectionAlert() {}
    virtual void showReestablishingConnectionAlert() {}
    virtual void showSwitchingBetweenWiFiAndDataPlanAlert() {}
    virtual void showResumeDownloadAlert() {}

    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label) {
        (void)category, (void)action, (void)label;
    }
};

/// The screens the connection managers open; the router installs them.
class VLConnectionScreens {
public:
    virtual ~VLConnectionScreens() = default;
    /// The hosted service's sign-in, after it refused the stored account.
    virtual void showVorrelLoginScreen() {}
};

/// A remote device as the remote-access managers describe it.
struct VLRemoteDevice {
    VLRemoteDeviceSummary summary;
    /// A hosted agent's pass-through base URL.
    std::string cloudServerBaseUrl;
};

/// The hosted remote-access manager and the relay manager.
class VLConnectionRemoteAccess {
public:
    virtual ~VLConnectionRemoteAccess() = default;
    // Hosted service.
    virtual std::optional<VLRemoteDevice> selectedAgent() const { return std::nullopt; }
    virtual void setSelectedAgent(const std::optional<VLRemoteDevice>& agent) { (void)agent; }
    /// Selected agent none, agents empty, state 3.
    virtual void resetHostedSession() {}
    virtual long numberOfAvailableDevices() const { return 0; }
    /// The hosted service's agent list is not empty.
    virtual bool hasAgents() const { return false; }
    virtual void selectPrefferedCommunication() {}
    virtual void connectToTheOnlyDeviceIfAvailable() {}
    /// Fetches the hosted service's agent list again.
    virtual void getAgents() {}
    /// The URL is one of the hosted service's own (host on a label boundary of its domain).
    virtual bool isVorrelURL(const std::string& url) const {
        (void)url;
        return false;
    }
    virtual std::optional<std::string> vorrelUsername() const { return std::nullopt; }
    virtual std::optional<std::string> vorrelPassword() const { return std::nullopt; }
    // Relay.
    virtual std::optional<VLRemoteDevice> selectedDevice() const { return std::nullopt; }
    /// A relay device or a hosted agent is selected.
    virtual bool isCommunicatingWithRemoteNAS() const { return selectedDevice() || selectedAgent(); }
    /// The relay manager's device discovery, left off while a movie streams.
    virtual void startDiscovery() {}
    virtual void stopDiscovery() {}
    virtual void disconnect() {}
    virtual void logout() {}
    virtual void autoLoginToRemoteAccess() {}
    /// Serial numbers of the relay's devices on the internet.
    virtual std::vector<std::string> filteredWANDeviceSerials() const { return {}; }
    /// How many of the relay's devices are on the internet.
    virtual long numberOfWANDevices() const { return static_cast<long>(filteredWANDeviceSerials().size()); }
    /// The relay's devices on the local network, as descriptors.
    virtual std::vector<std::shared_ptr<VLPelloranNetworkItem>> LANDevices() const { return {}; }
};

/// The device work of later parts and other subsystems that the keep-alive
/// and the clearing operations start.
class VLConnectionDeviceWork {
public:
    virtual ~VLConnectionDeviceWork() = default;
    // Device calls of the connection manager.
    virtual void getSSID() {}
    virtual void getHDDStatistics() {}
    virtual void getCategoryCount() {}
    virtual void getTelemetry() {}
    virtual void getBatteryStatus() {}
    virtual void handleClientDeviceRegistration() {}
    virtual void performCloudCalls() {}
    virtual void startScannerStatusTimer() {}
    virtual void stopScannerStatusTimer() {}
    virtual void cancelStatusRequests() {}
    virtual bool isAutoNavigationAllowed() const { return false; }
    // API versions.
    virtual bool hasAvailableAPIs() const { return false; }
    virtual void clearAvailableAPIs() {}
    virtual void getAPIVersions() {}
    virtual bool isScannerStatusSupported() const { return false; }
    virtual bool isGetHostnameAPIAvailable() const { return false; }
    // Web file manager and firmware.
    virtual void resetFerrowynInfo() {}
    virtual void isFerrowynAppInstalledRequest() {}
    virtual void getBrisolaFWVersionRequest() {}
    virtual void addUpdateFirmwareNotificationIfNeeded() {}
    // Backup-status report of the current device (started again on a new relay address).
    virtual void startBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) { (void)device; }
    virtual void stopBackupStatusSupport(const std::shared_ptr<VLPelloranNetworkItem>& device) { (void)device; }
    // Transfers.
    virtual void resumeUploadQueues() {}
    virtual void restartUpload() {}
    virtual void cancelAllAutoUploads() {}
    virtual void restoreDownload() {}
    virtual bool hasStoredDownloads() const { return false; }
    virtual std::optional<std::string> firstItemToResumeURLString() const { return std::nullopt; }
    virtual void setStateForAllDownloads(long state) { (void)state; }
    virtual void restoreFileOperations() {}
    virtual void cancelFileOperationsAndProgressWithoutRemovingDBEntry() {}
    virtual void cancelAllItemsAndSuspend(bool suspend) { (void)suspend; }
    virtual void cancelAllImageItemsAndSuspend(bool suspend) { (void)suspend; }
    // Content and notices.
    virtual void flushPartitions() {}
    virtual void removeAllPartitions() {}
    virtual bool hasPartitions() const { return false; }
    virtual void setSelectedPartitionIndex(long index) { (void)index; }
    virtual void clearAllIndexes() {}
    virtual void clearAllFiltersForAllTypes() {}
    virtual void clearCloudForNewPelloranCommunication() {}
    virtual void setupTasks() {}
    virtual void addLowBatteryNotification(long percentage) { (void)percentage; }
    virtual void removeLowBatteryNotification() {}
    virtual void removeDatabaseIndexingNotification() {}
    // Network manager operations of later parts (device settings).
    virtual void isNetworkAccessPoint() {}
    virtual void getConnectedNetwork() {}
    virtual void getHostname() {}
};

/// The Bonjour manager as the connection manager uses it.
class VLDeviceDiscovery {
public:
    virtual ~VLDeviceDiscovery() = default;
    /// The devices to offer: discovered, remembered and reachable, the relay's local ones.
    virtual std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() { return {}; }
    virtual void startListening() {}
    virtual void stopListening() {}
    virtual void updateTheArrayOfStoredNetworkItems() {}
};

using VLDeviceDiscoveryProvider = VLServiceProvider<VLDeviceDiscovery>;
using VLConnectionApplicationProvider = VLServiceProvider<VLConnectionApplication>;
using VLConnectionScreensProvider = VLServiceProvider<VLConnectionScreens>;
using VLConnectionRemoteAccessProvider = VLServiceProvider<VLConnectionRemoteAccess>;
using VLConnectionDeviceWorkProvider = VLServiceProvider<VLConnectionDeviceWork>;

/// The installed neighbour, or one that knows nothing.
template <class Interface>
std::shared_ptr<Interface> VLNeighbour() {
    if (std::shared_ptr<Interface> installed = VLServiceProvider<Interface>::current()) return installed;
    static const std::shared_ptr<Interface> nothingKnown = std::make_shared<Interface>();
    return nothingKnown;
}
