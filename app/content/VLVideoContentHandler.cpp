/*
 * Chooses the device request for a video listing by its content type, and the item maker for the
 * answer by the type that was fetched. A fetch is offered to the base handler first; the fetching
 * flag is raised only when the base answers false, and it doubles as the result.
 */
#include "app/content/VLVideoContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLVideoItem.h"

bool VLVideoContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                               const std::optional<std::string>& k,
                                               const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    fetchingContent_ = true;
    pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    // Null when there is no reference item or it is not a category. Only 39, 40 and 41 need one,
    // and they leave through noRequest without it; 36 asks for its details with no category.
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(ref);
    switch (contentType_) {
        case 1:
            net->fetchVideosInRange(r, l.value_or(""), m, c, u);
            break;
        case 33:
            net->getVideoGenresInRange(r, m, u);
            break;
        case 34:
            net->getVideoYearsInRange(r, m, u);
            break;
        case 35:
            net->getVideoAlbumsInRange(r, m, l.value_or(""), k.value_or(""), u);
            break;
        case 36:
            net->initializeDetailsForHomeVideoGenre(r, m, c, u);
            break;
        case 39:
            if (!category) return noRequest();
            net->getDetailsForVideoYear(category, r, m, c, u);
            break;
        case 40:
            if (!category) return noRequest();
            net->getDetailsForVideoGenre(category, r, m, c, u);
            break;
        case 41:
            if (!category) return noRequest();
            net->getDetailsForVideoAlbum(category, r, m, c, u);
            break;
        default:
            // No request matches the type, so the flag raised above is taken back and the caller
            // is told that nothing was started.
            fetchingContent_ = false;
    }
    return fetchingContent_;
}

void VLVideoContentHandler::cancelCurrentRequest() {
    contentRequests()->cancelVideoRequestForContentType(contentType_);
    VLContentHandler::cancelCurrentRequest();
}

// Fetched type 1 gives video items; 27 and 33 to 35 give categories. Any other number, including
// 36 and 39 to 41, gives a null maker.
VLMediaContentHandler::Maker VLVideoContentHandler::makerForContentType(unsigned long t) const {
    if (t == 1) return itemMaker<VLVideoItem>();
    if (t == 27 || t == 33 || t == 34 || t == 35) return categoryMaker();
    return nullptr;
}
