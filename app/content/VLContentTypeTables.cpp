/*
 * Answers what a list screen asks about a numeric content type: its titles, its family, how it can
 * be sorted, indexed and grouped, and which aggregate rows it shows. Most answers are plain
 * lookups on the code. Those that depend on the device ask contentGates() or contentConnection()
 * at each call, so they can change with the connection. The same codes are spelled out in several
 * tables here, so a new one must be added to each table that should know it.
 */
#include "app/content/VLContentTypeTables.h"

#include <algorithm>
#include <initializer_list>

#include "app/content/VLContentServices.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLKindCast.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Device.h"

namespace {

bool in(unsigned long code, std::initializer_list<unsigned long> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Both ends belong to the range.
bool between(unsigned long code, unsigned long first, unsigned long last) {
    return code >= first && code <= last;
}

std::string L(const std::string& key) {
    return VLLocalizedString(key);
}

// Inclusive bounds of the aggregate codes, shared by isGroupContent() and isAggregateItem() so
// that both recognise the same rows.
constexpr unsigned long kAggregateFirst = 45;
constexpr unsigned long kAggregateLast = 56;

// The friendly name of the kinds that have one, else the title.
std::optional<std::string> friendlyNameOrTitle(const VLBaseItem& item) {
    // The item's class decides, not whether a name is set: what friendlyName() gives is returned
    // even if empty, with no second try at the title.
    if (auto* playlist = dynamic_cast<const VLMusicPlaylistItem*>(&item)) return playlist->friendlyName();
    if (auto* category = dynamic_cast<const VLMediaCategoryItem*>(&item)) return category->friendlyName();
    return item.title();
}

std::optional<std::string> localFolderTitle(const std::shared_ptr<VLBaseItem>& item) {
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(item);
    // No folder means the top of the local content, which is titled with the name of the device
    // the app runs on.
    if (!folder) return pf::format(L("On %@"), pf::Device::currentDevice()->name());
    // Has to come before the path test, since a photo-library album is titled by its own name and
    // not by where it lies.
    if (folder->isLibraryAsset()) return folder->folderName();
    std::string path = folder->folderAbsUrl().value_or("");
    struct Part {
        const char* part;
        const char* title;
    };
    // The part may stand anywhere in the path, so subfolders get the title of their section: a
    // path with "Content/Photos/Trip" in it is titled "Photos". The first match wins, and a path
    // outside these five sections has no title.
    for (Part p : {Part{"Content/Documents", "Documents"}, Part{"Content/Photos", "Photos"},
                   Part{"Content/Videos", "Videos"}, Part{"Content/Music", "Music"}, Part{"Content/Other", "Other"}}) {
        if (path.find(p.part) != std::string::npos) return L(p.title);
    }
    return std::nullopt;
}

std::optional<std::string> deviceFolderTitle(bool firstInNavigation, const std::shared_ptr<VLBaseItem>& item,
                                             unsigned long filter) {
    std::string title;
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(item);
    // On a device with a single partition the first screen is that partition, so it is titled by
    // the device even though a folder is given. With several partitions, or deeper in, the
    // folder's own name is used.
    if ((firstInNavigation && VLDataManager::sharedInstance()->partitions().size() == 1) || !folder) {
        std::string ssid;
        // Both the connection services and the current device may be absent; the network name then
        // stays empty.
        if (auto connection = contentConnectionServices()) {
            if (auto device = connection->currentDevice()) ssid = device->ssid.value_or("");
        }
        title = pf::format(L("On %@"), ssid);
    } else {
        title = decodedURLString(folder->folderName().value_or(""));
        // The name is decoded first, because removeHashedName() is to work on the readable text
        // and not on the URL-encoded one.
        if (folder->partitionType() == 2) title = removeHashedName(title);
    }
    std::string filterTitle = titleForFilteringType(filter);
    // The filter goes on a second line, for example "\n(Videos)" for filter 1. Filters that
    // titleForFilteringType() does not know add nothing.
    if (!filterTitle.empty()) title += pf::format("\n(%@)", filterTitle);
    return title;
}

std::optional<std::string> titleByFilter(unsigned long filter, const std::shared_ptr<VLBaseItem>& item) {
    // These titles depend on the filter alone, so they are settled before the item is looked at
    // and work with a null item.
    switch (filter) {
        case 1:
            return L("Videos");
        case 2:
            return L("Songs");
        case 3:
            return L("Photos");
        case 4:
            return L("Documents");
        case 9:
            return L("Favorites");
        case 10:
        case 11:
            return L("Media Library");
        case 14:
            return L("Music Playlists");
        case 16:
            return L("Music Artists");
        case 18:
            return L("Music Albums");
        case 20:
            return L("Music Genres");
        case 30:
            return L("Photo slideshows");
        case 31:
            return L("Photo Albums");
        case 32:
            return L("Date Taken");
        case 33:
            return L("Video genres");
        case 34:
            return L("Video Years");
        case 35:
            return L("Video albums");
        case 36:
            return L("Home Videos");
        case 37:
            return L("Document albums");
        default:
            break;
    }
    if (!item) return std::nullopt;
    // The remaining filters show the contents of one chosen item, so the title is taken from that
    // item.
    if (in(filter, {15, 17, 39, 40, 42, 44})) return friendlyNameOrTitle(*item);
    if (in(filter, {19, 38, 41, 43})) return item->updatedTitle();
    if (filter == 21) {
        // Filter 21 takes the name from a genre item and the title from an item of another class.
        if (dynamic_cast<const VLMusicGenreItem*>(item.get())) return item->name();
        return item->title();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> screenTitleForContent(unsigned long contentType, unsigned long filter,
                                                 bool firstInNavigation, const std::shared_ptr<VLBaseItem>& item,
                                                 const std::optional<std::string>& searchText) {
    // Search is tested first, so a search inside a folder or the recents list is titled as a
    // search. Non-empty search text is enough, whatever the content type.
    if (contentType == VLContentSearch || !isNilOrEmpty(searchText)) {
        // Filtered by search itself there is no inner kind to name; its inner title would come back here for ever.
        if (filter == VLContentSearch) return pf::format("%@ - %@", L("Search"), searchText.value_or(""));
        // The filter stands in for the content type, and the empty search text keeps the inner
        // call out of this branch. Searching "cat" with filter 1 gives the inner title "Videos"
        // and the result "Search - Videos - cat".
        std::optional<std::string> inner = screenTitleForContent(filter, filter, firstInNavigation, item, "");
        return pf::format("%@ - %@ - %@", L("Search"), inner.value_or(""), searchText.value_or(""));
    }
    if (contentType == VLContentFolder) return deviceFolderTitle(firstInNavigation, item, filter);
    if (contentType == VLContentFolderLocal) return localFolderTitle(item);
    if (contentType == VLContentRecents) {
        switch (filter) {
            case 1:
                return L("Recent videos");
            case 2:
                return L("Recent music");
            case 3:
                return L("Recent photos");
            case 4:
                return L("Recent documents");
            default: {
                if (filter == VLContentRecents) return L("Recents");  // the same: no inner kind
                // The search text is nil or empty by now, so the inner call cannot turn into a
                // search title. Filter 18 gives "Recents - Music Albums".
                std::optional<std::string> inner =
                    screenTitleForContent(filter, filter, firstInNavigation, item, searchText);
                return pf::format("%@ - %@", L("Recents"), inner.value_or(""));
            }
        }
    }
    return titleByFilter(filter, item);
}

// Kept apart from titleByFilter(): code 2 reads "Music" here and "Songs" there. An empty result
// tells deviceFolderTitle() to add no filter line.
std::string titleForFilteringType(unsigned long code) {
    switch (code) {
        case 1:
            return L("Videos");
        case 2:
            return L("Music");
        case 3:
            return L("Photos");
        case 4:
            return L("Documents");
        case 10:
        case 11:
            return L("Media Library");
        default:
            return "";
    }
}

// The names are fixed English text that does not pass through VLLocalizedString(), unlike the
// screen titles, so they stay the same in every language.
std::optional<std::string> screenNameForContentTypeandActiveControllerType(unsigned long contentType,
                                                                           long controllerType) {
    constexpr long kFolders = 5, kLocal = 6, kRecent = 8;
    // Only content types 1 to 4 vary with the controller this way. Type 3 is "Folder View All
    // Pictures" for controller 5, "Recent Photo" for 8 and "Photo" for any other.
    auto pick = [&](const char* folder, const char* recent, const char* other) -> std::string {
        if (controllerType == kFolders) return folder;
        if (controllerType == kRecent) return recent;
        return other;
    };
    switch (contentType) {
        case 1:
            return pick("Folder View Videos", "Recent Video", "Video");
        case 2:
            return pick("Folder View All Music", "Recent Music", "Music");
        case 3:
            return pick("Folder View All Pictures", "Recent Photo", "Photo");
        case 4:
            return pick("Folder View Dcouments", "Recent Document", "Documents");
        case 7:
            // Type 7 has its own split: controller 6 means local content, and all others count as
            // the folder view.
            return controllerType == kLocal ? "Local Content" : "Folder View";
        case 14:
            return "Music Playlist";
        case 15:
            return "Music Detailed Playlist";
        case 16:
            return "Music Artist";
        case 17:
            return "Music Detailed Artist";
        case 18:
            return "Music Album";
        case 19:
            return "Music Detailed Album";
        case 20:
            return "Music Genre";
        case 21:
            return "Music Detailed Genre";
        case 22:
            return "Content Raw";
        case 23:
            return "Content Firmware";
        case 30:
            return "Photo Playlist";
        case 31:
            return "Photo Albums";
        case 32:
            return "Photo Day Taken";
        case 33:
            return "Movie Genre";
        case 34:
            return "Movie Year";
        case 36:
            return "Home Videos";
        case 39:
            return "Movie Detailed Year";
        case 40:
            return "Movie Detailed Genre";
        case 42:
            return "Photo Detailed Playlist";
        case 43:
            return "Photo Detailed Album";
        case 44:
            return "Photo Detailed Day Taken";
        case 58:
            return "Getting Started: Welcome";
        case 59:
            return "Getting Started: Streaming Service";
        case 60:
            return "Getting Started: Auto Upload";
        case 61:
            return "Getting Started: DRM Content warning";
        case 62:
            return "Getting Started: Ferrowyn card info";
        case 63:
            return "Getting Started: Auto Upload Redirected";
        case 64:
            return "Getting Started: Connect To ZRV";
        case 65:
            return "Getting Started: Connect To Internet";
        case 66:
            return "Getting Started: Play a Video";
        case 67:
            return "Getting Started: Open Notifications";
        default:
            return std::nullopt;
    }
}

bool searchIsAvailable(unsigned long c) {
    // Covers the main lists and the group lists, but not the contents of a single group: 18 (music
    // albums) can be searched, 19 (one album) cannot.
    return between(c, 1, 7) || in(c, {14, 16, 18, 20, 37}) || between(c, 30, 35);
}

bool shouldForwardRefreshesToDelegateForContent(unsigned long c) {
    // These are the lists inside one group, such as 15 or 39, together with home videos (36).
    return in(c, {15, 17, 19, 21, 36}) || between(c, 38, 44);
}

bool isMusicContent(unsigned long c) {
    return c == 2 || between(c, 14, 21);
}

bool isPhotoContent(unsigned long c) {
    // Codes 7, 8 and 12 pass as well, so a true answer does not mean that the list holds photos
    // only.
    return in(c, {3, 7, 8, 12}) || between(c, 30, 32) || between(c, 42, 44);
}

bool isAggregateItemsAvailableForContentType(unsigned long c) {
    return between(c, 1, 4);
}

bool isAggregatedIntoAggregateItems(unsigned long c) {
    // The group lists that belong under the main types 1 to 4. The codes inside a group, such as
    // 15 or 43, are not among them.
    return in(c, {14, 16, 18, 20, 37}) || between(c, 30, 35);
}

bool isGroupContent(unsigned long c) {
    // True for entries that open a further list. Music albums (18) are a group while the songs of
    // one album (19) are not; the aggregate rows, 45 to 56, are groups too.
    return in(c, {7, 8, 10, 14, 16, 18, 20, 25, 37}) || between(c, 27, 35) ||
           between(c, kAggregateFirst, kAggregateLast);
}

bool contentTypeIsAffectedBySubcontent(unsigned long listType, unsigned long kind) {
    // Each list is reduced to its main type, 1 to 4, and compared with the changed kind. List 39
    // (one video year) reduces to 1, so a change of kind 1 affects it and kind 3 does not. Zero
    // marks a list outside the four families, and the final test keeps it from matching a kind of
    // 0.
    unsigned long affectedBy = 0;
    if (listType == 1 || between(listType, 33, 36) || between(listType, 39, 41)) {
        affectedBy = 1;
    } else if (listType == 2 || between(listType, 14, 21)) {
        affectedBy = 2;
    } else if (listType == 3 || between(listType, 30, 32) || between(listType, 42, 44)) {
        affectedBy = 3;
    } else if (in(listType, {4, 37, 38})) {
        affectedBy = 4;
    }
    return affectedBy != 0 && affectedBy == kind;
}

// The numbering differs from the content types: 2 maps to 3 and 3 maps to 2, so the code cannot
// simply be passed through. A type without a toolbar state gives -1, because 0 is a real state,
// that of type 7.
long toolbarStateType(unsigned long c) {
    switch (c) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 3:
            return 2;
        case 4:
            return 4;
        case 7:
            return 0;
        default:
            return -1;
    }
}

long orderModeForSortingType(long sortingType) {
    // Any sorting type other than 2 becomes mode 1, so the result is always one of the two modes.
    return sortingType == 2 ? 2 : 1;
}

long reverseOrderMode(long mode) {
    // Applied twice, this gives modes 1 and 2 back unchanged; any other value is treated like mode
    // 1 and becomes 2.
    return mode == 2 ? 1 : 2;
}

std::optional<std::string> referenceLetterForOrderMode(long mode) {
    // The letter a list begins with: "#" comes first in mode 1 and "Z" in mode 2. Other modes have
    // no reference letter.
    if (mode == 1) return "#";
    if (mode == 2) return "Z";
    return std::nullopt;
}

pf::SortDescriptor sortDescriptorForOrderMode(long mode, long criterion) {
    // Criterion 1 sorts by name and 3 by size; every other value, 2 included, falls to the
    // modification date. Only mode 1 passes true for the direction.
    const char* key = criterion == 1 ? "name" : criterion == 3 ? "size" : "lastModifiedDate";
    return pf::SortDescriptor(key, mode == 1);
}

bool isSortAvailable(long m, long c, unsigned long contentType) {
    // Plain lists and the contents of one group leave both mode and criterion to their gate. Group
    // lists take a single criterion: 1 for those with names, 2 for the date and year lists (32 and
    // 34). That test stands before the gate call, so the gate is asked only when the criterion
    // fits.
    auto g = contentGates();
    switch (contentType) {
        case 1:
            return g->isVideoSortingSupported(m, c);
        case 2:
            return g->isMusicSongsSortingSupported(m, c);
        case 3:
            return g->isPhotoSortingSupported(m, c);
        case 4:
            return g->isDocumentsSortingSupported(m, c);
        case 7:
            return g->isFoldersSortingSupported(m, c);
        case 8:
            // Types 8, 10 and 11 are decided by the criterion alone, so neither the device nor the
            // order mode has a say.
            return c == 1 || c == 2 || c == 3;
        case 10:
            return c == 1;
        case 11:
            return c == 2;
        case 14:
            return c == 1 && g->isMusicPlaylistsSortingSupported(m);
        case 15:
            return g->isMusicPlaylistDetailsSortingSupported(m, c);
        case 16:
            return c == 1 && g->isMusicArtistsSortingSupported(m);
        case 17:
            return g->isMusicArtistDetailsSortingSupported(m, c);
        case 18:
            return c == 1 && g->isMusicAlbumsSortingSupported(m);
        case 19:
            return g->isMusicAlbumDetailsSortingSupported(m, c);
        case 20:
            return c == 1 && g->isMusicGenreSortingSupported(m);
        case 21:
            return g->isMusicGenreDetailsSortingSupported(m, c);
        case 30:
            return c == 1 && g->isPhotoPlaylistsSortingSupported(m);
        case 31:
            return c == 1 && g->isPhotoAlbumsSortingSupported(m);
        case 32:
            return c == 2 && g->isPhotoDayTakenSortingSupported(m);
        case 33:
            return c == 1 && g->isVideoGenresSortingSupported(m);
        case 34:
            return c == 2 && g->isVideoYearsSortingSupported(m);
        case 35:
            return c == 1 && g->isVideoAlbumsSortingSupported(m);
        case 36:
            return g->isVideoGenreHomeVideosDetailsSortingSupported(m, c);
        case 37:
            return c == 1 && g->isDocumentsSortingSupported(m, c);
        case 38:
            return g->isDocumentAlbumsDetailsSortingSupported(m, c);
        case 39:
            return g->isVideoYearDetailsSortingSupported(m, c);
        case 40:
            return g->isVideoGenreDetailsSortingSupported(m, c);
        case 41:
            return g->isVideoAlbumsDetailsSortingSupported(m, c);
        case 42:
            return g->isPhotoPlaylistDetailsSortingSupported(m, c);
        case 43:
            return g->isPhotoAlbumDetailsSortingSupported(m, c);
        case 44:
            return g->isPhotoDayTakenDetailsSortingSupported(m, c);
        default:
            return false;
    }
}

bool isIndexingAvailableAPIBased(unsigned long contentType) {
    auto connection = contentConnection();
    switch (contentType) {
        case 1:
        case 35:
            return connection->isVideoSortAvailable();
        case 2:
            // Songs need two things at once, sorting support and a recent enough firmware; artists
            // need only the first.
            return connection->isSortAvailable() && connection->firmwareIsEqualOrGreaterThanQiullon();
        case 4:
            // Documents are indexed without asking the device.
            return true;
        case 16:
            return connection->isSortAvailable();
        case 18:
            return connection->isAlbumSortAvailable();
        case 37:
            return contentGates()->isDocumentAlbumsSupported();
        default:
            return false;
    }
}

bool isIndexingEnabledFor(unsigned long contentType, unsigned long /*filteringContentType*/, long criterion,
                          long totalCount, long threshold) {
    // An index by letter only makes sense in a list sorted by name, hence criterion 1. The count
    // must exceed the threshold: with a threshold of 50, 50 items get no index and 51 do. The
    // filtering type plays no part.
    return isIndexingAvailableAPIBased(contentType) && criterion == 1 && totalCount > threshold;
}

bool isGroupItem(const pf::Object* object) {
    // A null pointer or an object that is not an item makes the cast null, and the answer is then
    // false.
    auto* item = dynamic_cast<const VLBaseItem*>(object);
    return item && isGroupContent(item->contentType());
}

bool isGroupAvailable(unsigned long c) {
    auto g = contentGates();
    // Genres and years are both required before videos can be grouped. Albums are not:
    // groupsForContent() adds them when the device has them.
    if (in(c, {1, 33, 34, 35})) return g->isGetVideoGenreSupported() && g->isGetVideoYearSupported();
    if (in(c, {2, 14, 16, 18, 20})) return g->isMusicGroupsSupported();
    if (in(c, {3, 30, 31, 32}))
        return g->isGetPhotoDatesSupported() && g->isGetPhotoAlbumsSupported() && g->isGetPhotoPlaylistSupported();
    if (in(c, {4, 37})) return g->isDocumentAlbumsSupported() && g->isDocumentAlbumsDetailsSupported();
    return c == 7 || c == 12;
}

std::vector<long> groupsForContent(unsigned long c) {
    // Decided first, so an empty list means that no grouping is offered, and the branches below
    // may count on the conditions checked there.
    if (!isGroupAvailable(c)) return {};
    auto g = contentGates();
    std::vector<long> entries;
    if (in(c, {1, 33, 34, 35})) {
        // The order of the entries is the order callers receive, and it does not follow their
        // numbers. Entry 76 occurs in both the video and the music list, so an entry can only be
        // read together with its content type.
        entries.push_back(67);
        if (g->isGetVideoGenreSupported()) entries.push_back(76);
        if (g->isGetVideoYearSupported()) entries.push_back(77);
        if (g->isVideoAlbumsSupported()) entries.push_back(72);
    } else if (in(c, {2, 14, 16, 18, 20})) {
        entries = {69, 73, 75, 74, 76};
    } else if (in(c, {3, 30, 31, 32})) {
        entries = {68, 80, 79, 78};
    } else if (in(c, {4, 37})) {
        entries.push_back(70);
        if (g->isDocumentAlbumsSupported()) entries.push_back(71);
    } else if (c == 7) {
        entries = {66, 67, 68, 69, 70};
    } else if (c == 12) {
        entries = {67, 68, 69};
        auto connection = contentConnectionServices();
        // The connection services can be null, so they are tested before the type is read. With no
        // connection, or a type below 2, the list stays at three entries.
        if (connection && connection->connectedZRVType() >= 2) entries.push_back(70);
    }
    return entries;
}

bool isAggregateItem(const pf::Object* object) {
    auto* item = VLKindCastUnlessKnownOther<VLMediaCategoryItem>(object);
    // Both the class and the code must fit, because a category item also stands for ordinary
    // groups whose codes lie outside 45 to 56.
    return item && between(item->contentType(), kAggregateFirst, kAggregateLast);
}

bool isAggregateItemsAvailableForContentAndSearch(unsigned long code, bool searching) {
    // While searching, the aggregate rows are left out, even for types 1 to 4.
    return between(code, 1, 4) && !searching;
}

// The single source of the aggregate rows: the count and the items below both come from this list,
// so a change of order or condition is made here only. For type 1 on a device with just video
// albums and years, the result is those two, in that order. Types outside 1 to 4 give an empty
// list.
std::vector<unsigned long> aggregateItemTypesForContentType(unsigned long code) {
    auto g = contentGates();
    std::vector<unsigned long> types;
    switch (code) {
        case 1:
            if (g->isVideoAlbumsSupported()) types.push_back(VLContentTypeAggregateVideoAlbums);
            if (g->isGetVideoGenreSupported()) types.push_back(VLContentTypeAggregateVideoGenre);
            if (g->isGetVideoYearSupported()) types.push_back(VLContentTypeAggregateVideoYears);
            if (g->isHomeVideosSupported()) types.push_back(VLContentTypeAggregateHomeVideos);
            break;
        case 2:
            // The music rows depend on no gate, so type 2 always has four.
            types = {VLContentTypeAggregateMusicAlbums, VLContentTypeAggregateMusicArtists,
                     VLContentTypeAggregateMusicGenre, VLContentTypeAggregateMusicPlaylists};
            break;
        case 3:
            if (g->isGetPhotoAlbumsSupported()) types.push_back(VLContentTypeAggregatePhotoAlbums);
            if (g->isGetPhotoDatesSupported()) types.push_back(VLContentTypeAggregatePhotoDayTaken);
            if (g->isGetPhotoPlaylistSupported()) types.push_back(VLContentTypeAggregatePhotoPlaylists);
            break;
        case 4:
            if (g->isDocumentAlbumsSupported()) types.push_back(VLContentTypeAggregateDocumentAlbums);
            break;
        default:
            break;
    }
    return types;
}

long aggregateItemCountForContentType(unsigned long code) {
    // The entries a listing actually shows, so its total agrees with its rows.
    return static_cast<long>(aggregateItemTypesForContentType(code).size());
}

std::vector<std::shared_ptr<VLMediaCategoryItem>> aggregateItemsForContentType(
    unsigned long code, const pf::ManagedObjectContextPtr& context) {
    std::vector<std::shared_ptr<VLMediaCategoryItem>> items;
    for (unsigned long type : aggregateItemTypesForContentType(code)) {
        // A type for which no item comes back is left out, so callers never meet a null entry.
        if (auto item = VLMediaCategoryItem::mediaAggregateType(type, context)) items.push_back(item);
    }
    return items;
}
