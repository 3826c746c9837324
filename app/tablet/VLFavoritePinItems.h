#pragma once

// Items rebuilt from a pin's archived dictionary. Only the item kinds of the
// store may be named by the pin's class: any other name builds nothing, as
// does an archive that is not a dictionary. Items built for display live in
// a main-queue scratch context over the main context that is never saved, so
// filling a cell leaves the main context untouched.

#include <memory>
#include <string>

#include "platform/store/ManagedObjectContext.h"

class VLBaseItem;
class VLFavoriteItem;

/// The item of the pin's archive in the context; none for a damaged archive
/// or a class outside the store's item kinds.
std::shared_ptr<VLBaseItem> VLItemFromFavoriteArchive(const VLFavoriteItem& favorite,
                                                      const pf::ManagedObjectContextPtr& context);
/// Whether the class name is one of the store's item kinds.
bool VLIsFavoriteItemClassAllowed(const std::string& className);
/// A new scratch context for display items over the main context (none without one).
pf::ManagedObjectContextPtr VLMakeFavoriteDisplayContext(const pf::ManagedObjectContextPtr& main);
