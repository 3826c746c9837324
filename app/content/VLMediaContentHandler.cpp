/*
 * Turns a listing of dictionaries into items with the maker the subclass gives for the answer's
 * content type, hands category entries the filtering type as well, and stamps each finished item
 * with its place in the whole listing.
 */
#include "app/content/VLMediaContentHandler.h"

#include "app/core/VLMediaCategoryItem.h"

VLMediaContentHandler::Maker VLMediaContentHandler::categoryMaker() {
    return [](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) -> std::shared_ptr<VLBaseItem> {
        return VLMediaCategoryItem::itemWithDictionary(d, c);
    };
}

std::vector<std::shared_ptr<VLBaseItem>> VLMediaContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    std::vector<std::shared_ptr<VLBaseItem>> made;
    const pf::Array* entries = fileEntries(fetchedItems);
    Maker maker = makerForContentType(fetchedContent);
    if (!entries || !maker) return made;
    made.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const pf::Dictionary* entry = (*entries)[i].dictionary();
        if (!entry) continue;
        auto item = maker(*entry, context);
        if (!item) continue;
        if (auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(item))
            category->setItemContentType(static_cast<long>(conversion.filteringContentType));
        // The position counts from the start of the listing and skipped entries keep their number:
        // with a range location of 50, an unusable entry 0 and a good entry 1, the good item is
        // stamped 51.
        stamp(*item, conversion, static_cast<long>(range.location + i));
        made.push_back(std::move(item));
    }
    return made;
}
