/*
 * Builds a transfer record from its URL, type and size, and stamps it with the current time.
 */
#include "app/core/VLFileTransferOperationItem.h"

std::shared_ptr<VLFileTransferOperationItem> VLFileTransferOperationItem::initItemWithURL(std::string url,
                                                                                          long operationType,
                                                                                          unsigned long long fileSize) {
    auto item = std::make_shared<VLFileTransferOperationItem>();
    item->url_ = std::move(url);
    item->type_ = operationType;
    item->size_ = fileSize;
    // Durations are measured from this moment, so create the item when the transfer starts.
    item->start_ = pf::Date::now();
    return item;
}
