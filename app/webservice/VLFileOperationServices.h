#pragma once

// What the file-operation, rename, create-folder and playlist requests ask of
// subsystems built later: the network manager's restore records and its
// pause/resume of the file-operation queue, the data manager's running
// batches and playlist selection, the device category's owner identifier and
// alert, the notifications manager's activity records, the application's idle
// timer, and the connection manager's rename marks and API revisions. Each
// owner installs its implementation through VLServiceProvider at launch;
// tests install recording fakes. With none installed nothing is stored,
// recorded or shown, no batch runs; a missing owner identifier or rename
// service is reported, and then no device is current and the API revision
// counts as old.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

/// The network manager's records of running operations (kept so that a
/// restart can poll them again) and its hold on the file-operation queue.
class VLFileOperationRecords {
public:
    virtual ~VLFileOperationRecords() = default;
    virtual void addDatabaseEntryForBatchOepration(const VLBatchOperationPtr& batch, bool isLastElement) {
        (void)batch, (void)isLastElement;
    }
    virtual void updateBatchOperation(const VLBatchOperationPtr& batch, const pf::Value& progressID) {
        (void)batch, (void)progressID;
    }
    virtual void removeDBEntryForBatchOperation(const VLBatchOperationPtr& batch) { (void)batch; }
    /// The device UID of the batch's stored record; none when there is no record.
    virtual std::optional<std::string> searchDBEntryForBatchOperation(const VLBatchOperationPtr& batch) {
        (void)batch;
        return std::nullopt;
    }
    /// Suspends the engine's file-operation queue: the device runs one operation at a time.
    virtual void pauseFileOperations() {}
    virtual void resumeFileOperations() {}
};

/// The data manager's list of running batches and the playlists the user selected.
class VLBatchOperationRegistry {
public:
    virtual ~VLBatchOperationRegistry() = default;
    virtual bool hasBatchOperations() const { return false; }
    /// The listed batches, in list order.
    virtual std::vector<VLBatchOperationPtr> batchOperations() const { return {}; }
    virtual void addBatchOperation(const VLBatchOperationPtr& batch) { (void)batch; }
    /// Removes every listed batch whose first entry has the given batch's first entry's identifier.
    virtual void removeBatchOperation(const VLBatchOperationPtr& batch) { (void)batch; }
    virtual void removeAllBatchOperation() {}
    /// The selected playlists (item objects).
    virtual pf::Array localPlaylists() const { return {}; }
};

/// The device category: this phone's owner identifier and the alert for items it may not delete.
class VLDeviceOwnership {
public:
    virtual ~VLDeviceOwnership() = default;
    virtual std::string ownerID() const = 0;
    virtual void showUnableToDeleteItems(unsigned long count) = 0;
};

/// Activity statuses of the in-app notification centre.
enum VLActivityStatus : long {
    VLActivityStatusCancelled = 4,
    VLActivityStatusFailed = 5,
    VLActivityStatusComplete = 6,
};

/// Activity types named here; the others come from the operation type.
enum VLFileOperationActivityType : long {
    VLActivityTypeDelete = 6,
    VLActivityTypeRename = 8,
    VLActivityTypeCreateFolder = 10,
};

/// The notifications manager and its activity-type functions.
class VLActivityNotifications {
public:
    virtual ~VLActivityNotifications() = default;
    virtual void addActivityNotification(long activityType, long status, const pf::Dictionary& activityInfo) {
        (void)activityType, (void)status, (void)activityInfo;
    }
    virtual void updateNotificationsUI() {}
    virtual long activityTypeFromFileOperationType(long operationType) const { return operationType; }
    virtual std::string stringFromActivityType(long activityType) const { return std::to_string(activityType); }
    /// A non-persistent activity row (status 1 waiting, 2 in progress).
    virtual pf::Value dummyActivityItem(long activityType, long status, double progress,
                                        const pf::Dictionary& activityUserInfo) const {
        return pf::Dictionary{{"activityType", activityType},
                              {"statusType", status},
                              {"progress", progress},
                              {"activityUserInfo", activityUserInfo}};
    }
    /// A batch or request dictionary in the form the activity list shows.
    virtual pf::Dictionary convertDictionaryForActivityNotification(const pf::Dictionary& dictionary) const {
        return dictionary;
    }
};

/// The application and its delegate: the idle timer (the screen stays awake
/// while operations run). A failed request's analytics event goes through
/// VLWebServiceAnalytics.
class VLFileOperationApplication {
public:
    virtual ~VLFileOperationApplication() = default;
    /// The application's `setIdleTimerDisabled:` with YES.
    virtual void disableIdleTimer() {}
    /// The application delegate's `enableSystemIdleTimer`.
    virtual void enableSystemIdleTimer() {}
};

/// The connection manager's current device (its rename marks), the navigation
/// stack it reads them from, and the API-versions manager.
class VLRenameServices {
public:
    virtual ~VLRenameServices() = default;
    virtual bool hasCurrentDevice() const = 0;
    /// Sets the current device's `renameInProgressItem` and `renameInProgressScreen`
    /// (none and -1 clear them).
    virtual void setRenameInProgress(const pf::Value& item, long screen) = 0;
    /// The last entry of the navigation stack.
    virtual pf::Value lastNavigationItem() const = 0;
    virtual long retreiveLastAccsessedMainScreenType() const = 0;
    virtual bool isRevisionOfAPI(const std::string& api, const std::string& revision) const = 0;
};

using VLFileOperationRecordsProvider = VLServiceProvider<VLFileOperationRecords>;
using VLBatchOperationRegistryProvider = VLServiceProvider<VLBatchOperationRegistry>;
using VLDeviceOwnershipProvider = VLServiceProvider<VLDeviceOwnership>;
using VLActivityNotificationsProvider = VLServiceProvider<VLActivityNotifications>;
using VLFileOperationApplicationProvider = VLServiceProvider<VLFileOperationApplication>;
using VLRenameServicesProvider = VLServiceProvider<VLRenameServices>;

namespace vlfileops {
/// The installed services, or ones that do nothing.
std::shared_ptr<VLFileOperationRecords> records();
std::shared_ptr<VLBatchOperationRegistry> registry();
std::shared_ptr<VLActivityNotifications> activities();
std::shared_ptr<VLFileOperationApplication> application();
/// The installed services; a missing one is reported, then knows nothing.
std::shared_ptr<VLDeviceOwnership> ownership();
std::shared_ptr<VLRenameServices> renames();

/// Posts on the default centre with no object.
void post(const std::string& name, const pf::Dictionary& userInfo = {});
/// {kVLFileOperationBatchOperationKey: batch}.
pf::Dictionary batchInfo(const VLBatchOperationPtr& batch);
/// Records an activity: the dictionary converted, "creationTime" from `source`
/// when it holds a date there, "completionTime" now.
void recordActivity(long activityType, long status, const pf::Dictionary& dictionary, const pf::Dictionary& source,
                    const pf::ErrorPtr& error = nullptr);
/// Whether the engine's error says the request was cancelled.
bool isCancellation(const pf::ErrorPtr& error);
}  // namespace vlfileops
