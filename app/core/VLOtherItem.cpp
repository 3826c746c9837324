#include "app/core/VLOtherItem.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/internal/VLItemSupport.h"

std::shared_ptr<VLOtherItem> VLOtherItem::otherItem(const Context& context) {
    return insertItem<VLOtherItem>(kVLOtherItemEntity, context);
}
std::shared_ptr<VLOtherItem> VLOtherItem::otherItem() {
    return otherItem(vlitem::mainContext());
}

std::shared_ptr<VLOtherItem> VLOtherItem::itemWithDictionary(const pf::Dictionary& dictionary, const Context& context) {
    return insertItem<VLOtherItem>(kVLOtherItemEntity, context,
                                   [&](VLOtherItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLOtherItem> VLOtherItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLOtherItem> VLOtherItem::otherItemWithId(const std::optional<std::string>& id,
                                                          const std::optional<std::string>& title,
                                                          const std::optional<std::string>& url,
                                                          const std::optional<pf::Date>& date, unsigned long long size,
                                                          const Context& context) {
    return insertItem<VLOtherItem>(kVLOtherItemEntity, context,
                                   [&](VLOtherItem& item) { item.setupWithId(id, title, url, date, size); });
}
std::shared_ptr<VLOtherItem> VLOtherItem::otherItemWithId(const std::optional<std::string>& id,
                                                          const std::optional<std::string>& title,
                                                          const std::optional<std::string>& url,
                                                          const std::optional<pf::Date>& date,
                                                          unsigned long long size) {
    return otherItemWithId(id, title, url, date, size, vlitem::mainContext());
}

void VLOtherItem::setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                              const std::optional<std::string>& url, const std::optional<pf::Date>& date,
                              unsigned long long size) {
    setEntityID(id);
    setTitle(title);
    setUrl(url);
    setFileCreationDate(date);
    setSize(size);
}

void VLOtherItem::defaultSetup() {
    VLBaseItem::defaultSetup();
    setupWithId(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0);
}

unsigned long VLOtherItem::contentType() const {
    return VLContentUnknown;
}
