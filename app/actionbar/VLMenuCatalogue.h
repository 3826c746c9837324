#pragma once

// The catalogue of the menus that bar buttons and screens open: menu types
// 1 to 13, their titles, the links between bar buttons and menus in both
// directions, and the menu-item list a menu displays, built from the
// availability rules. A list holds dictionaries ("menuItemType", "menuType",
// and "items" for an entry that opens a non-empty menu of its own); the
// lists of menus 6, 12 and 13 hold plain button-type numbers instead.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

class VLBaseItem;

inline constexpr char kVLActionBarMenuItemTypeKey[] = "menuItemType";
inline constexpr char kVLActionBarMenuTypeKey[] = "menuType";
inline constexpr char kVLActionBarMenuItemSubitemsKey[] = "items";

inline constexpr char kVLActionBarDefaultTitle[] = "Tap to start an action";
inline constexpr char kVLActionBarLayoutTitle[] = "View";
inline constexpr char kVLActionBarOrderTitle[] = "Order";
inline constexpr char kVLActionBarSortTitle[] = "Tap selected item to reverse order.";
inline constexpr char kVLActionBarFilterTitle[] = "Show";

/// The menu's entries for the context of the availability rules; a new list on every call.
pf::Array menuItems(long menuType, unsigned long contentType, unsigned long filteringContentType, bool smallDisplay,
                    bool inAddingItemsToExistingPlaylist, bool inSlideshowMusicSelection, bool isDuringSearch,
                    const std::shared_ptr<VLBaseItem>& referenceItem);
/// The menu the button opens; 0 for none.
long menuTypeLinkedToActionBarButtonType(long buttonType);
/// The bar button standing for the menu; 0 for none.
long actionBarButtonTypeLinkedToMenuType(long menuType);
/// The localised title of menus 1, 2 and 6, and of 3 and 4 while ordering is
/// supported for media categories; the empty string for every other.
std::string titleForMenuType(long menuType);
/// As `titleForMenuType`, menus 3 and 4 testing ordering for the content type.
std::string titleForMenuTypeAndContent(long menuType, unsigned long contentType);
