/*
 * Keeps a row's progress and status current from two sources and announces each change to key
 * observers. Transfers report a fraction through the progress handler, which leads to setProgress
 * and a status derived from that fraction. File operations post notices instead, and
 * notificationUpdatesOccurred works out both values from the batch's counts. The simple values are
 * atomics and the information dictionary has a mutex, because updates may come from several
 * threads. Rows should come from the factory, since observing needs a shared pointer that does not
 * exist during construction.
 */
#include "app/notifications/VLDummyActivityItem.h"

#include <algorithm>

#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
constexpr char kDummyProgressKey[] = "progress";
constexpr char kDummyActivityStatusKey[] = "activityStatus";
}  // namespace

std::shared_ptr<VLDummyActivityItem> VLDummyActivityItem::dummyActivityItemWithType(
    long long activityType, long long statusType, double progress, const pf::Dictionary& activityUserInfo) {
    auto item = std::make_shared<VLDummyActivityItem>(activityType, statusType, progress, activityUserInfo);
    item->registerObservers();
    return item;
}

// Raises a negative starting progress to 0, so -0.5 is stored as 0. setProgress applies no such
// limit.
VLDummyActivityItem::VLDummyActivityItem(long long activityType, long long statusType, double progress,
                                         pf::Dictionary activityUserInfo)
    : VLDummyNotificationItem(kVLDummyNotificationItemTypeActivity),
      activityType_(activityType),
      activityStatus_(statusType),
      progress_(std::max(progress, 0.0)),
      activityUserInfo_(std::move(activityUserInfo)) {
    // The engine's byte counts are not used: progress comes through setProgress:.
    for (const char* selector : {kRQEDidReceiveBytesSelector, kRQEDidSendBytesSelector,
                                 kRQEIncrementDownloadSizeBySelector, kRQEIncrementUploadSizeBySelector})
        setHandler(selector, [](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value&) {});
    setHandler(kRQESetProgressSelector, [this](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value& value) {
        setProgress(value.doubleValue());
    });
}

// Hands the transfers a reference to a row that is being destroyed, so it is valid only during
// these calls. Any subclass part is already gone by then, and virtual calls made through it reach
// this class's versions.
VLDummyActivityItem::~VLDummyActivityItem() {
    if (observing_) pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (shouldRemoveTransferDelegates()) {
        if (std::shared_ptr<VLNotificationTransfers> transfers = VLNotificationsTransfers()) {
            transfers->removeDownloadProgressDelegateItem(*this);
            transfers->removeUploadProgressDelegateItem(*this);
        }
    }
}

// Reads the activity type once, so a later setActivityType does not change which notices the row
// follows. Types not listed register nothing and leave observing_ false, which makes the
// destructor skip the removal.
void VLDummyActivityItem::registerObservers() {
    std::vector<const char*> names;
    switch (activityType_.load()) {
        case kVLActivityTypeMove:
        case kVLActivityTypeCopy:
        case kVLActivityTypeDelete:
            names = {kVLFileOperationsFinishedNotification, kVLFileOperationsFailedNotification,
                     kVLFileOperationStartedNotification, kVLFileOperationGetProgressNotification};
            break;
        case kVLActivityTypeRename:
            // A rename's row also refreshes when any folder creation finishes.
            names = {kVLRenameFileOrFolderFinishedNotification, kVLCreateNewFolderFinishedNotification};
            break;
        case kVLActivityTypeCreateFolder:
            names = {kVLCreateNewFolderFinishedNotification};
            break;
        default:
            return;
    }
    auto self = std::static_pointer_cast<VLDummyActivityItem>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : names) center->addObserver(self, &VLDummyActivityItem::notificationUpdatesOccurred, name);
    observing_ = true;
}

void VLDummyActivityItem::setActivityStatus(long long status) {
    willChangeValueForKey(kDummyActivityStatusKey);
    activityStatus_ = status;
    didChangeValueForKey(kDummyActivityStatusKey);
}

void VLDummyActivityItem::setProgress(double progress) {
    willChangeValueForKey(kDummyProgressKey);
    progress_ = progress;
    didChangeValueForKey(kDummyProgressKey);
    setActivityStatus(progress >= 1  ? kVLActivityStatusTypeComplete
                      : progress > 0 ? kVLActivityStatusTypeInProgress
                                     : kVLActivityStatusTypeWaiting);
}

// Returns a copy made under the lock, so the caller can go on reading while another thread
// replaces the dictionary.
pf::Dictionary VLDummyActivityItem::activityUserInfo() const {
    std::lock_guard lock(infoMutex_);
    return activityUserInfo_;
}

void VLDummyActivityItem::setActivityUserInfo(pf::Dictionary info) {
    std::lock_guard lock(infoMutex_);
    activityUserInfo_ = std::move(info);
}

std::string VLDummyActivityItem::title() const {
    return activityTitleForTypeAndStatus(activityType(), activityStatus(), this);
}

std::string VLDummyActivityItem::message() const {
    return activityMessageForNotification(this);
}

// Goes through the virtual getters rather than the fields, so a subclass that computes its
// progress or status is read correctly by key.
pf::Value VLDummyActivityItem::valueForKey(const std::string& key) const {
    if (key == kDummyProgressKey) return progress();
    if (key == kDummyActivityStatusKey) return activityStatus();
    return VLDummyNotificationItem::valueForKey(key);
}

void VLDummyActivityItem::notificationUpdatesOccurred(const pf::Notification& notification) {
    auto batch = notification.userInfo()[kVLFileOperationBatchOperationKey].objectAs<VLBatchOperation>();
    // A notice without its batch record says nothing about this row.
    if (!batch) return;
    const pf::Value& batchID = batch->progressID();
    const pf::Value ownID = activityUserInfo()[kVLNotificationProgressIDKey];
    // A notice is dropped only when both identifiers are present and differ; if either is absent,
    // the batch is accepted as this row's.
    if (batchID.hasValue() && ownID.isNumber() && !batchID.isEqual(ownID)) return;
    // Replaces the whole dictionary, so the next notice is compared with the identifier the
    // batch's dictionary carries.
    setActivityUserInfo(batch->toDictionary());
    const long long total = batch->totalOperations().integerValue();
    // No total yet: the row keeps its progress and status.
    if (total <= 0) return;
    const long long failed = batch->failedOperations().integerValue();
    const long long completed = batch->completedOperations().integerValue();
    willChangeValueForKey(kDummyProgressKey);
    // Failed operations count as done: 2 failed and 3 completed of 10 give 0.5. storeProgress is
    // used because setProgress would derive the status from the fraction alone and mark a batch
    // that failed entirely as complete.
    storeProgress(static_cast<float>(failed + completed) / static_cast<float>(total));
    didChangeValueForKey(kDummyProgressKey);
    // The failed test must come first, since a fully failed batch also meets the second one. Of 4
    // operations, 4 failed gives failed, 1 failed and 3 completed gives complete, and 1 failed and
    // 1 completed gives in progress.
    setActivityStatus(failed == total               ? kVLActivityStatusTypeFailed
                      : failed + completed == total ? kVLActivityStatusTypeComplete
                                                    : kVLActivityStatusTypeInProgress);
}
