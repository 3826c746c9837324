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

/// The kind a row of the panel's list counts as (row items: 0).
long notifRowType(const pf::ObjectPtr& row) {
    auto notification = std::dynamic_pointer_cast<VLGenericNotification>(row);
    return notification ? notification->notificationType() : 0;
}

std::vector<pf::ObjectPtr> notifObjectsOf(const pf::Array& rows) {
    std::vector<pf::ObjectPtr> objects;
    for (const pf::Value& row : rows)
        if (pf::ObjectPtr object = row.object()) objects.push_back(std::move(object));
    return objects;
}

/// What the background step of a count adds, read on the main queue.
struct NotifRunningWork {
    bool downloads = false;
    bool uploads = false;
    bool fileOperations = false;
    bool autoUploads = false;
};

}  // namespace

// MARK: - Lists

VLNotificationList VLNotificationsManager::fetchNotificationsForType(long type, bool forCurrentDeviceOnly) {
    std::optional<VLNotificationList> found =
        forCurrentDeviceOnly
            ? persistenceHandler_.fetchNotificationsForType(type, currentDeviceID(), true, false, context())
            : persistenceHandler_.fetchNotificationsForType(type, false, context());
    return found.value_or(VLNotificationList{});
}

VLNotificationList VLNotificationsManager::fetchCompleteActivityNotifications(bool forCurrentDeviceOnly) {
    return fetchNotificationsForType(kVLNotificationTypeActivity, forCurrentDeviceOnly);
}

std::vector<pf::ObjectPtr> VLNotificationsManager::fetchNonActivityNotifications(bool forCurrentDeviceOnly) {
    std::optional<VLNotificationList> stored =
        forCurrentDeviceOnly ? persistenceHandler_.fetchNotificationsExcludingType(
                                   kVLNotificationTypeActivity, currentDeviceID(), true, true, context())
                             : persistenceHandler_.fetchNotificationsExcludingType(kVLNotificationTypeActivity, true,
                                                                                   context());
    std::vector<pf::ObjectPtr> list;
    if (stored) list.assign(stored->begin(), stored->end());
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
    if (transfers->retrieveNumberOfDownloadRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeDownloadsGroup));
    if (transfers->retrieveNumberOfUploadRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeUploadsGroup));
    if (const long imports = transfers->retrieveNumberOfImportRequests(); imports > 0) {
        auto row = VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeImportsGroup);
        row->setImportsCount(imports);
        list.push_back(row);
    }
    if (transfers->totalNumberOfAutouploads() > 0 && VLNotificationsNeighbours()->serviceOK() == 1) {
        std::lock_guard lock(stateMutex_);
        if (!autoUploadDummyActivityItem_)
            autoUploadDummyActivityItem_ = VLDummyActivityItem::dummyActivityItemWithType(
                kVLActivityTypeAutoUpload, kVLActivityStatusTypeInProgress, 0, {});
        list.push_back(autoUploadDummyActivityItem_);
    }
    if (VLNotificationsNeighbours()->retrieveNumberOfFileOperationRequests() > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeFileOperationsGroup));
    if (persistenceHandler_.fetchNotificationCountForType(kVLNotificationTypeActivity, false, context()) > 0)
        list.push_back(VLDummyNotificationItem::dummyItemWithType(kVLDummyNotificationItemTypeCompleteActivities));
    return list;
}

std::optional<std::vector<pf::ObjectPtr>> VLNotificationsManager::fetchRunningActivitiesForType(long activityType) {
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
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

std::optional<pf::Dictionary> VLNotificationsManager::lastNotificationsState() const {
    std::lock_guard lock(stateMutex_);
    return lastNotificationsState_;
}

void VLNotificationsManager::needsToDecreaseCounterForPelloarn(bool hidden) {
    autoUploadCardHidden_ = hidden;
}

void VLNotificationsManager::needsToDecreaseCounterForLargeFileAutoUploadFail(bool hidden) {
    largeFileFailureHidden_ = hidden;
}

std::shared_ptr<VLDummyActivityItem> VLNotificationsManager::autoUploadDummyActivityItem() const {
    std::lock_guard lock(stateMutex_);
    return autoUploadDummyActivityItem_;
}

// MARK: - Badge

void VLNotificationsManager::updateNotificationsUI() {
    {
        std::lock_guard lock(countMutex_);
        // A queued count will see this change; a running one may have read the store already.
        if (countQueued_) return;
        if (countRunning_) {
            countDirty_ = true;
            return;
        }
        countQueued_ = true;
    }
    scheduleCount();
}

void VLNotificationsManager::scheduleCount() {
    std::weak_ptr<VLNotificationsManager> weak = weak_from_this();
    pf::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->runCount();
    });
}

