/*
 * Creates document records in a store context and converts them to and from dictionaries. Each
 * factory goes through insertItem with the document entity name, and those that take data hand
 * over a callback that fills in the new item. The overloads without a context forward to their
 * counterparts with the main context. Reading and writing a dictionary build on VLBaseItem and add
 * the original title, which has to survive the round trip.
 */
#include "app/core/VLDocumentItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/internal/VLItemSupport.h"

std::shared_ptr<VLDocumentItem> VLDocumentItem::documentItem(const Context& context) {
    return insertItem<VLDocumentItem>(kVLDocumentItemEntity, context);
}
std::shared_ptr<VLDocumentItem> VLDocumentItem::documentItem() {
    return documentItem(vlitem::mainContext());
}

// The callback captures the dictionary by reference, so it relies on running while this call is
// still in progress.
std::shared_ptr<VLDocumentItem> VLDocumentItem::itemWithDictionary(const pf::Dictionary& dictionary,
                                                                   const Context& context) {
    return insertItem<VLDocumentItem>(kVLDocumentItemEntity, context,
                                      [&](VLDocumentItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLDocumentItem> VLDocumentItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLDocumentItem> VLDocumentItem::documentItemWithId(const std::optional<std::string>& id,
                                                                   const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& url,
                                                                   const std::optional<pf::Date>& date, long viewCount,
                                                                   unsigned long long size, const Context& context) {
    return insertItem<VLDocumentItem>(kVLDocumentItemEntity, context, [&](VLDocumentItem& item) {
        item.setupWithId(id, title, url, date, viewCount, size);
    });
}
std::shared_ptr<VLDocumentItem> VLDocumentItem::documentItemWithId(const std::optional<std::string>& id,
                                                                   const std::optional<std::string>& title,
                                                                   const std::optional<std::string>& url,
                                                                   const std::optional<pf::Date>& date, long viewCount,
                                                                   unsigned long long size) {
    return documentItemWithId(id, title, url, date, viewCount, size, vlitem::mainContext());
}

// Writes just these six fields and does not go through VLBaseItem's setup. The original title is
// not among them, so an item made this way gets none from here.
void VLDocumentItem::setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                                 const std::optional<std::string>& url, const std::optional<pf::Date>& date,
                                 long viewCount, unsigned long long size) {
    setEntityID(id);
    setTitle(title);
    setUrl(url);
    setFileCreationDate(date);
    setItemViewCount(viewCount);
    setSize(size);
}

void VLDocumentItem::setupWithDictionary(const pf::Dictionary& d) {
    VLBaseItem::setupWithDictionary(d);
    // Runs after the base setup so that this value is the one that stays. With no string under the
    // key, the original title is set to none.
    setTitleOriginal(stringValueForKey(d, kVLBaseItemSubclassName));
}

// Starts from the base dictionary and adds the original title under the key that
// setupWithDictionary reads. An item whose original title is "Report" therefore writes "Report"
// there, and a copy built from the dictionary gets it back. With no original title, whatever the
// base put under that key is left alone.
pf::Dictionary VLDocumentItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    // The original title is read back from "name"; without it a copy would
    // have none and drop out of sectioned lists.
    if (auto original = titleOriginal()) d.set(kVLBaseItemSubclassName, *original);
    return d;
}

// Fixed by the class as code 4, independent of any stored field.
unsigned long VLDocumentItem::contentType() const {
    return VLContentDocuments;
}
