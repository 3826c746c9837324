#include "app/phone/VLDownloadRecordQueries.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLPhotoFeedServices.h"
#include "platform/foundation/KeyedUnarchiver.h"

std::shared_ptr<VLDownloadRecordQueries> VLDownloadRecordQueries::current() {
    if (auto installed = VLDownloadRecordQueriesProvider::current()) return installed;
    static const auto none = std::make_shared<VLDownloadRecordQueries>();
    return none;
}

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordQueries::checkIfItemIsBeingDownloaded(const VLBaseItem&,
                                                                                                 bool) {
    return std::nullopt;
}

void VLDownloadRecordQueries::retrieveDownloadingState(const std::shared_ptr<VLBaseItem>&, bool,
                                                       StateCompletion completion) {
    if (completion) completion(0, 0);
}

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordQueries::getVorrelVideoDownloadingItemWithURL(
    const std::optional<std::string>&) {
    return std::nullopt;
}

std::optional<VLVorrelVideoDownloadRecord> VLDownloadRecordQueries::getDownloadingItemForTemporaryItemWithURL(
    const std::optional<std::string>&) {
    return std::nullopt;
}

void VLDownloadRecordQueries::cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend) {
    if (auto feed = VLPhotoFeedServicesProvider::current()) feed->cancelImageItem(item, suspend);
}

pf::Value VLDownloadRecordQueries::unarchiveDownloadingItem(const pf::Data& data) {
    return pf::KeyedUnarchiver::unarchivedObjectOfClasses({"VLVideoItem", "VLBaseItem"}, data);
}
