#include "app/tablet/VLSearchCategoryViewController.h"

#include "app/content/VLDisplayProxy.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr long kSearchResultsActiveType = 9;

template <class T>
std::shared_ptr<VLCategoryViewController> searchResultScreen() {
    return VLCategoryViewController::create<T>();
}

}  // namespace

bool VLSearchCategoryViewController::isTableIndexEnabledTakingPageSizeIntoAccount(bool) {
    return false;
}

void VLSearchCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    if (auto main = VLMainViewController::current()) main->setActiveControllerType(kSearchResultsActiveType);
}

bool VLSearchCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    if (!item) return false;
    std::shared_ptr<VLCategoryViewController> next;
    unsigned long type = 0;
    switch (displayProxy()->filteringContentType()) {
        case 14:
        case 16:
        case 18:
        case 20:
            next = searchResultScreen<VLMusicCategoryViewController>();
            type = displayProxy()->filteringContentType() + 1;
            break;
        case 30:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 42;
            break;
        case 31:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 43;
            break;
        case 32:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 44;
            break;
        case 33:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 40;
            break;
        case 34:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 39;
            break;
        case 35:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 41;
            break;
        case 37:
            next = searchResultScreen<VLDocumentsCategoryViewController>();
            type = 38;
            break;
        default:
            return false;
    }
    next->setDelegate(delegate());
    next->setReferenceItem(item);
    auto me = std::dynamic_pointer_cast<VLSearchCategoryViewController>(shared_from_this());
    next->setPlaylistHandlerDelegate(me);
    next->setForwardingDelegate(me);
    next->displayProxy()->setContentType(type);
    if (auto nav = navigationController()) nav->pushViewController(next, true);
    return true;
}
