/*
 * Tries the screen as the phone list, then as the tablet category list, and returns a borrowed
 * pointer to its data helper with a shared dispatcher.
 */
#include "app/tablet/VLListScreenParts.h"

#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/tablet/VLCategoryViewController.h"

VLListScreenParts VLListScreenPartsOf(const std::shared_ptr<pf::ViewController>& screen) {
    if (auto list = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(screen))
        return {&list->dataHelper(), list->playDispatcher()};
    if (auto category = std::dynamic_pointer_cast<VLCategoryViewController>(screen))
        return {&category->dataHelper(), category->playDispatcher()};
    return {};
}