VLNotificationsManager::BadgeCount VLNotificationsManager::countStoredNotifications() {
    BadgeCount count;
    std::optional<std::vector<pf::Dictionary>> groups =
        persistenceHandler_.fetchNotificationTypesCountForDeviceID(currentDeviceID(), true, true, context());
    bool leadingFound = false;
    bool unknownGroup = false;
    for (const pf::Dictionary& group : groups.value_or(std::vector<pf::Dictionary>{})) {
        const long type = static_cast<long>(group["notificationType"].integerValue());
        if (type == kVLNotificationTypeActivity) continue;
        count.total += static_cast<long>(group[kVLNotificationCountKey].integerValue());
        if (type == VLNotificationTypeUnknown) {
            unknownGroup = true;
            continue;
        }
        if (!leadingFound || type < count.leadingType) count.leadingType = type;
        leadingFound = true;
    }
    if (!leadingFound && unknownGroup) count.leadingType = VLNotificationTypeUnknown;

    // The rows the panel hides are not counted; both marks are worked out afresh.
    bool cardHidden = false;
    bool largeFilesHidden = false;
    const std::vector<pf::ObjectPtr> list = fetchNonActivityNotifications(true);
    std::shared_ptr<VLNotificationsManagerNeighbours> neighbours = VLNotificationsNeighbours();
    for (std::size_t index = 0; index < list.size(); ++index) {
        auto message = std::dynamic_pointer_cast<VLMessageNotification>(list[index]);
        if (!message) continue;
        const long identifier = message->notificationIdentifierType();
        if (identifier == kVLNotificationIdentifierTypeAutoUpload && !neighbours->isUploadSupported()) {
            cardHidden = true;
        } else if (identifier == kVLNotificationIdentifierTypeAutouploaFailedForLargeFilesActivity) {
            largeFilesHidden = false;
            std::optional<pf::Array> files = pf::UserDefaults::standardUserDefaults()->arrayForKey(
                userDefaultsAutoUploadLargeFilesURLArrayKey(neighbours->UID()));
            if (!files || files->empty()) {
                largeFilesHidden = true;
                // The badge leads with the row that stays in its place.
                if (index == 0) {
                    if (list.size() > 1) count.leadingType = notifRowType(list[1]);
                } else {
                    count.leadingType = notifRowType(list[0]);
                }
            }
        }
    }
    autoUploadCardHidden_ = cardHidden;
    largeFileFailureHidden_ = largeFilesHidden;
    if (cardHidden) --count.total;
    if (largeFilesHidden) --count.total;
    if (persistenceHandler_.fetchNotificationCountForType(kVLNotificationTypeActivity, false, context()) > 0)
        ++count.total;
    return count;
}

void VLNotificationsManager::runCount() {
    {
        std::lock_guard lock(countMutex_);
        countQueued_ = false;
        countRunning_ = true;
    }
    BadgeCount count = countStoredNotifications();
    // The network manager and the transfers are read here, on the main queue,
    // in one go: their queues are not safe to read from elsewhere.
    NotifRunningWork running;
    std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers();
    running.downloads = transfers->retrieveNumberOfDownloadRequests() > 0;
    running.uploads = transfers->retrieveNumberOfUploadRequests() > 0;
    running.fileOperations = VLNotificationsNeighbours()->retrieveNumberOfFileOperationRequests() > 0;
    running.autoUploads = transfers->totalNumberOfAutouploads() > 0;
    std::weak_ptr<VLNotificationsManager> weak = weak_from_this();
    std::shared_ptr<pf::DispatchQueue> queue = pf::DispatchQueue::create("com.halvorn.pelloran.notificationsCount");
    queue->async([weak, count, running]() mutable {
        count.total += running.downloads + running.uploads + running.fileOperations + running.autoUploads;
        pf::DispatchQueue::main().async([weak, count] {
            if (auto self = weak.lock()) self->postCount(count);
        });
    });
}

void VLNotificationsManager::postCount(BadgeCount count) {
    pf::Dictionary state;
    state.set(kVLNotificationsUpdateTypeKey, stringFromNotificationType(count.leadingType));
    state.set(kVLNotificationsUpdateCountKey, std::max(count.total, 0L));
    {
        std::lock_guard lock(stateMutex_);
        lastNotificationsState_ = state;
    }
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification, nullptr,
                                                                  state);
    bool again = false;
    {
        std::lock_guard lock(countMutex_);
        countRunning_ = false;
        if (countDirty_) {
            countDirty_ = false;
            countQueued_ = true;
            again = true;
        }
    }
    if (again) scheduleCount();
}
