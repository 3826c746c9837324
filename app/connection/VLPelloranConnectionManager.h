#pragma once

// The one object that knows whom the app talks to and whether it can: the
// current device and its address, the phone's Wi-Fi and cellular state, the
// service flag every network-manager operation checks, the keep-alive
// results that set it, and the device kinds and connection types derived from
// the firmware revision. Main thread only. It is also what the foundation
// helpers, the request classes and the request builder read of the
// connection (it implements their seams).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLBounceWirelessClientAPI.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWakeUpPingUtility.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {
class NetworkReachability;
class NotificationToken;
class Timer;
}  // namespace pf
class Reachability;
class RQEHTTPRequest;
class RQEHTTPRequestDelegate;
class VLNetworkItem;

/// Posted after a ping result: {kVLNetManPingResultKey: "NETMAN_PING_OK" or "NETMAN_PING_FAILED"}.
inline constexpr char kVLNetManPingResultNotification[] = "com.halvorn.netman.kVLNetManPingResultNotification";
inline constexpr char kVLNetManPingFailed[] = "NETMAN_PING_FAILED";
/// The setting naming the host the internet watch follows.
inline constexpr char kVLUserDefaultsInternetWatchHostKey[] = "com.halvorn.pelloran.kUserDefaultsInternetWatchHostKey";
inline constexpr char kVLDefaultInternetWatchHost[] = "www.halvorn.com";
inline constexpr char kVLSecureNetworkAlertShownKeyFormat[] = "VLSecureNetworkAlertShownKeyForDevice-%@";
/// The result of a settings call: {"stat", kVLRequestSuccessKey, "action" (the tag), kVLRequestErrCodeKey}.
inline constexpr char kVLNetManagerActionFinishedNotification[] =
    "com.halvorn.pelloran.kVLNetManagerActionFinishedNotification";
inline constexpr char kVLGetHDDStatisticsFinishedNotification[] =
    "com.halvorn.pelloran.kVLGetHDDStatisticsFinishedNotification";
/// When the daily device-information analytics were last sent (a date).
inline constexpr char kVLSendGAIItemsCountKey[] = "com.halvorn.pelloran.kVLSendGAIItemsCountKey";
/// The phone's SSID when it was last checked for a change.
inline constexpr char kVLLastStoredSSIDKey[] = "com.halvorn.lastStoredSSID";
inline constexpr char kVLWSHead[] = "HEAD";

