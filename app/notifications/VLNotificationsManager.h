#pragma once

// The notification centre's one entry point: every part of the application
// that raises, completes or clears an in-app notification calls it. It
// stores through its persistence handler, applies the uniqueness and
// replacement rules, follows the connection manager's device ("UID") and
// service state ("serviceOK"), counts what wants attention for the badge
// (VLNotificationsManager+Counts.cpp) and seeds the lessons, getting-started
// notifications and set-up tasks (VLNotificationsManager+GettingStarted.cpp).
//
// Its store work uses the main-queue context and runs on the main thread;
// updateNotificationsUI and saveAndUpdate may be called from any thread.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/notifications/VLNotificationsPersistenceHandler.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Value.h"

class VLDummyActivityItem;

class VLNotificationsManager : public pf::KeyValueObserver,
                               public std::enable_shared_from_this<VLNotificationsManager> {
public:
    /// The shared manager, made (observing the connection manager, and
    /// seeded) on first use, on the main thread.
    static std::shared_ptr<VLNotificationsManager> sharedInstance();
    /// Tests: the shared manager if one was made, without making it.
    static std::shared_ptr<VLNotificationsManager> existingInstance();
    /// Tests: forgets the shared manager (it stops observing).
    static void resetSharedInstance();
    ~VLNotificationsManager() override;

    VLNotificationsPersistenceHandler& persistenceHandler() { return persistenceHandler_; }

    /// The connection manager's UID; empty without one.
    std::string currentDeviceID() const;
    /// The current device's network name; empty without one.
    std::string currentDeviceName() const;

    // ---- Adding (YES when a notification was stored)
    /// By the dictionary's "class": "VLActivityNotification", "VLFlowNotification"
    /// (pages from "details") or, without one, "VLMessageNotification"; any
    /// other class stores nothing. Saves, then recounts. No uniqueness check.
    bool addNotificationWithData(const pf::Dictionary& data);
    /// The general adder of message notifications (uniqueness applies). Parameters
    /// are an array (stored joined) or a string; no device: the current one.
    bool addNotificationWithTitle(const std::optional<std::string>& title, const pf::Value& titlePrameters,
                                  const std::optional<std::string>& message, const pf::Value& messageParameters,
                                  long type, long identifierType, long actionType,
                                  const std::optional<std::string>& deviceID);
    bool addNotificationWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                  const pf::Value& titleParameters, const pf::Value& messageParameters, long type,
                                  long identifierType);
    bool addNotificationWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                  long type, long identifierType);
    /// The identifier type's template for the current device, or, when one
    /// is stored, only its parameters changed.
    bool addStoredNotificationWIthIdentifier(long identifierType, const std::optional<pf::Array>& titleParameters,
                                             const std::optional<pf::Array>& messageParameters);
    /// The record of a transfer or file operation; the caller recounts.
    bool addActivityNotification(long activityType, long status, const pf::Dictionary& activityInfo);
    /// Whether one of the identifier type may be added now, deleting the stored ones it replaces.
    bool checkForUniquenessAndDeleteIfPossibleNotificationsWithIdentifier(long identifierType);

    bool addFirmwareUpgradeNotification();
    bool addZRVDeviceRebootNotification();
    bool addUnsecuredWirelessNetworkNotification();
    bool addUnsecuredWirelessRouterConnectionNotification();
    bool addFerrowynGSCardNotification();
    bool addSharedFoldersGSCardNotification();
    bool addFerrowynNotification();
    bool addLowBatteryNotification(long batteryLevel);
    bool addDatabaseIndexingNotification();
    bool addLowDiskSpaceNotification();
    bool addMobileDeviceLowDiskSpaceNotification();
    bool addMobileDeviceLowDiskSpaceNotificationForAutoUpload();
    bool addRateAppNotifications();

    // ---- Completing and querying
    /// Sets `complete` on every stored one of the identifier type; YES (and
    /// saveAndUpdate) when one changed.
    bool markNotification(long identifierType, bool completed);
    bool markNotificationAsCompleteForIdentifier(long identifierType);
    /// The last stored one's flag in the default order; NO when none is stored.
    bool checkIfNotificationIsCompleted(long identifierType);

    // ---- Removing (each recounts)
    bool removeNotification(const std::shared_ptr<VLGenericNotification>& notification);
    bool removeNotificationWithIdentifier(long identifierType);
    bool removeNotificationsForType(long type, bool forCurrentDeviceOnly);
    bool removeNotificationsForCurrentDevice();
    bool removeAllNotifications();
    bool removeDatabaseIndexingNotification();
    bool removeLowDiskSpaceNotification();
    bool removeMobileDeviceLowDiskSpaceNotification();
    bool removeMobileDeviceLowDiskSpaceNotificationForAutoUpload();
    bool removeLowBatteryNotification();
    void removeFerrowynNotification();
    /// Marks the open-connect-to-the-internet notification complete; deletes nothing.
    void removeConnectToTheInternetNotification();

    /// Queues a save of the main context on the main queue and recounts after it.
    void saveAndUpdate();

    // ---- Counts and running activities (VLNotificationsManager+Counts.cpp)
    /// The panel's main list: open stored notifications other than
    /// activities, then the summary rows of running work and the
    /// completed-activities row.
    std::vector<pf::ObjectPtr> fetchNonActivityNotifications(bool forCurrentDeviceOnly);
    VLNotificationList fetchCompleteActivityNotifications(bool forCurrentDeviceOnly);
    VLNotificationList fetchNotificationsForType(long type, bool forCurrentDeviceOnly);
    /// Rows of running work by family: 1 uploads, 3 downloads, 9 device file
    /// operations, 11 imports; none for any other.
    std::optional<std::vector<pf::ObjectPtr>> fetchRunningActivitiesForType(long activityType);
    /// Recounts and posts "kVLNotificationsUpdateCountNotification"; requests
    /// made before a count starts are covered by it, and one made while it
    /// runs makes one more.
    void updateNotificationsUI();
    std::optional<pf::Dictionary> lastNotificationsState() const;
    void needsToDecreaseCounterForPelloarn(bool hidden);
    void needsToDecreaseCounterForLargeFileAutoUploadFail(bool hidden);
    bool decreasesCounterForPelloarn() const { return autoUploadCardHidden_.load(); }
    bool decreasesCounterForLargeFileAutoUploadFail() const { return largeFileFailureHidden_.load(); }
    std::shared_ptr<VLDummyActivityItem> autoUploadDummyActivityItem() const;

    // ---- Lessons, getting started and set-up tasks (VLNotificationsManager+GettingStarted.cpp)
    void setupInitialNotifications();
    void setupLessons();
    void setupGettingStartedFlows();
    void updateGettingStartedLessonsArray();
    std::vector<long> gettingStartedStepsArray() const;
    void setupTasks();
    bool setupTaskForItemWithIdentifier(long identifierType);
    bool isSetupTaskSupportedByFWForIdentifier(long identifierType);
    bool isSetupTaskAlreadyPerformedForIdentifier(long identifierType);

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    VLNotificationsManager();

