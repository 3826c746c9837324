/*
 * Sends a search to the device and turns the results into items of the searched kind. A fetch is
 * offered to the base handler first and becomes a search request only when the base answers false.
 * For the answer, the filtering type kept in the conversion selects a maker, a function that
 * builds one item from one dictionary. The maker is handed to
 * VLFolderContentHandler::convertFolderAnswer, which searches share with folder listings.
 */
#include "app/content/VLSearchContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"

VLSearchContentHandler::VLSearchContentHandler() {
    contentType_ = 13;
}

bool VLSearchContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                const std::optional<std::string>& k,
                                                const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    // A missing search key is sent as an empty text. The fetch letter and the reference item go to
    // the base handler only and play no part in the search request.
    contentRequests()->searchFor(k.value_or(""), fileringContentType_, "", r, m, c, userInfoForFetchDirection(d, r));
    return true;
}

void VLSearchContentHandler::cancelCurrentRequest() {
    VLContentHandler::cancelCurrentRequest();
    contentRequests()->cancelSearchAPI();
}

namespace {

using Item = std::shared_ptr<VLBaseItem>;

// Every-kind search: the file name decides before the device's "type".
Item anyKind(const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) {
    unsigned long byName = contentTypeForFileName(d["url"].stringValue());
    const std::string type = d["type"].stringValue();
    // Each test accepts either the name or the type, in the order photo, music, video, document.
    // So the first test that matches wins: an entry whose name gives 1 but whose type is "PHOTO"
    // becomes a photo.
    if (byName == 3 || type == "PHOTO") return VLPhotoItem::itemWithDictionary(d, c);
    if (byName == 2 || type == "MUSIC") return VLMusicSongItem::itemWithDictionary(d, c);
    if (byName == 1 || type == "VIDEO") return VLVideoItem::itemWithDictionary(d, c);
    if (byName == 4 || type == "DOC") return VLDocumentItem::itemWithDictionary(d, c);
    return nullptr;
}

// Builds an item when the search is for one known kind. Null comes back for a filtering type
// without an item class here.
Item ofType(unsigned long f, const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) {
    Item item;
    switch (f) {
        case 1:
            item = VLVideoItem::itemWithDictionary(d, c);
            break;
        case 2:
            item = VLMusicSongItem::itemWithDictionary(d, c);
            break;
        case 3:
            item = VLPhotoItem::itemWithDictionary(d, c);
            break;
        case 4:
            item = VLDocumentItem::itemWithDictionary(d, c);
            break;
        case 14:
            item = VLMusicPlaylistItem::itemWithDictionary(d, c);
            break;
        case 16:
            item = VLMusicArtistItem::itemWithDictionary(d, c);
            break;
        case 18:
            item = VLMusicAlbumItem::itemWithDictionary(d, c);
            break;
        case 20:
            item = VLMusicGenreItem::itemWithDictionary(d, c);
            break;
        default:
            // The media categories are 30 to 35 and 37; 36 lies between them but makes no item.
            if ((f >= 30 && f <= 35) || f == 37) item = VLMediaCategoryItem::itemWithDictionary(d, c);
    }
    // One class serves several category numbers, so the item is marked with the number searched
    // for. The check is needed because there may be no item.
    if (item) item->setItemContentType(static_cast<long>(f));
    return item;
}

}  // namespace

std::vector<std::shared_ptr<VLBaseItem>> VLSearchContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetched, unsigned long, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    // Taken from the conversion rather than from the handler's field, so a filter changed since
    // then does not affect how this answer is read.
    const unsigned long f = conversion.filteringContentType;
    VLFolderContentHandler::FileMaker maker;
    // Type 7 mixes kinds, so each entry is judged by itself; for other types the maker keeps its
    // own copy of the number.
    if (f == 7)
        maker = anyKind;
    else
        maker = [f](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) { return ofType(f, d, c); };
    // When the conversion gives no list at all, the caller gets an empty one.
    return VLFolderContentHandler::convertFolderAnswer(fetched, range, conversion, context, maker)
        .value_or(std::vector<std::shared_ptr<VLBaseItem>>{});
}
