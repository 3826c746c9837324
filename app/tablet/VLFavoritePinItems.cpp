/*
 * Turns a pin's stored class name and dictionary into an item by looking the name up in a fixed
 * table of factories. The permission check and the rebuild read the same table, so they cannot
 * disagree about which names are accepted. The caller picks the context the item is built in,
 * which may be a scratch one made here.
 */
#include "app/tablet/VLFavoritePinItems.h"

#include <functional>
#include <map>

#include "app/content/VLFavoriteItem.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"

namespace {

using PinItemMaker =
    std::function<std::shared_ptr<VLBaseItem>(const pf::Dictionary&, const pf::ManagedObjectContextPtr&)>;

// Wraps the static factory of T in one common signature. The explicit return type converts the
// pointer to the base item type, so different item kinds fit in one map.
template <class T>
PinItemMaker pinItemMaker() {
    return [](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) -> std::shared_ptr<VLBaseItem> {
        return T::itemWithDictionary(d, c);
    };
}

// Built on the first call and kept for the life of the program. A new item kind needs an entry
// here before its pins can be rebuilt; names are matched exactly, including case.
const std::map<std::string, PinItemMaker>& pinItemMakers() {
    static const std::map<std::string, PinItemMaker> makers = {
        {"VLBaseItem", pinItemMaker<VLBaseItem>()},
        {"VLFolderItem", pinItemMaker<VLFolderItem>()},
        {"VLDocumentItem", pinItemMaker<VLDocumentItem>()},
        {"VLMediaCategoryItem", pinItemMaker<VLMediaCategoryItem>()},
        {"VLMusicAlbumItem", pinItemMaker<VLMusicAlbumItem>()},
        {"VLMusicArtistItem", pinItemMaker<VLMusicArtistItem>()},
        {"VLMusicGenreItem", pinItemMaker<VLMusicGenreItem>()},
        {"VLMusicPlaylistItem", pinItemMaker<VLMusicPlaylistItem>()},
        {"VLMusicSongItem", pinItemMaker<VLMusicSongItem>()},
        {"VLOtherItem", pinItemMaker<VLOtherItem>()},
        {"VLPhotoItem", pinItemMaker<VLPhotoItem>()},
        {"VLVideoItem", pinItemMaker<VLVideoItem>()},
    };
    return makers;
}

}  // namespace

bool VLIsFavoriteItemClassAllowed(const std::string& className) {
    return pinItemMakers().count(className) != 0;
}

std::shared_ptr<VLBaseItem> VLItemFromFavoriteArchive(const VLFavoriteItem& favorite,
                                                      const pf::ManagedObjectContextPtr& context) {
    std::optional<pf::Dictionary> dictionary = favorite.itemDictionary();
    std::optional<std::string> className = favorite.itemClass();
    // A missing dictionary, class name or context ends in null before any factory runs, so callers
    // must check the result.
    if (!dictionary || !className || !context) return nullptr;
    auto maker = pinItemMakers().find(*className);
    if (maker == pinItemMakers().end()) return nullptr;
    return maker->second(*dictionary, context);
}

// The main context becomes the parent, so display items can be built in the child without being
// inserted in the main one.
pf::ManagedObjectContextPtr VLMakeFavoriteDisplayContext(const pf::ManagedObjectContextPtr& main) {
    if (!main) return nullptr;
    auto scratch = pf::ManagedObjectContext::create(pf::ConcurrencyType::MainQueue);
    scratch->setParentContext(main);
    return scratch;
}