private:
    struct BadgeCount {
        long leadingType = 0;
        long total = 0;
        /// The list's first row stays hidden and its only other stored one is
        /// none: the badge leads with a row of running work, when there is one.
        bool leadsWithRunningRow = false;
    };

    pf::ManagedObjectContextPtr context() const;
    void startObserving();
    void stopObserving();
    void deviceChangedFrom(const pf::Value& oldValue, const pf::Value& newValue);
    void serviceChangedFrom(const pf::Value& oldValue, const pf::Value& newValue);
    /// Adds the identifier type's template when none is stored; YES when it was.
    bool addFromTemplateWhenMissing(long identifierType);
    bool isMissing(long identifierType);

    // Counting.
    void scheduleCount();
    void runCount();
    BadgeCount countStoredNotifications();
    void postCount(BadgeCount count);

    VLNotificationsPersistenceHandler persistenceHandler_;
    std::shared_ptr<pf::Observable> observedConnection_;

    mutable std::mutex stateMutex_;
    std::optional<pf::Dictionary> lastNotificationsState_;
    std::shared_ptr<VLDummyActivityItem> autoUploadDummyActivityItem_;
    std::vector<long> gettingStartedStepsArray_;

    std::atomic<bool> autoUploadCardHidden_{false};
    std::atomic<bool> largeFileFailureHidden_{false};

    // One count queued or running at a time; a request while one runs marks it dirty.
    std::mutex countMutex_;
    bool countQueued_ = false;
    bool countRunning_ = false;
    bool countDirty_ = false;
};

/// Installs the notification centre: its entities into the object model,
/// and the manager behind every seam that stands for it (the activity
/// records of the file operations, the alert catalogue's notices, the
/// device notices, the badge button's state, the lessons, the firmware
/// notices, the device work and the application delegate's calls). The
/// manager itself is made by the delegate's launch (createNotificationsManager).
void VLInstallNotificationCentre();
/// Tests: takes the manager out of every seam again.
void VLUninstallNotificationCentre();
