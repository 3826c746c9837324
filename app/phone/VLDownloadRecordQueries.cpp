/*
 * Answers the rows' and tiles' questions about downloads by asking the network manager, and passes
 * image cancels to the photo feed service. Stored records are reduced to a status and the archived
 * item, so the caller gets a small value of its own and not the manager's record.
 */
#include "app/phone/VLDownloadRecordQueries.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLDownloadItem.h"
#include "platform/foundation/KeyedUnarchiver.h"

std::shared_ptr<VLDownloadRecordQueries> VLDownloadRecordQueries::current() {
    return VLDownloadRecordQueriesProvider::requiredOr<VLDownloadRecordAppQueries>();
}

namespace {

/// What the rows read of a stored download record.
std::optional<VLVorrelVideoDownloadRecord> rowRecord(const VLNetManager::RecordPtr& stored) {
    // No value means only that there is no record: a record without an archived item still comes
    // back, with empty data.
    if (!stored) return std::nullopt;
    VLVorrelVideoDownloadRecord record;
    record.downloadStatus = stored->downloadStatus();
    record.downloadingItem = stored->downloadingItem().value_or(pf::Data());
    return record;
}

}  // namespace

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordAppQueries::checkIfItemIsBeingDownloaded(
    const std::shared_ptr<VLBaseItem>& item, bool localContent) {
    return rowRecord(VLNetManager::sharedInstance()->checkIfItemIsBeingDownloaded(item, localContent));
}

void VLDownloadRecordAppQueries::retrieveDownloadingState(const std::shared_ptr<VLBaseItem>& item, bool localContent,
                                                          StateCompletion completion) {
    VLNetManager::sharedInstance()->retrieveDownloadingState(item, localContent, std::move(completion));
}

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordAppQueries::getVorrelVideoDownloadingItemWithURL(
    const std::optional<std::string>& url) {
    // The manager takes a plain string, so a missing or empty URL is answered here as no record,
    // without asking it.
    if (!url || url->empty()) return std::nullopt;
    return rowRecord(VLNetManager::sharedInstance()->getVorrelVideoDownloadingItemWithURL(*url));
}

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordAppQueries::getDownloadingItemForTemporaryItemWithURL(
    const std::optional<std::string>& url) {
    if (!url || url->empty()) return std::nullopt;
    return rowRecord(VLNetManager::sharedInstance()->getDownloadingItemForTemporaryItemWithURL(*url));
}

void VLDownloadRecordAppQueries::cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend) {
    // Without a photo feed service the cancel does nothing and the caller is not told.
    if (auto feed = VLPhotoFeedServicesProvider::current()) feed->cancelImageItem(item, suspend);
}

pf::Value VLDownloadRecordAppQueries::unarchiveDownloadingItem(const pf::Data& data) {
    return pf::KeyedUnarchiver::unarchivedObjectOfClasses({"VLVideoItem", "VLBaseItem"}, data);
}
