/*
 * Keeps the list of running transfers and reports the duration of each one removed. An entry is
 * identified by its URL together with its operation type, so one URL can be listed once per type.
 * Adding, finding and removing take the same mutex, and a removal takes the entry out of the list
 * before building the report from its size and start date.
 */
#include "app/content/VLOperationsManager.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Format.h"
#include "platform/system/Analytics.h"

namespace {

constexpr long kLogLevelDebug = 1;
constexpr long kLogContextSystem = 8;

}  // namespace

std::shared_ptr<VLOperationsManager> VLOperationsManager::sharedInstance() {
    static const std::shared_ptr<VLOperationsManager> instance = std::make_shared<VLOperationsManager>();
    return instance;
}

// The title serves as the action of the analytics event; a type outside 0 to 3, such as 4 or -1,
// gets the "none" title.
std::string VLOperationsManager::titleForOperationType(long type) {
    switch (type) {
        case 0:
            return kCurrentOperationTypeDownloadLAN;
        case 1:
            return kCurrentOperationTypeDownloadWAN;
        case 2:
            return kCurrentOperationTypeUpload;
        case 3:
            return kCurrentOperationTypeVideoStream;
        default:
            return kCurrentOperationTypeNone;
    }
}

// The caller must already hold the mutex, as none is taken here; this lets addItemWithURL search
// and insert under one lock.
std::shared_ptr<VLFileTransferOperationItem> VLOperationsManager::findLocked(const std::string& url, long type) const {
    for (auto& item : items_) {
        if (item->URL() == url && item->fileTransferOperationType() == type) return item;
    }
    return nullptr;
}

std::shared_ptr<VLFileTransferOperationItem> VLOperationsManager::getFileTransferOperationItemForURL(
    const std::string& url, long type) const {
    std::lock_guard lock(mutex_);
    return findLocked(url, type);
}

std::vector<std::shared_ptr<VLFileTransferOperationItem>> VLOperationsManager::itemsInAnOperation() const {
    std::lock_guard lock(mutex_);
    // The list is copied, so a caller can loop over it while others add or remove, but the entries
    // themselves are shared.
    return items_;
}

void VLOperationsManager::addItemWithURL(const std::string& url, long operationType, unsigned long long fileSize) {
    std::lock_guard lock(mutex_);
    // A repeated add changes nothing: the first entry stays and the new file size is dropped.
    if (findLocked(url, operationType)) return;
    items_.push_back(VLFileTransferOperationItem::initItemWithURL(url, operationType, fileSize));
}

void VLOperationsManager::removeFromArrayItemWithURL(const std::string& url, long fileTransferType) {
    std::shared_ptr<VLFileTransferOperationItem> item;
    {
        std::lock_guard lock(mutex_);
        item = findLocked(url, fileTransferType);
        if (!item) return;
        items_.erase(std::find(items_.begin(), items_.end(), item));
    }
    // The lock is released by now, so reporting does not hold up other threads; the local pointer
    // keeps the erased entry alive.
    double duration = pf::Date::now().timeIntervalSinceDate(item->fileTranferStartDate());
    std::string title = titleForOperationType(fileTransferType);
    // A transfer of 75.5 seconds ends the label with "Operation Duration: 75.50".
    std::string label = pf::format("File size: %@, Operation Duration: %.02f",
                                   humanReadableStringWithBytesValue(item->size()), duration);
    // The user's opt-out covers this event as every other.
    if (!pf::Analytics::optOut())
        pf::Analytics::defaultTracker()->sendEvent(kGoogleAnalyticsActivityString, title, label, std::nullopt);
    VLFileLogFrom("VLOperationsManager", "removeFromArrayItemWithURL:forFileTransferType:", kLogLevelDebug,
                  kLogContextSystem, "Google Analytics Event: \nAction:%@ \nLabel:%@ \n", title, label);
    VLFileLogFrom("VLOperationsManager", "removeFromArrayItemWithURL:forFileTransferType:", kLogLevelDebug,
                  kLogContextSystem, "User Activity %@ %@", title, label);
}
