/*
 * Creates flow notifications and hands out, extends and exports the pages related to them.
 * Creation goes through the base class's insertion, so the defaults are in place before a
 * dictionary is applied. Setup reads the base attributes only: page entries in the dictionary are
 * left alone, although the export writes them.
 */
#include "app/notifications/VLFlowNotification.h"

#include <algorithm>

#include "app/notifications/VLNotificationDetail.h"

std::shared_ptr<VLFlowNotification> VLFlowNotification::notification(const pf::ManagedObjectContextPtr& context) {
    return insertInto<VLFlowNotification>(context, kVLFlowNotificationIdentifier);
}

std::shared_ptr<VLFlowNotification> VLFlowNotification::notificationWithDictionary(
    const pf::Dictionary& dictionary, const pf::ManagedObjectContextPtr& context) {
    auto object = notification(context);
    if (object) object->setupWithDictionary(dictionary);
    return object;
}

void VLFlowNotification::setupWithDictionary(const pf::Dictionary& dictionary) {
    VLGenericNotification::setupWithDictionary(dictionary);
    // Comes after the base setup so that an action type named in the dictionary is overridden.
    setActionType(kVLNotificationActionTypeDetailDisplay);
    ensureValidState();
}

std::vector<std::shared_ptr<VLNotificationDetail>> VLFlowNotification::details() const {
    std::vector<std::shared_ptr<VLNotificationDetail>> pages;
    for (const pf::ManagedObjectPtr& object : relatedObjects(kVLNotificationFlowDetailsKey))
        if (auto page = std::dynamic_pointer_cast<VLNotificationDetail>(object)) pages.push_back(page);
    // Pages stored with orders 2, 0, 1 come back as 0, 1, 2; pages of equal order keep the
    // sequence the relation gave them.
    std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a->order() < b->order(); });
    return pages;
}

void VLFlowNotification::addDetail(const std::shared_ptr<VLNotificationDetail>& detail) {
    if (detail) addRelatedObject(detail, kVLNotificationFlowDetailsKey);
}

pf::Dictionary VLFlowNotification::dictionaryRepresentation() const {
    pf::Dictionary d = VLGenericNotification::dictionaryRepresentation();
    std::vector<std::shared_ptr<VLNotificationDetail>> pages = details();
    // A flow without pages gets no details key at all, not an empty array.
    if (!pages.empty()) {
        pf::Array entries;
        for (const auto& page : pages) entries.push_back(page->toDictionary());
        d.set(kVLNotificationFlowDetailsKey, std::move(entries));
    }
    return d;
}
