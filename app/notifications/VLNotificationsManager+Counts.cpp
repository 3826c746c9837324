// What the notification centre holds right now: the panel's list with the
// rows of running work, and the badge state.

#include <algorithm>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLMessageNotification.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Row order is kept. Entries that hold no object are dropped, so the result can be shorter than
// the array and has no null pointers in it.
std::vector<pf::ObjectPtr> notifObjectsOf(const pf::Array& rows) {
    std::vector<pf::ObjectPtr> objects;
    for (const pf::Value& row : rows)
        if (pf::ObjectPtr object = row.object()) objects.push_back(std::move(object));
    return objects;
}

/// The running work a count adds, read on the main queue.
struct NotifRunningWork {
    // Each flag adds 0 or 1 to the badge total, however many requests are behind it: nine
    // downloads and two uploads add 2, just as the panel gives each group one row.
    bool downloads = false;
    bool uploads = false;
    bool fileOperations = false;
    bool autoUploads = false;
};

}  // namespace

// MARK: - Lists

VLNotificationList VLNotificationsManager::fetchNotificationsForType(long type, bool forCurrentDeviceOnly) {
    // The device variant passes the current device ID and one more flag to the persistence
    // handler. When the handler returns no list, the caller gets an empty one, so the two cases
    // look the same from outside.
    std::optional<VLNotificationList> found =
        forCurrentDeviceOnly
            ? persistenceHandler_.fetchNotificationsForType(type, currentDeviceID(), true, false, context())
            : persistenceHandler_.fetchNotificationsForType(type, false, context());
    return found.value_or(VLNotificationList{});
}

VLNotificationList VLNotificationsManager::fetchCompleteActivityNotifications(bool forCurrentDeviceOnly) {
    return fetchNotificationsForType(kVLNotificationTypeActivity, forCurrentDeviceOnly);
}

// Stored notifications come first, then at most one row for each kind of running work, then one
// row standing for all the stored activities. With two stored messages, three downloads and stored
// activities the list has 2 + 1 + 1 = 4 rows.
std::vector<pf::ObjectPtr> VLNotificationsManager::fetchNonActivityNotifications(bool forCurrentDeviceOnly) {
    std::optional<VLNotificationList> stored =
        forCurrentDeviceOnly
            ? persistenceHandler_.fetchNotificationsExcludingType(kVLNotificationTypeActivity, currentDeviceID(), true,
                                                                  true, context())
            : persistenceHandler_.fetchNotificationsExcludingType(kVLNotificationTypeActivity, true, context());
    std::vector<pf::ObjectPtr> list;
    if (stored) list.assign(stored->begin(), stored->end());
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
    // Without the transfers the list ends here with the stored notifications alone; the
    // file-operation and complete-activities rows are not added either.
    if (!transfers) return list;
    if (transfers->retrieveNumberOfDownloadRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeDownloadsGroup));
    if (transfers->retrieveNumberOfUploadRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeUploadsGroup));
    if (const long imports = transfers->retrieveNumberOfImportRequests(); imports > 0) {
        auto row = VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeImportsGroup);
        row->setImportsCount(imports);
        list.push_back(row);
    }
    // The row needs both conditions: auto-uploads in the total and a service state of exactly 1.
    if (transfers->totalNumberOfAutouploads() > 0 && VLNotificationsNeighbours()->serviceOK() == 1) {
        std::lock_guard lock(stateMutex_);
        // The item is made on first need and then reused, so successive lists carry the same
        // object that autoUploadDummyActivityItem() hands out. The lock covers the check, the
        // creation and the push, because that accessor may read the member from another thread.
        if (!autoUploadDummyActivityItem_)
            autoUploadDummyActivityItem_ = VLDummyActivityItem::dummyActivityItemWithType(
                kVLActivityTypeAutoUpload, kVLActivityStatusTypeInProgress, 0, {});
        list.push_back(autoUploadDummyActivityItem_);
    }
    if (VLNotificationsNeighbours()->retrieveNumberOfFileOperationRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeFileOperationsGroup));
    if (persistenceHandler_.hasNotificationsOfType(kVLNotificationTypeActivity, context()))
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeCompleteActivities));
    return list;
}

// None means the type has no list of running work or the transfers are absent; an empty vector
// means the type is known but nothing is running.
std::optional<std::vector<pf::ObjectPtr>> VLNotificationsManager::fetchRunningActivitiesForType(long activityType) {
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
    // The empty braces build an empty optional here, not an optional holding an empty vector.
    if (!transfers) return {};
    switch (activityType) {
        case kVLActivityTypeUpload:
            return notifObjectsOf(transfers->retrieveUploadRequestsConvertInDummyItems(true, true));
        case kVLActivityTypeDownload:
            return notifObjectsOf(transfers->retrieveDownloadRequestsConvertInDummyItems(true, true));
        case kVLActivityTypeFileOperations:
            return notifObjectsOf(VLNotificationsNeighbours()->retrieveFileOperationRequestsConvertInDummyItems(true));
        case kVLActivityTypeImport:
            return notifObjectsOf(transfers->retrieveImportRequestsAndConvertInDummyItems(true));
        default:
            return std::nullopt;
    }
}

