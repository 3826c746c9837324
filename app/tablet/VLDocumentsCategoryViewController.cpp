/*
 * Drives the documents screens as a chain of pushes, in which a handled tap creates another screen
 * of the same class with a different content type. The base class is offered a tap first, and only
 * what it declines is matched against the content types here. The boolean result tells the caller
 * whether the tap was consumed.
 */
#include "app/tablet/VLDocumentsCategoryViewController.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/tablet/VLMainViewController.h"

void VLDocumentsCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    displayProxy()->setContentType(4);
    setFetchContentHandler(VLDocumentsContentHandler::create());
}

void VLDocumentsCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    // The screen's own delegate takes precedence over the current main screen; with neither, the
    // active type is not reported.
    if (auto root = delegate() ? delegate() : VLMainViewController::current()) root->setActiveControllerType(4);
}

// The new screen gets its content type and reference item before it is pushed. The tapped item may
// be null.
void VLDocumentsCategoryViewController::pushDocuments(unsigned long contentType,
                                                      const std::shared_ptr<VLBaseItem>& tapped) {
    auto next = create();
    next->displayProxy()->setContentType(contentType);
    next->setReferenceItem(tapped);
    pushCategoryScreen(next, tapped);
}

bool VLDocumentsCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                            const std::optional<pf::IndexPath>& path,
                                                            const std::shared_ptr<pf::View>& view) {
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(item);
    // Types 29 and 37 both lead to a screen of type 38 that refers to the tapped category;
    // anything else is reported as unhandled.
    if (!category || (category->contentType() != 29 && category->contentType() != 37)) return false;
    pushDocuments(38, item);
    return true;
}

bool VLDocumentsCategoryViewController::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLCategoryViewController::handleAggregateItemSelection(item)) return true;
    // An aggregate of type 45 opens type 37 with no reference item, and a category tapped there
    // can then lead on to 38.
    if (!item || !isAggregateItem(item.get()) || item->contentType() != 45) return false;
    pushDocuments(37, nullptr);
    return true;
}