class VLPelloranConnectionManager : public pf::Observable,
                                    public std::enable_shared_from_this<VLPelloranConnectionManager>,
                                    public VLPingAPIDelegate,
                                    public VLWakeUpPingUtilityDelegate,
                                    public VLBounceWirelessClientAPIDelegate,
                                    public VLConnectionServices,
                                    public VLWebServiceConnection,
                                    public VLDeviceNetworkState,
                                    public VLRequestBuilderServices {
public:
    /// Seconds to the next keep-alive after a good reply, and after a failure.
    static constexpr double kKeepAliveInterval = 180;
    static constexpr double kKeepAliveRetryInterval = 5;
    static constexpr double kWifiRetryDelay = 3;
    static constexpr long kWifiRetries = 2;
    static constexpr double kJoinNetworkTimeOut = 60;
    static constexpr double kJoinNetworkOverlayTime = 5;
    /// The link-local network whose reachability tells Wi-Fi is up.
    static constexpr char kLinkLocalAddress[] = "169.254.0.0";

    /// The one instance, created on first call (under a lock).
    static std::shared_ptr<VLPelloranConnectionManager> sharedInstance();
    /// Tests: forget the instance so the next call makes a new one.
    static void resetSharedInstance();
    ~VLPelloranConnectionManager() override;

    // State (Part "state and connectivity").
    long serviceOK() const override { return serviceOK_; }
    void setServiceOK(long value);
    bool wifiUP() const { return wifiUP_; }
    void setWifiUP(bool value);
    bool dataPlanUP() const { return dataPlanUP_; }
    std::optional<std::string> pelloranIPAddress() const override {
        std::lock_guard lock(stateMutex_);
        return pelloranIPAddress_;
    }
    void setPelloranIPAddress(const std::string& address) override;
    /// Stores the address without the setter's checks and starts a wake-up ping.
    void updateIP(const std::string& address);
    std::shared_ptr<VLPelloranNetworkItem> currentDeviceItem();
    void setCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device);
    /// The stored device itself (not derived).
    const std::shared_ptr<VLPelloranNetworkItem>& storedCurrentDevice() const { return currentDevice_; }
    std::optional<std::string> connectedNetwork() const override { return connectedNetwork_; }
    void setConnectedNetwork(const std::optional<std::string>& network) override;
    std::optional<std::string> pelloranSSID() const { return pelloranSSID_; }
    void setPelloranSSID(const std::optional<std::string>& ssid);
    std::optional<std::string> UID() const override {
        std::lock_guard lock(stateMutex_);
        return UID_;
    }
    void setUID(const std::optional<std::string>& uid);
    std::optional<std::string> configuredIP() const { return configuredIP_; }
    std::optional<std::string> pelloranClients() const { return pelloranClients_; }
    std::optional<std::string> failedToConnectNetwork() const { return failedToConnectNetwork_; }
    /// A remote path is in use: no stored network failed to connect.
    void clearFailedToConnectNetwork() { failedToConnectNetwork_.reset(); }
    std::optional<std::string> currentWIFIname() const { return currentWIFIname_; }
    bool internetReachable() const override { return internetReachable_; }
    bool isAPMode() const override { return isAPMode_; }
    void setIsAPMode(bool on) override { setValue("isAPMode", isAPMode_, on); }
    bool isMonitoringJoinNetwork() const { return isMonitoringJoinNetwork_; }
    std::optional<std::string> joinNetworkName() const { return joinNetworkName_; }
    void setJoinNetworkName(const std::optional<std::string>& ssid) override { joinNetworkName_ = ssid; }
    long wifiStateDectectionRetryCount() const { return wifiStateDectectionRetryCount_; }
    std::optional<std::string> hostname() const override {
        std::lock_guard lock(stateMutex_);
        return hostname_;
    }
    void setHostname(const std::string& hostname) override {
        setLocked("hostname", hostname_, std::optional<std::string>(hostname));
    }
    std::optional<std::string> hardwareVersion() const { return hardwareVersion_; }
    std::optional<std::string> pelloranRevision() const override {
        std::lock_guard lock(stateMutex_);
        return pelloranRevision_;
    }
    std::optional<std::string> pelloranPicVersion() const { return pelloranPicVersion_; }
    long scannerStatus() const { return scannerStatus_; }
    long indexingStatus() const { return indexingStatus_; }
    long id3Status() const { return id3Status_; }
    long thumbGenerationStatus() const { return thumbGenerationStatus_; }
    double pelloranUptime() const { return pelloranUptime_; }
    const pf::Value& pelloranClientIPs() const { return pelloranClientIPs_; }
    unsigned long pelloranWifiStatus() const { return pelloranWifiStatus_; }
    /// The battery percentage (-1 unknown) and charging state, written by the battery status calls.
    long batteryStatusChargedPercentage() const { return batteryStatusChargedPercentage_; }
    void setBatteryStatusChargedPercentage(long percentage);
    /// Observable under "batteryStatusCharging".
    bool batteryStatusCharging() const { return batteryStatusCharging_; }
    void setBatteryStatusCharging(bool charging) {
        setValue("batteryStatusCharging", batteryStatusCharging_, charging);
    }

    void startWifiListen();
    void stopWifiListen();
    bool evaluateWIFIConnectionChanges();
    void evaluateConnectivity();
    void switchToNotConnectedState();
    void clearAllForNewPelloranCommunication();
    void clearForNewSSID();
    void startJoinNetworkMonitoring();
    void stopJoinNetworkMonitoring() override;
    void handleJoinNetworkTimeout() override;
    void checkNetworkStatus();
    /// "RAUpdateIpAndPort": the relay's new address goes to the stored device.
    void gotRAUpdateIpAndPort(const std::string& addressAndPort);
    /// The hosted manager's selected agent changed (from `before`).
    void selectedAgentChanged(bool differentObject);

    // Keep-alive results.
    void startPingRequestFinishedWithResult(const pf::Dictionary& result) override;
    void wakeUpFinishedWithResult(const pf::Dictionary& result) override;
    void validateAvailabilityOfIPAddress();
    void autoConnectToTheOneDevice();
    void manageRAAutologin();
    void showSecureWirelessNetworkScreenIfNeededAfterDelay(double seconds);
    void showFerrowynCardsIfNeededAfterDelay(double seconds);
    /// The screens the two delayed calls open (set by the screen router; none in tests).
    std::function<void(bool)> displaySecureWirelessConnection;
    std::function<void(bool)> displayFerrowynCardNew;

    // Device kinds and connection types.
    void updateSortAvailable();
    long connectedZRVType() const override;
    std::string connectedZRVModelName() const;
    std::string connectedZRVModelNameForGoogleAnalitycs() const;
    long connectionType() const;
    std::string getCurrentConnectionType() const;
    bool isConnectedToNASDevice() const override;
    bool isConnectedToRouter() const override;
    bool isConnectedThroughRouter() const;
    bool isPelloranInAccessPointMode() const;
    std::string revisionVersionWithPicVersion() const;
    bool firmwareIsEqualOrGreaterThanQiullon() const override;
    bool firmwareIsEqualToEnhancedQiullon() const;
    bool firmwareIsEqualToQiullon() const override;
    bool appVersionIsEqualOrGreaterThanAppVersion2_15() const;
    static bool streamAndDownloadStatusForEcoMode();
    /// Blocks up to 5 s: whether "serviceStatus.psp" under the base URL answers "stat" "OK".
    static bool isZRVDeviceReachableAtAddress(const std::string& baseURL);
    /// The probe's bound.
    static constexpr double kProbeWaitSeconds = 5;

    bool isSortAvailable() const override { return isSortAvailable_; }
    bool isDocumentSortAvailable() const override { return isDocumentSortAvailable_; }
    bool isAlbumSortAvailable() const override { return isAlbumSortAvailable_; }
    bool isVideoSortAvailable() const override { return isVideoSortAvailable_; }
    bool isEnhanceBatteryAvailable() const { return isEnhanceBatteryAvailable_; }
    bool isBrisolaDevice() const override { return isBrisolaDevice_; }
    bool isMarrowind2Device() const override { return isMarrowind2Device_; }
    bool isTessalyDevice() const override { return isTessalyDevice_; }
    bool isMarrowindDevice() const override { return isMarrowindDevice_; }
    bool isQuillonDevice() const override { return isQuillonDevice_; }

    /// The phone's gateway guess (its IPv4 address with the last part 1);
    /// replaceable so that tests never depend on the machine's interfaces.
    std::string gatewayAddress() const;
    void setGatewayAddressProvider(std::function<std::string()> provider);

    // Seams the landed code reads.
    std::optional<VLCurrentDevice> currentDevice() const override;
    std::optional<VLHostedAgent> selectedAgent() const override;
    /// The API list names the cloud root-folder call.
    bool isGetCloudRootFoldersSupported() const override;
    std::string reachabilityIPAddress() const override { return gatewayAddress(); }
    bool isScanning() const override { return isScanning_; }
    void setIsScanning(bool on) { setValue("isScanning", isScanning_, on); }
    void resetClientDeviceRegistrationInfo() override;
    void setCurrentHalvornDeviceSerialNumber(const std::string& serial) override {
        currentHalvornDeviceSerialNumber_ = serial;
    }
    std::optional<std::string> currentHalvornDeviceSerialNumber() const { return currentHalvornDeviceSerialNumber_; }
    bool wifiMode() const override;
    std::optional<std::string> currentDeviceAddress() const override;
    std::optional<Credentials> hostedServiceCredentialsForURL(const pf::URL& url) const override;

    pf::Value valueForKey(const std::string& key) const override;

    /// Makes every seam the landed code reads answer from this instance.
    void installServices();

    // Device settings and status calls (one running request per kind).
    static constexpr double kCategoryCountTimeOut = 15;
    static constexpr long kCategoryCountPageSize = 21;
    static constexpr double kInternetCheckTimeOut = 3;
    static constexpr long kDownloadAndPlayRetries = 2;
    static constexpr double kSecureNetworkScreenDelay = 2;
    /// The setting naming the maker's support site that serves the internet check's document.
    static constexpr char kSupportSiteHostKey[] = "com.halvorn.pelloran.kUserDefaultsSupportSiteHostKey";
    static constexpr char kDefaultSupportSiteHost[] = "www.halvorn.com";
    static constexpr char kInternetCheckPath[] = "/support/software/status.xml";
    long telemetryState() const { return telemetryState_; }
    void setTelemetryState(long state) { setValue("telemetryState", telemetryState_, state); }
    void setInternetReachable(bool on) { setValue("internetReachable", internetReachable_, on); }
    void getTelemetry();
    void setTelemetry(long value);
    void getDeviceTime();
    void setDeviceTime();
    void getCategoryCount();
    void restartPelloran();
    void shutdownPelloran();
    void setNewSSID(const std::string& ssid);
    void setNewPassword(const std::string& password);
    void getSSID();
    void getHDDStatistics();
    void disableWPASecurityUsingPassword(const std::string& password);
    void restoreFactorySettings();
    void enableDownloadAndPlay();
    void getInternetAvailabilityForFunctionality(long functionality);
    void performCloudCalls();
    bool isAutoNavigationAllowed();
    bool shouldAutoNavigate() const { return shouldAutoNavigate_; }
    void setShouldAutoNavigate(bool on) { shouldAutoNavigate_ = on; }
    bool localContentManuallyTapped() const { return localContentManuallyTapped_; }
    void setLocalContentManuallyTapped(bool on) { localContentManuallyTapped_ = on; }
    /// Cancels and empties the SSID, disk-statistics, scanner and battery slots.
    void cancelStatusRequests();
    std::shared_ptr<RQEHTTPRequest> getSSIDRequest() const;
    std::shared_ptr<RQEHTTPRequest> getHDDStatisticsRequest() const;
    /// Observer of the connected-network answer (registered before each ask).
    void getConnectedNetworkFinishedNotification(const pf::Dictionary* userInfo);
    void getNetworkSecurityFinishedNotification(const pf::Dictionary* userInfo);
    /// The telemetry consent alert's answer (tag 1029).
    void alertViewClickedButtonAtIndex(long tag, long buttonIndex);
    /// The network manager's bounce request reports here.
    void bounceWirelessClientRequestFinishedWithResult(const pf::Dictionary& result) override;

    // Scanner and battery.
    static constexpr double kScannerPollInterval = 10;
    void startScannerStatusTimer();
    void stopScannerStatusTimer();
    void getScannerStatus();
    std::string scanningStageDescriptionForCurrentScanningStage() const;
    void getBatteryStatus();
    void resetBatteryDrainParameters();
    const std::shared_ptr<pf::Timer>& scannerStatusTimer() const { return scannerStatusTimer_; }
    long scanningNumberOfStages() const { return scanningNumberOfStages_; }
    long scanningCurrentStage() const { return scanningCurrentStage_; }
    double scanningProgress() const { return scanningProgress_; }
    const std::optional<std::string>& scanningStageDescription() const { return scanningStageDescription_; }
    std::shared_ptr<RQEHTTPRequest> getScannerStatusRequest() const;
    std::shared_ptr<RQEHTTPRequest> getBatteryStatusRequest() const;
    bool batteryStatusFullCharged() const { return batteryStatusFullCharged_; }
    long previouseBatteryStatusChargedPercentage() const { return previouseBatteryStatusChargedPercentage_; }
    const std::optional<pf::Date>& timeOfLastBatteryChargeStatus() const { return timeOfLastBatteryChargeStatus_; }
    long lastSentBatteryPercentage() const { return lastSentBatteryPercentage_; }

    // Client registration, the device list and Wi-Fi rules, analytics.
    bool shouldRegsiterClientDevice() const;
    void handleClientDeviceRegistration();
    void updateLastestClientDeviceRegistrationInfo() override;
    std::optional<std::string> lastRegisteredClientDeviceName() const { return lastRegisteredClientDeviceName_; }
    std::optional<std::string> lastRegisteredHalvornDeviceSerialNumber() const {
        return lastRegisteredHalvornDeviceSerialNumber_;
    }
    bool deviceSelectionMode() const;
    bool shouldPostponeDeviceCalls() const;
    long getNetworkStatus() const;
    bool isWirelessDeviceNetworkSecured() const;
    static std::optional<std::string> currentWifiSSID();
    void detectCurrentSSIDChangesAndDisconnectIfNeeded();
    bool shouldSendDailyGoogleAnalytics() const;
    void sendDeviceInfoAnalytics();
    void sendConnectedDeviceItemsCountInfo();
    std::string description() const override;

    explicit VLPelloranConnectionManager(int);

