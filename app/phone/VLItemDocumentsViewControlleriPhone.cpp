/*
 * Drives a documents list that drills down through further screens of its own class. The content
 * type on a screen's display proxy marks the level: 4 at the start, 37 after an aggregate item is
 * selected, 38 after a category item is selected. Both selection handlers give the base class
 * first refusal, and set up the new screen before handing it to pushDrillDownScreen.
 */
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/core/VLMediaCategoryItem.h"

namespace {
constexpr unsigned long kDocScreenDocumentsContentType = 4;
constexpr unsigned long kDocScreenDocumentCategoryContentType = 29;
constexpr unsigned long kDocScreenDocumentAlbumsContentType = 37;
constexpr unsigned long kDocScreenDocumentAlbumContentType = 38;
constexpr unsigned long kDocScreenDocumentAlbumsAggregateContentType = 45;
}  // namespace

void VLItemDocumentsViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    // The base initialiser runs first, so the content type and handler set here are the ones that
    // stay.
    displayProxy()->setContentType(kDocScreenDocumentsContentType);
    setFetchContentHandler(VLDocumentsContentHandler::create());
}

void VLItemDocumentsViewControlleriPhone::viewWillAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(4);
}

bool VLItemDocumentsViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                              const std::optional<pf::IndexPath>& path,
                                                              const std::shared_ptr<pf::View>& view) {
    if (VLItemBaseViewControlleriPhone::handleItemSelection(item, path, view)) return true;
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(item);
    if (!category) return false;
    const unsigned long own = category->contentType();
    // A category item of type 29 or 37 opens the next level; one of type 38, say, returns false
    // and is left to the caller.
    if (own != kDocScreenDocumentCategoryContentType && own != kDocScreenDocumentAlbumsContentType) return false;
    auto next = create<VLItemDocumentsViewControlleriPhone>();
    next->displayProxy()->setContentType(kDocScreenDocumentAlbumContentType);
    next->setReferenceItem(item);
    pushDrillDownScreen(next, item);
    return true;
}

bool VLItemDocumentsViewControlleriPhone::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLItemBaseViewControlleriPhone::handleAggregateItemSelection(item)) return true;
    // The null test has to come first, because the tests after it use the item; an aggregate of
    // another type than 45 is turned down.
    if (!item || !isAggregateItem(item.get()) || item->contentType() != kDocScreenDocumentAlbumsAggregateContentType)
        return false;
    auto next = create<VLItemDocumentsViewControlleriPhone>();
    next->displayProxy()->setContentType(kDocScreenDocumentAlbumsContentType);
    pushDrillDownScreen(next, item);
    return true;
}
