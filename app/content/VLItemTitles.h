#pragma once

// Per item: the text shown for it, the properties a cell observes, whether
// the phone can handle its file, and whether the user may select it.
// Visible texts are looked up in the in-app language table.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class VLBaseItem;
namespace pf {
class Object;
}

/// `titleForItemAndContentType` with the item's own content type.
std::optional<std::string> titleForItem(const std::shared_ptr<VLBaseItem>& item, bool withDetails);
/// The display text of an item; none for none.
std::optional<std::string> titleForItemAndContentType(const std::shared_ptr<VLBaseItem>& item,
                                                      unsigned long contentType, bool withDetails);
/// Texts over 25 characters (35 on a tablet) cut to 3 fewer, "..." added, in lower case.
std::string truncateString(const std::string& text);
/// Removes the "_<hash>" suffix partitions of type 2 add to folder names.
std::string removeHashedName(const std::string& name);
/// The item properties a cell observes while it shows the item.
std::vector<std::string> observerKeysForItem(const pf::Object* item);
/// The phone cannot handle the item's file.
bool itemIsIncompatible(const pf::Object* item);
/// The item must not be selected.
bool itemSelectionNotPermitted(const pf::Object* item);
/// YES for no items or items without a folder item among them.
bool selectedItemsFromArrayAreNonFolderItems(const std::optional<pf::Array>& items);