private:
    /// A setter of a field the seams read from other threads: assigned under
    /// the state lock, announced outside it.
    template <class T, class V>
    void setLocked(const std::string& key, T& member, V&& newValue) {
        willChangeValueForKey(key);
        {
            std::lock_guard lock(stateMutex_);
            member = std::forward<V>(newValue);
        }
        didChangeValueForKey(key);
    }

    void init();
    void clearStatusAfterFailure();
    void applyRevisionAndPicVersion(const pf::Dictionary& result);
    void applyStatusFields(const pf::Dictionary& result);
    void readWifiFlags(std::uint32_t flags, bool evaluate);
    void reachabilityChanged(std::uint32_t flags);
    void askIfNetworkIsAccessPoint();
    void subscribeToConnectedNetworkOnce();

    long serviceOK_ = 0;
    bool wifiUP_ = false;
    bool dataPlanUP_ = false;
    std::optional<std::string> pelloranIPAddress_;
    std::shared_ptr<VLPelloranNetworkItem> currentDevice_;
    std::optional<std::string> connectedNetwork_;
    std::optional<std::string> pelloranSSID_;
    std::optional<std::string> UID_;
    std::optional<std::string> configuredIP_;
    std::optional<std::string> pelloranClients_;
    std::optional<std::string> failedToConnectNetwork_;
    std::optional<std::string> currentWIFIname_;
    bool internetReachable_ = false;
    bool isAPMode_ = false;
    bool isMonitoringJoinNetwork_ = false;
    std::shared_ptr<pf::Timer> joinNetworkTimer_;
    std::optional<std::string> joinNetworkName_;
    long wifiStateDectectionRetryCount_ = 0;
    std::optional<std::string> hostname_;
    std::optional<std::string> hardwareVersion_;
    std::optional<std::string> pelloranRevision_;
    std::optional<std::string> pelloranPicVersion_;
    long scannerStatus_ = 0, indexingStatus_ = 0, id3Status_ = 0, thumbGenerationStatus_ = 0;
    double pelloranUptime_ = 0;
    pf::Value pelloranClientIPs_;
    unsigned long pelloranWifiStatus_ = 0;
    long batteryStatusChargedPercentage_ = -1;
    bool batteryStatusCharging_ = false;
    bool firstBatteryWarning_ = false;
    bool secondBatteryWarning_ = false;
    bool isScanning_ = false;
    std::optional<std::string> currentHalvornDeviceSerialNumber_;
    bool subscribedToConnectedNetwork_ = false;

    /// One running device request and the receiver of its callbacks.
    struct DeviceCall {
        std::shared_ptr<RQEHTTPRequest> request;
        std::shared_ptr<RQEHTTPRequestDelegate> receiver;
        explicit operator bool() const { return request != nullptr; }
    };
    using ReplyHandler = void (VLPelloranConnectionManager::*)(const std::shared_ptr<RQEHTTPRequest>&);
    /// Builds and starts a device request; `slot` (none: held until it reports) keeps it.
    void startDeviceCall(DeviceCall* slot, const std::string& endpoint, const std::vector<std::string>& parameters,
                         std::optional<long> tag, ReplyHandler finished, ReplyHandler failed,
                         std::optional<double> timeOut = std::nullopt, bool logEndpointOnly = false);
    DeviceCall startCall(const pf::URLPtr& url, const std::string& shownInLog, ReplyHandler finished,
                         ReplyHandler failed);
    /// Clears the slot's delegates and cancels its request.
    static void cancelCall(DeviceCall& slot);
    void forgetLooseCall(const std::shared_ptr<RQEHTTPRequest>& request);
    void getTelemetryRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void getTelemetryRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void setTelemetryRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void getDeviceTimeRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void getCategoryCountRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void getCategoryCountRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void settingsRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void settingsRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void HDDStatisticsRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void HDDStatisticsRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void dapRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void dapRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void checkInternetAvailabilityFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void checkInternetAvailabilityFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void internetCheckResult(const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& userInfo);
    void scannerStatusRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void scannerStatusRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void batteryStatusRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void batteryStatusRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void ignoreReply(const std::shared_ptr<RQEHTTPRequest>& request);
    void applySSID(const std::string& ssid);

    long telemetryState_ = -2;
    DeviceCall telemetryRead_, telemetryWrite_, deviceTime_, categoryCount_, internetCheck_, ssidCall_, hddCall_,
        scannerCall_, batteryCall_;
    std::vector<DeviceCall> looseCalls_;
    long downloadAndPlayRetries_ = 0;
    long internetCheckRetries_ = 0;
    bool shouldAutoNavigate_ = false;
    bool localContentManuallyTapped_ = false;
    std::shared_ptr<pf::NotificationToken> connectedNetworkToken_;
    std::shared_ptr<pf::Timer> scannerStatusTimer_;
    long scanningNumberOfStages_ = 0, scanningCurrentStage_ = 0;
    double scanningProgress_ = 0;
    std::optional<std::string> scanningStageDescription_;
    bool batteryStatusFullCharged_ = false;
    long previouseBatteryStatusChargedPercentage_ = 0;
    std::optional<pf::Date> timeOfLastBatteryChargeStatus_;
    long lastSentBatteryPercentage_ = 0;
    std::optional<std::string> lastRegisteredClientDeviceName_, lastRegisteredHalvornDeviceSerialNumber_;

    bool isSortAvailable_ = false, isDocumentSortAvailable_ = false, isAlbumSortAvailable_ = false,
         isVideoSortAvailable_ = false, isEnhanceBatteryAvailable_ = false;
    bool isBrisolaDevice_ = false, isMarrowind2Device_ = false, isTessalyDevice_ = false, isMarrowindDevice_ = false,
         isQuillonDevice_ = false;

    // Guards the address, the UID, the revision, the host name and the current
    // device against readers on other threads (the URL and local-copy helpers).
    mutable std::recursive_mutex stateMutex_;
    std::shared_ptr<pf::NetworkReachability> reachabilityRef_;
    std::shared_ptr<Reachability> hostReachable_;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
    std::function<std::string()> gatewayProvider_;
};
