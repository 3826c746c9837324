/*
 * Requests pages of documents, document albums or the contents of one album, depending on the
 * content type, and picks the maker for the items. The base handler gets the first chance at each
 * page.
 */
#include "app/content/VLDocumentsContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMediaCategoryItem.h"

bool VLDocumentsContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                   const std::optional<std::string>& k,
                                                   const std::shared_ptr<VLBaseItem>& ref, long d) {
    // True means the base has dealt with the page, so no second request is sent.
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    fetchingContent_ = true;
    pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(ref);
    switch (contentType_) {
        case 4:
            net->fetchDocumentsInRange(r, l.value_or(""), m, c, u);
            break;
        case 37:
            net->getDocumentAlbumsInRange(r, l.value_or(""), k.value_or(""), m, u);
            break;
        case 38:
            // Type 38 needs the album itself; a null reference or an item of another class fails
            // the cast.
            if (!category) return noRequest();
            net->getDetailsForDocumentAlbum(category, r, m, c, u);
            break;
        default:
            // Clearing the flag makes the method return false and leaves the handler free to fetch
            // again.
            fetchingContent_ = false;
    }
    return fetchingContent_;
}

void VLDocumentsContentHandler::cancelCurrentRequest() {
    contentRequests()->cancelDocumentForContentType(contentType_);
    VLContentHandler::cancelCurrentRequest();
}

VLMediaContentHandler::Maker VLDocumentsContentHandler::makerForContentType(unsigned long t) const {
    if (t == 4) return itemMaker<VLDocumentItem>();
    if (t == 29 || t == 37) return categoryMaker();
    return nullptr;
}
