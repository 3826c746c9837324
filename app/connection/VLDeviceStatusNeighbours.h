#pragma once

// What the connection manager's device settings and status calls, and the
// network manager's maintenance operations, ask of parts built elsewhere:
// the in-app notifications manager, the application delegate's screens,
// alerts and analytics, the hosted remote-access manager, the firmware
// assistant, the device cloud-sync manager and its request objects. Each is
// a narrow interface its owner installs through VLServiceProvider; tests
// install recording fakes. Until one is installed nothing is noticed or
// synced; the application's part is required (VLDeviceStatusApplicationRequired).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"
#include "platform/system/Analytics.h"

/// The in-app notification centre's device notices.
class VLDeviceStatusNotices {
public:
    virtual ~VLDeviceStatusNotices() = default;
    virtual void addLowDiskSpaceNotification() {}
    virtual void removeLowDiskSpaceNotification() {}
    virtual void addDatabaseIndexingNotification() {}
    virtual void removeDatabaseIndexingNotification() {}
    virtual void addUnsecuredWirelessRouterConnectionNotification() {}
    virtual void removeNotificationWithIdentifier(long identifierType) { (void)identifierType; }
};

/// The application delegate, its root screens and alerts, and the managers
/// the device calls hand on to.
class VLDeviceStatusApplication {
public:
    virtual ~VLDeviceStatusApplication() = default;
    /// The next move to the background bounces the device's wireless client.
    virtual void setShouldBounce(bool on) = 0;
    /// The help on the root screen (the tablet's main screen or the phone's browse list).
    virtual void displayHelp() = 0;
    /// The telemetry consent alert (tag 1029), unless one is queued.
    virtual void showTelemetryAlertView() = 0;
    virtual void discardAllAlerts() = 0;
    virtual std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const = 0;
    virtual void sendGoogleAnalyticsEventForBatteryCharge(long charge) = 0;
    /// The firmware assistant's connect-to-Internet prompt.
    virtual void showPleaseConnectToInternetForFWUpgradeAlertIfNeeded() = 0;
    /// The hosted service fetches its agent list again.
    virtual void getAgents() = 0;
};

/// The installed application; a missing one is reported, and then nothing is
/// shown or handed on and analytics go to the default tracker.
std::shared_ptr<VLDeviceStatusApplication> VLDeviceStatusApplicationRequired();

/// The device cloud-sync manager as the services below it reach it: the
/// connection manager starts and clears it, the application delegate stops
/// its poll, the items and the cloud-folder helpers read its records.
class VLCloudServiceConnection {
public:
    virtual ~VLCloudServiceConnection() = default;
    virtual bool isDropboxLoggedIn() const { return false; }
    virtual bool isGoogleDriveLoggedIn() const { return false; }
    virtual void startGetCloudSyncStatusTimer() {}
    virtual void stopGetCloudSyncStatusTimer() {}
    virtual void getCloudRootFolders() {}
    virtual void getCloudStatus() {}
    /// The reset for a new device: the poll stops and the records are emptied.
    virtual void clearForNewPelloranCommunication() {}
    /// The device reports sync activity for the type (0 and 2 Dropbox, 1 Google Drive, 3 either).
    virtual bool duringSyncForCloudType(long cloudType) const {
        (void)cloudType;
        return false;
    }
    /// The device folder that holds the type's synced files, as last reported; none when not known.
    virtual std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const {
        (void)cloudType;
        return std::nullopt;
    }
};

/// One request object of the cloud-sync client: it runs one call and hands
/// its result dictionary (or none) to the callback it was given.
class VLCloudRequest {
public:
    using Callback = std::function<void(const std::optional<pf::Dictionary>& result)>;
    virtual ~VLCloudRequest() = default;
    /// The call by its name ("getCloudStatus", "disableCloudType:deleteFiles:", ...) with its arguments.
    virtual void start(const std::string& method, const pf::Array& arguments, Callback callback) = 0;
    /// The request stops and reports nothing.
    virtual void cancel() = 0;
};

/// Makes the cloud-sync client's request objects.
class VLCloudRequestFactory {
public:
    virtual ~VLCloudRequestFactory() = default;
    /// The request class by name ("VLCloudStatusAPI", ...); none when it cannot be made.
    virtual std::shared_ptr<VLCloudRequest> makeRequest(const std::string& className) = 0;
};

using VLDeviceStatusNoticesProvider = VLServiceProvider<VLDeviceStatusNotices>;
using VLDeviceStatusApplicationProvider = VLServiceProvider<VLDeviceStatusApplication>;
using VLCloudServiceConnectionProvider = VLServiceProvider<VLCloudServiceConnection>;
using VLCloudRequestFactoryProvider = VLServiceProvider<VLCloudRequestFactory>;