// Gives the state that postCount() stored last, or none while nothing has been stored. The lock
// keeps the read from overlapping that write.
std::optional<pf::Dictionary> VLNotificationsManager::lastNotificationsState() const {
    std::lock_guard lock(stateMutex_);
    return lastNotificationsState_;
}

// Only records the flag and starts no count. The next countStoredNotifications() overwrites it
// with what it finds in the store.
void VLNotificationsManager::needsToDecreaseCounterForPelloarn(bool hidden) {
    autoUploadCardHidden_ = hidden;
}

void VLNotificationsManager::needsToDecreaseCounterForLargeFileAutoUploadFail(bool hidden) {
    largeFileFailureHidden_ = hidden;
}

// Doesn't create the item: the result is null until fetchNonActivityNotifications() has needed the
// row.
std::shared_ptr<VLDummyActivityItem> VLNotificationsManager::autoUploadDummyActivityItem() const {
    std::lock_guard lock(stateMutex_);
    return autoUploadDummyActivityItem_;
}

// MARK: - Badge

void VLNotificationsManager::updateNotificationsUI() {
    {
        // Requests are merged through three flags under this mutex. Five calls while a count is
        // queued lead to that one count; three calls during a running count set the dirty flag and
        // lead to one more.
        std::lock_guard lock(countMutex_);
        // A queued count will see this change; a running one may have read the store already.
        if (countQueued_) return;
        if (countRunning_) {
            countDirty_ = true;
            return;
        }
        countQueued_ = true;
    }
    // The queued flag was set under the lock, so only one caller gets this far for each queued
    // count.
    scheduleCount();
}

void VLNotificationsManager::scheduleCount() {
    // The queued block holds only a weak reference, so a waiting count doesn't keep the manager
    // alive; if the manager has gone, the block does nothing.
    std::weak_ptr<VLNotificationsManager> weak = weak_from_this();
    pf::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->runCount();
    });
}

// Works out the stored part of the badge: the total and the type that leads it. Running work is
// left to runCount(), which also settles the lead when leadsWithRunningRow is set.
VLNotificationsManager::BadgeCount VLNotificationsManager::countStoredNotifications() {
    BadgeCount count;
    std::optional<std::vector<pf::Dictionary>> groups =
        persistenceHandler_.fetchNotificationTypesCountForDeviceID(currentDeviceID(), true, true, context());
    bool leadingFound = false;
    bool unknownGroup = false;
    for (const pf::Dictionary& group : groups.value_or(std::vector<pf::Dictionary>{})) {
        const long type = static_cast<long>(group["notificationType"].integerValue());
        // Activities are skipped group by group because the panel shows them as a single row; they
        // come back below as one.
        if (type == kVLNotificationTypeActivity) continue;
        count.total += static_cast<long>(group[kVLNotificationCountKey].integerValue());
        if (type == VLNotificationTypeUnknown) {
            unknownGroup = true;
            continue;
        }
        // The lowest type value leads. Three notifications of a lower type, two of a higher one
        // and one unknown give a total of 6, led by the lower type; the unknown group counts but
        // leads only when it is alone.
        if (!leadingFound || type < count.leadingType) count.leadingType = type;
        leadingFound = true;
    }
    if (!leadingFound && unknownGroup) count.leadingType = VLNotificationTypeUnknown;

    // The rows the panel hides are not counted; both marks are worked out afresh,
    // from the rows concerned and the list's first two, without loading the list.
    const std::optional<std::string> deviceID = currentDeviceID();
    std::shared_ptr<VLNotificationsManagerNeighbours> neighbours = VLNotificationsNeighbours();
    const bool activitiesStored = persistenceHandler_.hasNotificationsOfType(kVLNotificationTypeActivity, context());
    bool cardHidden = false;
    bool largeFilesHidden = false;
    // Mostly neither row is stored: one look-up (which sees unsaved rows too) tells.
    const bool uploadSupported = neighbours->isUploadSupported();
    std::vector<long> hideable{kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity};
    if (!uploadSupported) hideable.push_back(kVLNotificationIdentifierTypeAutoUpload);
    // Both detailed fetches below are skipped unless this look-up finds a row that might have to
    // be hidden.
    if (persistenceHandler_.hasOpenNotificationsOfIdentifierTypes(hideable, context())) {
        if (!uploadSupported) {
            std::optional<VLNotificationList> cards = persistenceHandler_.fetchOpenMessageNotifications(
                {kVLNotificationIdentifierTypeAutoUpload}, deviceID, 1, context());
            cardHidden = cards && !cards->empty();
        }
        // The size matters as well as the presence: a single failure may give up the lead to the
        // row after it, while several leave the lead with the first row's type.
        std::optional<VLNotificationList> failures = persistenceHandler_.fetchOpenMessageNotifications(
            {kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity}, deviceID, 2, context());
        if (failures && !failures->empty()) {
            std::optional<pf::Array> files = pf::UserDefaults::standardUserDefaults()->arrayForKey(
                userDefaultsAutoUploadLargeFilesURLArrayKey(neighbours->UID()));
            // A missing list and an empty one are treated alike: with no large files recorded for
            // this user, the failure row has nothing to show and is hidden.
            if (!files || files->empty()) {
                largeFilesHidden = true;
                // The badge leads with the row that stays in its place: the second
                // when the failure is first and alone, else the first.
                const VLNotificationList first =
                    persistenceHandler_.fetchFirstNonActivityNotifications(deviceID, 2, context())
                        .value_or(VLNotificationList{});
                if (!first.empty()) {
                    // Take a lone failure in first place. If a second row exists, its type leads;
                    // if only activities are stored besides it, the type is 0; if nothing else is
                    // stored, the choice waits for runCount(), which knows about running work.
                    if (failures->size() > 1 || first.front() != failures->front())
                        count.leadingType = first.front()->notificationType();
                    else if (first.size() > 1)
                        count.leadingType = first[1]->notificationType();
                    else if (activitiesStored)
                        count.leadingType = 0;
                    else
                        count.leadsWithRunningRow = true;
                }
            }
        }
    }
    // Both flags are written on every count, also when nothing was found, so a value from an
    // earlier count can't linger.
    autoUploadCardHidden_ = cardHidden;
    largeFileFailureHidden_ = largeFilesHidden;
    if (cardHidden) --count.total;
    if (largeFilesHidden) --count.total;
    // One is added however many activities are stored. Four other notifications, one of them a
    // hidden card, plus ten activities give 4 - 1 + 1 = 4.
    if (activitiesStored) ++count.total;
    return count;
}

