/*
 * Presents an import operation as a row whose status, progress, title and icon are read from the
 * operation on each call. The operation's notices pass through the inherited setters, mainly so
 * that observers are told to read again. The values those setters store in the base class are not
 * the ones the getters here return. Without an operation the row observes nothing and reports
 * unknown status, zero progress and an empty title.
 */
#include "app/notifications/VLDummyImportItem.h"

#include "app/foundation/VLFileLog.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// The first test that holds decides, and a null operation counts as waiting. The result only fills
// the base class's stored status, which activityStatus() here does not read.
long long notifImportStartingStatus(const VLImportOperationFields* operation) {
    if (!operation) return kVLActivityStatusTypeWaiting;
    if (operation->isFinished()) return kVLActivityStatusTypeComplete;
    if (operation->isExecuting()) return kVLActivityStatusTypeInProgress;
    if (operation->isCancelled()) return kVLActivityStatusTypeCancelled;
    return kVLActivityStatusTypeWaiting;
}

}  // namespace

// A state outside 0 to 7, such as 8 or -1, gives unknown, so a newly added state needs its own
// case.
long long activityStatusForUploadState(long uploadState) {
    switch (uploadState) {
        case 0:
            return kVLActivityStatusTypeWaiting;
        case 1:
        case 2:
        case 3:
            return kVLActivityStatusTypeInProgress;
        case 4:
            return kVLActivityStatusTypeComplete;
        case 5:
        case 7:
            return kVLActivityStatusTypeFailed;
        case 6:
            return kVLActivityStatusTypeCancelled;
        default:
            return kVLActivityStatusTypeUnknown;
    }
}

std::shared_ptr<VLDummyImportItem> VLDummyImportItem::dummyImportItemWithOperation(
    const std::shared_ptr<VLImportOperationFields>& operation) {
    auto item = std::make_shared<VLDummyImportItem>(operation);
    // Has to follow construction, because shared_from_this works only once a shared pointer owns
    // the row.
    item->observeOperation();
    return item;
}

// The base class is initialised before the member, so operation.get() is read while the parameter
// still holds the pointer that is then moved away.
VLDummyImportItem::VLDummyImportItem(std::shared_ptr<VLImportOperationFields> operation)
    : VLDummyActivityItem(kVLActivityTypeImport, notifImportStartingStatus(operation.get()), 0, {}),
      importOperation_(std::move(operation)) {}

// The base destructor removes observers only when its own registration ran, and this class
// registers separately, so it has to remove them itself.
VLDummyImportItem::~VLDummyImportItem() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Passes the operation as the sender to match, which keeps the notices of other imports away from
// this row.
void VLDummyImportItem::observeOperation() {
    if (!importOperation_) return;
    auto self = std::static_pointer_cast<VLDummyImportItem>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLDummyImportItem::operationDidChangeProgress, kVLImportOperationProgressNotification,
                        importOperation_);
    center->addObserver(self, &VLDummyImportItem::operationDidFinish, kVLImportOperationFinishedNotification,
                        importOperation_);
    center->addObserver(self, &VLDummyImportItem::operationDidFail, kVLImportOperationFailedNotification,
                        importOperation_);
}

long long VLDummyImportItem::activityStatus() const {
    return importOperation_ ? activityStatusForUploadState(importOperation_->uploadState())
                            : static_cast<long long>(kVLActivityStatusTypeUnknown);
}

// Ignores the given status, as the real one lives in the operation. The pair of calls makes
// observers fetch activityStatus() again.
void VLDummyImportItem::setActivityStatus(long long) {
    willChangeValueForKey("activityStatus");
    didChangeValueForKey("activityStatus");
}

double VLDummyImportItem::progress() const {
    return importOperation_ ? importOperation_->operationProgress() : 0;
}

// A name that is present but empty is still returned; only an absent one moves on to the next
// choice.
std::string VLDummyImportItem::title() const {
    if (!importOperation_) return {};
    if (auto name = importOperation_->destinationFileName()) return *name;
    if (auto name = importOperation_->sourceFileTitle()) return *name;
    return {};
}

std::shared_ptr<pf::Image> VLDummyImportItem::icon() const {
    return importOperation_ ? importOperation_->sourceFileThumbImage() : nullptr;
}

void VLDummyImportItem::operationDidChangeProgress(const pf::Notification& notification) {
    // The inherited setProgress announces progress and then calls the setActivityStatus override,
    // so one notice refreshes both values.
    setProgress(static_cast<float>(notification.userInfo()[kVLImportOperationProgressKey].doubleValue()));
}

void VLDummyImportItem::operationDidFinish(const pf::Notification&) {
    // The argument is not stored: observers see whatever the operation's upload state gives at
    // that moment.
    setActivityStatus(kVLActivityStatusTypeComplete);
}

void VLDummyImportItem::operationDidFail(const pf::Notification& notification) {
    setActivityStatus(kVLActivityStatusTypeFailed);
    VLFileLog(1, 1, "Import operation failed: %@", notification.userInfo()[kVLImportOperationErrorKey]);
}
