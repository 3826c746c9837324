/*
 * Asks the device for the recently viewed listing and turns the answer into items. A fetch is
 * offered to the base handler first, and a network request goes out only when the base answers
 * false. conversionForDirection then prepares the state the conversion works with, including a
 * storage key for each of the four item kinds. convertFetchedItemsToPersistentModels reads the
 * answer against that state, makes the items, and stores the size of each received list under the
 * matching key. The state has to be built before the conversion, or there are no keys to store
 * under.
 */
#include "app/content/VLRecentsContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/webservice/VLGetMyPelloranContentsAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

VLRecentsContentHandler::VLRecentsContentHandler() {
    contentType_ = 12;
}

void VLRecentsContentHandler::addInitialObservers() {
    pf::NotificationCenter::defaultCenter()->addObserver(shared_from_this(), &VLContentHandler::pagesFetched,
                                                         kVLMainSummaryResponseNotification);
}

bool VLRecentsContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                 const std::optional<std::string>& k,
                                                 const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    fetchingContent_ = true;
    pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    // Neither request takes the range as an argument; it is only worked into the user info. The
    // first request is told the filtering type, while the summary is told the order instead.
    if (net->isRecentlyViewedItemsSupported())
        net->getRecentlyViewedItemsForContentType(fileringContentType_, u);
    else
        net->fetchMainSummaryOrdered(m, c, u);
    return true;
}

void VLRecentsContentHandler::cancelCurrentRequest() {
    contentRequests()->cancelGetPelloranContentsAPI();
    VLContentHandler::cancelCurrentRequest();
}

// Same key as the listing's own, except that the given type takes the place of the filtering type.
// For a listing filtered to 1, asking with 3 gives the key of the photo list under the same order,
// letter and search.
std::string VLRecentsContentHandler::fetchKeyForReceivedContent(unsigned long type, long direction) const {
    return fetchKeyForContentType(contentType_, type, static_cast<unsigned long>(orderMode_),
                                  static_cast<unsigned long>(fetchStateForDirection(direction).fetchOrderMode),
                                  orderCriteria_, fetchLetter_, searchKey_, referenceItem_);
}

void VLRecentsContentHandler::storeInDBItemCount(long count, const std::string& fetchKey) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(count, fetchKey);
    (void)defaults->synchronize();
}

VLContentConversion VLRecentsContentHandler::conversionForDirection(long direction) const {
    VLContentConversion c = VLContentHandler::conversionForDirection(direction);
    // An answer can bring lists of other kinds besides the filtering one, so all four get a key.
    // They are built from the handler's fields now; a later change of order or search does not
    // alter where this conversion stores its counts.
    for (unsigned long type : {1ul, 2ul, 3ul, 4ul})
        c.receivedKeys.emplace_back(type, fetchKeyForReceivedContent(type, direction));
    return c;
}

namespace {

// Gives null for a kind outside 1 to 4, and the caller then skips the entry.
std::shared_ptr<VLBaseItem> recentItem(unsigned long type, const pf::Dictionary& d,
                                       const pf::ManagedObjectContextPtr& context) {
    switch (type) {
        case 1:
            return VLVideoItem::itemWithDictionary(d, context);
        case 2:
            return VLMusicSongItem::itemWithDictionary(d, context);
        case 3:
            return VLPhotoItem::itemWithDictionary(d, context);
        case 4:
            return VLDocumentItem::itemWithDictionary(d, context);
        default:
            return nullptr;
    }
}

}  // namespace

std::vector<std::shared_ptr<VLBaseItem>> VLRecentsContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetched, unsigned long t, pf::Range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    std::vector<std::shared_ptr<VLBaseItem>> made;
    // An answer to another content type yields no items and leaves the stored counts and the total
    // alone.
    if (t != 12) return made;
    auto convert = [&](unsigned long type, const pf::Array& list) {
        // Also drops dictionary keys that are not kind numbers. A negative one wraps to a huge
        // unsigned value and fails the upper bound.
        if (type < 1 || type > 4) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const pf::Dictionary* d = list[i].dictionary();
            if (!d) continue;
            auto item = recentItem(type, *d, context);
            if (!item) continue;
            // The position is the index in the received list, so a skipped entry leaves a gap: if
            // entry 1 of three is unreadable, the items are stamped 0 and 2.
            stamp(*item, conversion, static_cast<long>(i));
            made.push_back(std::move(item));
        }
        // Counts the entries received, not the items made: five entries with one unreadable give a
        // total of 5 and four items. Lists of other kinds do not touch the total.
        if (type == conversion.filteringContentType) conversion.receivedTotal = list.size();
        for (const auto& [keyType, key] : conversion.receivedKeys) {
            if (keyType == type) storeInDBItemCount(static_cast<long>(list.size()), key);
        }
    };
    if (const pf::Array* list = fetched.array()) {
        // A plain list does not name its kind, so it is taken to be of the filtering type.
        convert(conversion.filteringContentType, *list);
    } else if (const pf::Dictionary* byType = fetched.dictionary()) {
        // Here the kind is the key's text read as a number: the list under "3" is made into
        // photos. Values that are not lists are passed over.
        for (const auto& [name, value] : *byType) {
            if (const pf::Array* list = value.array())
                convert(static_cast<unsigned long>(pf::Value(name).integerValue()), *list);
        }
    }
    return made;
}
