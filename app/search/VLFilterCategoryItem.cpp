/*
 * Keeps one filter value and its tick together across archiving: encoding writes both under two
 * keys, and the decoder registered with the unarchiver reads the same keys back.
 * registerForArchiving has to run before stored items are decoded.
 */
#include "app/search/VLFilterCategoryItem.h"

#include <mutex>

#include "app/search/VLFilterMonthTexts.h"
#include "app/search/VLFiltersConstants.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

pf::ObjectPtr decodeFilterCategoryItem(const pf::Dictionary& coder, pf::ErrorPtr*) {
    auto item = std::make_shared<VLFilterCategoryItem>();
    const pf::Value& name = coder[kVLCategoryItemNameKey];
    // A name that is not text is skipped, leaving itemName empty rather than failing the decode.
    if (name.isString()) item->itemName = name.stringValue();
    // An absent (or foreign) flag reads as not selected.
    item->selectedStatus = coder[kVLCategoryItemSelectedStatusKey].boolValue();
    return item;
}

}  // namespace

std::shared_ptr<VLFilterCategoryItem> VLFilterCategoryItem::create(std::string name) {
    auto item = std::make_shared<VLFilterCategoryItem>();
    item->itemName = std::move(name);
    return item;
}

std::string VLFilterCategoryItem::description() const {
    return VLFilterReformattedDate(itemName, "yyyy-MM", "MMM yyyy").value_or(itemName);
}

void VLFilterCategoryItem::encodeWithCoder(pf::Dictionary& coder) const {
    coder.set(kVLCategoryItemNameKey, itemName);
    coder.set(kVLCategoryItemSelectedStatusKey, selectedStatus);
}

void VLFilterCategoryItem::registerForArchiving() {
    static std::once_flag once;
    // The name given here must equal classNameForArchiver(), or archived items would find no
    // decoder.
    std::call_once(once, [] { pf::KeyedUnarchiver::registerClass("VLFilterCategoryItem", &decodeFilterCategoryItem); });
}
