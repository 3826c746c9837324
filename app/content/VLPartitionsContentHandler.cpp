#include "app/content/VLPartitionsContentHandler.h"

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLFolderContentHandler.h"
#include "platform/foundation/NotificationCenter.h"

VLPartitionsContentHandler::VLPartitionsContentHandler() {
    contentType_ = 7;
    fileringContentType_ = 7;
    combinesPages_ = false;
}

void VLPartitionsContentHandler::addInitialObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    center->addObserver(self, &VLContentHandler::pagesFetched, kVLNetManPartitionFetchedNotification);
    center->addObserver(self, &VLContentHandler::pagesFetched, kVLFetchPagesCompleteNotification);
}

bool VLPartitionsContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                    const std::optional<std::string>& k,
                                                    const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    fetchingContent_ = true;
    contentRequests()->fetchPartitionsForUserInfo(userInfoForFetchDirection(d, r));
    return true;
}

std::vector<std::shared_ptr<VLBaseItem>> VLPartitionsContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetched, unsigned long, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    // Folder entries only.
    pf::Value folders = fetched.isDictionary() ? fetched[kVLFetchContenFolderItemsKey] : fetched;
    if (!folders.isArray()) return {};
    return VLFolderContentHandler::convertFolderAnswer(folders, range, conversion, context, nullptr)
        .value_or(std::vector<std::shared_ptr<VLBaseItem>>{});
}

void VLPartitionsContentHandler::removePersistentItemsSpecificForContentHandler() {
    setupFirstFetchDefaults();
    (void)deleteAllContentHandlerItemsForFetchKey(currentFetchKeyForDirection(0), 0);
}
