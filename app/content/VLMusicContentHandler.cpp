/*
 * Picks the music request that fits the content type, turns the answered dictionaries into song,
 * playlist, artist, album or genre items, and shapes them for requesters. Artist and genre details
 * (17, 21) take a path of their own: the albums come from the base lookup, their songs are looked
 * up under the same fetch key and joined to them by title, and the result leaves as one section
 * per album or as one flat list of songs. For other types these later steps fall through to
 * VLContentHandler.
 */
#include "app/content/VLMusicContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/content/VLContentServices.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLConstants.h"

bool VLMusicContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                               const std::optional<std::string>& k,
                                               const std::shared_ptr<VLBaseItem>& ref, long d) {
    // When the base already reports the page as taken care of, no music request is sent.
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    // Set ahead of the switch and taken back by its default case, so an unknown content type ends
    // in false.
    fetchingContent_ = true;
    pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    const std::string letter = l.value_or(""), search = k.value_or("");
    switch (contentType_) {
        case 2:
            // The older request has no place for a search text or a letter, so on earlier firmware
            // both are dropped and the songs come unfiltered.
            if (contentConnection()->firmwareIsEqualOrGreaterThanQiullon())
                net->fetchMusicWithSortInRange(r, search, letter, m, c, u);
            else
                net->fetchMusicInRange(r, m, c, u);
            break;
        case 14:
            net->fetchPlaylistsInRange(r, search, m, u);
            break;
        case 15: {
            auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(ref);
            // The detail types (15, 17, 19, 21) can't be asked for without the item they belong
            // to. A null reference and one of another class both fail the cast and end here.
            if (!playlist) return noRequest();
            net->fetchPlaylistsDetailsOfItem(playlist, r, m, c, u);
            break;
        }
        case 16:
            net->fetchArtistsInRange(r, search, letter, m, u);
            break;
        case 17: {
            auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(ref);
            if (!artist) return noRequest();
            net->fetchDetailsOfArtist(artist, r, m, c, u);
            break;
        }
        case 18:
            net->fetchAlbumsInRange(r, letter, search, m, u);
            break;
        case 19: {
            auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(ref);
            if (!album) return noRequest();
            net->fetchDetailsOfAlbum(album, r, m, c, u);
            break;
        }
        case 20:
            net->fetchGenreInRange(r, search, m, u);
            break;
        case 21: {
            auto genre = std::dynamic_pointer_cast<VLMusicGenreItem>(ref);
            if (!genre) return noRequest();
            net->fetchDetailsOfGenre(genre, r, m, c, u);
            break;
        }
        default:
            fetchingContent_ = false;
    }
    return fetchingContent_;
}

void VLMusicContentHandler::cancelCurrentRequest() {
    auto net = contentRequests();
    switch (fileringContentType_) {
        case 2:
            net->cancelGetSongs();
            break;
        case 14:
            net->cancelGetPlaylists();
            break;
        case 15:
            net->cancelGetDetailedPlaylists();
            break;
        case 16:
            net->cancelGetArtist();
            break;
        case 17:
            net->cancelGetDetailedArtist();
            break;
        case 18:
            net->cancelGetAlbums();
            break;
        case 19:
            net->cancelGetDetailedAlbum();
            break;
        case 20:
            net->cancelGetGenre();
            break;
        case 21:
            net->cancelGetDetailedGenre();
            break;
        default:
            break;
    }
    // The base cancel runs for each type, including those without a music request to stop.
    VLContentHandler::cancelCurrentRequest();
}

std::vector<std::shared_ptr<VLBaseItem>> VLMusicContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetchedItems, unsigned long t, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    std::vector<std::shared_ptr<VLBaseItem>> made;
    const pf::Array* entries = fileEntries(fetchedItems);
    if (!entries) return made;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const pf::Dictionary* entry = (*entries)[i].dictionary();
        if (!entry) continue;
        // The album's songs are built from the same dictionary: they carry the listing's key too.
        pf::Dictionary d = *entry;
        d.set(kVLBaseItemFetchIdentifier, conversion.fetchKey);
        std::shared_ptr<VLBaseItem> item;
        if (t == 2 || t == 15 || t == 19) {
            item = VLMusicSongItem::itemWithDictionary(d, context);
        } else if (t == 14) {
            item = VLMusicPlaylistItem::itemWithDictionary(d, context);
        } else if (t == 16) {
            item = VLMusicArtistItem::itemWithDictionary(d, context);
        } else if (t == 17 || t == 18 || t == 21) {
            auto album = VLMusicAlbumItem::itemWithDictionary(d, context);
            // An album listed under an artist takes its artist from the title of the item the
            // listing was opened from; albums of types 18 and 21 keep what their dictionary gave.
            if (album && t == 17) album->setArtist(conversion.referenceTitle);
            item = album;
        } else if (t == 20) {
            item = VLMusicGenreItem::itemWithDictionary(d, context);
        }
        // Reached with null when the maker refuses the dictionary or when the type is none of
        // those above, so an unknown type yields an empty result.
        if (!item) continue;
        // Counted from the range start, skipped entries included: location 20 and index 3 give 23.
        stamp(*item, conversion, static_cast<long>(range.location + i));
        made.push_back(std::move(item));
    }
    return made;
}