void VLNotificationsManager::runCount() {
    {
        std::lock_guard lock(countMutex_);
        // Queued turns into running in one locked step, before the store is read. A change
        // reported from here on marks the count dirty instead of being taken as covered by it.
        countQueued_ = false;
        countRunning_ = true;
    }
    BadgeCount count = countStoredNotifications();
    // The network manager and the transfers are read here, on the main queue,
    // in one go: their queues are not safe to read from elsewhere.
    NotifRunningWork running;
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
    std::shared_ptr<VLNotificationsManagerNeighbours> neighbours = VLNotificationsNeighbours();
    // Without the transfers (a composition fault, reported) only the stored notifications count.
    running.downloads = transfers && transfers->retrieveNumberOfDownloadRequests() > 0;
    running.uploads = transfers && transfers->retrieveNumberOfUploadRequests() > 0;
    running.fileOperations = neighbours->retrieveNumberOfFileOperationRequests() > 0;
    running.autoUploads = transfers && transfers->totalNumberOfAutouploads() > 0;
    const bool imports = transfers && transfers->retrieveNumberOfImportRequests() > 0;
    // Applies only when the hidden failure was the sole stored row. If no work is running either,
    // the leading type stays as the stored count left it.
    if (count.leadsWithRunningRow && (running.downloads || running.uploads || running.fileOperations || imports ||
                                      (running.autoUploads && neighbours->serviceOK() == 1)))
        count.leadingType = 0;
    // With everything read on the main queue, a trip through a background
    // queue would only add two thread switches to every count.
    count.total += running.downloads + running.uploads + running.fileOperations + running.autoUploads;
    // This call also ends the run by clearing countRunning_; without it, later updates would only
    // mark the count dirty and none would be scheduled.
    postCount(count);
}

void VLNotificationsManager::postCount(BadgeCount count) {
    pf::Dictionary state;
    state.set(kVLNotificationsUpdateTypeKey, stringFromNotificationType(count.leadingType));
    // Hidden rows are subtracted from the total, so the published count is floored at 0.
    state.set(kVLNotificationsUpdateCountKey, std::max(count.total, 0L));
    {
        // The state is stored before the post, so an observer asking lastNotificationsState() gets
        // the new one. The lock is released first, since that accessor takes the same mutex.
        std::lock_guard lock(stateMutex_);
        lastNotificationsState_ = state;
    }
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification, nullptr,
                                                                  state);
    bool again = false;
    {
        // countRunning_ is still set during the post, so an update requested by an observer then
        // is marked dirty and picked up here.
        std::lock_guard lock(countMutex_);
        countRunning_ = false;
        if (countDirty_) {
            countDirty_ = false;
            // Marking the follow-up as queued under the same lock keeps another caller from
            // scheduling a second one before scheduleCount() runs.
            countQueued_ = true;
            again = true;
        }
    }
    if (again) scheduleCount();
}
