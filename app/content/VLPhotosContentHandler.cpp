#include "app/content/VLPhotosContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLPhotoItem.h"

bool VLPhotosContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                const std::optional<std::string>& k,
                                                const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    fetchingContent_ = true;
    pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(ref);
    switch (contentType_) {
        case 3:
            net->fetchPicturesInRange(r, m, c, u);
            break;
        case 30:
            net->fetchPhotoPlaylistsInRange(r, m, u);
            break;
        case 31:
            net->fetchPhotoAlbumsInRange(r, m, u);
            break;
        case 32:
            net->getPhotoDatesInRange(r, m, u);
            break;
        case 42:
            if (!category) return noRequest();
            net->fetchPhotoPlaylistsPhotosDetailsForUrl(category->url().value_or(""), r, m, c, u);
            break;
        case 43:
            if (!category) return noRequest();
            net->fetchPhotoAlbumDetailsForAlbum(category, r, m, c, u);
            break;
        case 44:
            if (!category) return noRequest();
            net->getDetailsForPhotoDate(category, r, m, c, u);
            break;
        default:
            fetchingContent_ = false;
    }
    return fetchingContent_;
}

void VLPhotosContentHandler::cancelCurrentRequest() {
    contentRequests()->cancelPhotoRequestForContentType(contentType_);
    VLContentHandler::cancelCurrentRequest();
}

VLMediaContentHandler::Maker VLPhotosContentHandler::makerForContentType(unsigned long t) const {
    if (t == 3) return itemMaker<VLPhotoItem>();
    if (t == 28 || t == 30 || t == 31 || t == 32) return categoryMaker();
    return nullptr;
}