// The base returns the stored albums; for artist and genre details their songs are then fetched
// with the key of the same direction and put back into them. Without stored songs the albums go
// back as they are, their song lists untouched.
pf::Array VLMusicContentHandler::retrieveMatchingPersistentItemsForFetchDirection(
    long direction, pf::Range range, const pf::ManagedObjectContextPtr& context) {
    pf::Array albums = VLContentHandler::retrieveMatchingPersistentItemsForFetchDirection(direction, range, context);
    if (!isAlbumDetail()) return albums;
    auto songs = contentHandlerItemsForEntityInContext("VLMusicSongItem", kVLBaseItemFetchIdentifier,
                                                       currentFetchKeyForDirection(direction), 0, context);
    if (!songs || songs->empty()) return albums;
    for (const auto& v : albums) {
        auto album = v.objectAs<VLMusicAlbumItem>();
        if (!album) continue;
        std::vector<VLMusicSongItemPtr> own;
        for (const auto& o : *songs) {
            auto song = std::dynamic_pointer_cast<VLMusicSongItem>(o);
            // The title is the sole link between a song and its album here, so changing either one
            // before this step breaks the join.
            if (song && song->album() == album->title()) own.push_back(song);
        }
        // Replaces the album's list, with an empty one when no song matched.
        album->setSongs(std::move(own));
    }
    return albums;
}

namespace {

// Gives an empty array for an album without a song list, so it still gets a section.
pf::Array songsOf(const VLMusicAlbumItem& album) {
    pf::Array out;
    if (album.songs()) {
        for (const auto& s : *album.songs()) out.emplace_back(pf::ObjectPtr(s));
    }
    return out;
}

}  // namespace

// For artist and genre details builds a dictionary with one song array per album, keyed by the
// album's index, plus the list of section titles. Albums "A" with two songs and "B" with none give
// two sections, the second one empty, and the titles A and B.
pf::Value VLMusicContentHandler::setupSectionedDataFromItems(const pf::Value& items, bool addAggregateItems) {
    if (!isAlbumDetail()) return VLContentHandler::setupSectionedDataFromItems(items, addAggregateItems);
    const pf::Array* list = items.array();
    if (!list) return pf::Value::none();
    pf::Dictionary sections;
    pf::Array titles;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto album = (*list)[i].objectAs<VLMusicAlbumItem>();
        if (!album) continue;  // still takes its number
        sections.set(VLSectionKey(i), songsOf(*album));
        titles.emplace_back(album->title().value_or(""));
    }
    sections.set(VLAlphaSortSectionsKey, std::move(titles));
    return pf::Value(std::move(sections));
}

// Flattens the albums into one song list, in album order, before the base formats it: albums of
// two and three songs become five entries. Albums without a song list add nothing, and input that
// isn't an array goes to the base unchanged.
pf::Value VLMusicContentHandler::processDataForRequesterInFriendlyFormat(const pf::Value& items, bool add,
                                                                         const pf::ManagedObjectContextPtr& context) {
    if (!isAlbumDetail() || !items.isArray())
        return VLContentHandler::processDataForRequesterInFriendlyFormat(items, add, context);
    pf::Array songs;
    for (const auto& v : *items.array()) {
        auto album = v.objectAs<VLMusicAlbumItem>();
        if (!album || !album->songs()) continue;
        for (const auto& s : *album->songs()) {
            // The song takes over the album's fetch identifier, so it belongs to the same listing
            // as the album it was reached through.
            s->setFetchIdentifier(album->fetchIdentifier());
            songs.emplace_back(pf::ObjectPtr(s));
        }
    }
    // The flag is raised for the base call alone and then put back to its earlier value, not
    // simply cleared, so a caller that had already set it keeps its setting.
    bool before = assembledList_;
    assembledList_ = true;
    pf::Value out =
        VLContentHandler::processDataForRequesterInFriendlyFormat(pf::Value(std::move(songs)), add, context);
    assembledList_ = before;
    return out;
}

// For a genre or artist the rows handed out are songs, while the incoming total needn't count
// songs. The reference item's own count therefore wins: a total of 3 with a songsCount of 40 gives
// 40. Other reference items, or none, leave the total as it came.
unsigned long VLMusicContentHandler::totalItemCountForUnrevelledData(unsigned long total) {
    if (auto genre = std::dynamic_pointer_cast<VLMusicGenreItem>(referenceItem_))
        return static_cast<unsigned long>(genre->songsCount());
    if (auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(referenceItem_))
        return static_cast<unsigned long>(artist->songsCount());
    return total;
}
