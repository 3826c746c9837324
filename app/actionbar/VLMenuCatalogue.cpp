/*
 * Builds the entry list of a menu from the availability rules and holds the fixed tables that link
 * menus, bar buttons and titles. The list builder walks the button types in ascending order, keeps
 * those that pass both rule checks, and calls itself for a type whose button opens a menu of its
 * own. Nothing is cached or shared between calls, so a list reflects only the arguments it was
 * built from.
 */
#include "app/actionbar/VLMenuCatalogue.h"

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/content/VLContentTypeTables.h"
#include "app/foundation/VLLanguageSettings.h"

namespace {

constexpr unsigned long kLastMenuEntryType = 80;
// Media categories: the content type whose ordering decides the plain sort titles.
constexpr unsigned long kMediaCategoryContentType = 25;

}  // namespace

pf::Array menuItems(long menuType, unsigned long c, unsigned long f, bool d, bool a, bool l, bool q,
                    const std::shared_ptr<VLBaseItem>& r) {
    pf::Array list;
    // Menus 6, 12 and 13 return before the rule checks, so their numbers are not filtered by
    // availability here.
    if (menuType == 6) {
        for (long type : groupsForContent(c)) list.push_back(pf::Value(static_cast<unsigned long>(type)));
        return list;
    }
    if (menuType == 12 || menuType == 13) {
        list.push_back(pf::Value(3UL));
        list.push_back(pf::Value(menuType == 12 ? 5UL : 4UL));
        return list;
    }
    for (unsigned long type = 1; type <= kLastMenuEntryType; ++type) {
        // An entry has to belong to this menu and also be available in the context; the order of
        // the list is simply the order of the type numbers.
        if (!menuItemAssociatedToMenuType(menuType, type, c, f, d, a, l, q, r)) continue;
        if (!actionItemAPIBasedAvailable(type, c, f, r, q)) continue;
        pf::Dictionary entry{{kVLActionBarMenuItemTypeKey, pf::Value(type)},
                             {kVLActionBarMenuTypeKey, pf::Value(menuType)}};
        const long submenu = menuTypeLinkedToActionBarButtonType(static_cast<long>(type));
        // A menu never holds itself, so the recursion ends.
        if (submenu != 0 && submenu != menuType) {
            // The submenu is built with the same context. When it comes out empty the entry stays
            // in the list without "items"; for type 28 the submenu is menu 6, so "items" then
            // holds plain numbers and not dictionaries.
            pf::Array items = menuItems(submenu, c, f, d, a, l, q, r);
            if (!items.empty()) entry.set(kVLActionBarMenuItemSubitemsKey, pf::Value(std::move(items)));
        }
        list.push_back(pf::Value(std::move(entry)));
    }
    return list;
}

long menuTypeLinkedToActionBarButtonType(long buttonType) {
    switch (buttonType) {
        case 9:
            return 10;
        case 10:
            return 9;
        case 12:
            return 11;
        case 13:
            return 8;
        case 19:
            return 5;
        case 28:
            return 6;
        case 29:
            return 3;
        case 32:
            return 1;
        default:
            return 0;
    }
}

// Mirrors the table above, except that menu 4 gives button 20 while button 20 opens no menu there.
// A change to one table usually needs its counterpart in the other.
long actionBarButtonTypeLinkedToMenuType(long menuType) {
    switch (menuType) {
        case 1:
            return 32;
        case 3:
            return 29;
        case 4:
            return 20;
        case 5:
            return 19;
        case 6:
            return 28;
        case 8:
            return 13;
        case 9:
            return 10;
        case 10:
            return 9;
        case 11:
            return 12;
        default:
            return 0;
    }
}

std::string titleForMenuTypeAndContent(long menuType, unsigned long contentType) {
    switch (menuType) {
        case 1:
            return VLLocalizedString(kVLActionBarDefaultTitle);
        case 2:
            return VLLocalizedString(kVLActionBarLayoutTitle);
        case 6:
            return VLLocalizedString(kVLActionBarFilterTitle);
        case 3:
        case 4:
            // Titles of menus 3 and 4 depend on the current environment, so the same arguments can
            // give a title at one time and an empty string at another.
            if (!VLActionBarEnvironment::current()->isAllOrderingSupportedForContentType(contentType)) return {};
            return VLLocalizedString(menuType == 3 ? kVLActionBarOrderTitle : kVLActionBarSortTitle);
        default:
            return {};
    }
}

std::string titleForMenuType(long menuType) {
    return titleForMenuTypeAndContent(menuType, kMediaCategoryContentType);
}
