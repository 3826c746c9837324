/*
 * Turns a search hit and its numeric search type into row texts, image names, a compatibility
 * verdict and browse entries. Most methods are a stateless switch on the type. One table maps the
 * type to content types; the three lookup methods read it, and two of them feed
 * prepareNavigationStackForAggregateItemType, which rewrites the current device's navigation stack
 * so that it leads to an aggregate hit. Missing text becomes an empty string in a row, while a
 * browse entry leaves the key out.
 */
#include <map>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/core/VLCellConstants.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLAdvSearchProxy.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

namespace {

/// Content types of one search type: the item's, the aggregate's, the browse tag.
struct AdvSearchKindTypes {
    // Written as the content type of the hit's own browse entry, such as 35 for type 202.
    long long item;
    // The content type of the level above the hit, such as 48 for type 202; 1 has no entry in the
    // holder table.
    long long aggregate;
    long long tag;
};

// An unknown type is no error: it gets 0, 1 and 0. Type 403 gives item 16, aggregate 51 and tag 2.
AdvSearchKindTypes advSearchKindTypes(long long type) {
    static const std::map<long long, AdvSearchKindTypes> table = {
        {2, {1, 1, 0}},     {3, {3, 1, 0}},     {4, {2, 1, 0}},     {5, {4, 1, 0}},     {6, {7, 1, 0}},
        {7, {5, 1, 0}},     {202, {35, 48, 0}}, {203, {33, 47, 0}}, {204, {34, 46, 0}}, {302, {31, 54, 1}},
        {303, {30, 55, 1}}, {304, {32, 56, 1}}, {402, {18, 50, 2}}, {403, {16, 51, 2}}, {404, {20, 53, 2}},
        {405, {14, 52, 2}}, {502, {37, 45, 3}}, {602, {7, 7, 6}},
    };
    auto found = table.find(type);
    return found == table.end() ? AdvSearchKindTypes{0, 1, 0} : found->second;
}

std::string advSearchText(const std::optional<std::string>& text) {
    return text.value_or(std::string());
}

std::string advSearchCountText(const pf::Dictionary& item, const char* key) {
    return localizedItemStringForCount(static_cast<long>(item[key].integerValue()));
}

// A missing key or a value that is not text, such as a number, gives an empty string.
std::string advSearchStringOf(const pf::Dictionary& item, const char* key) {
    const pf::Value& v = item[key];
    return v.isString() ? v.stringValue() : std::string();
}

// The genre must match exactly, including case; a hit without a text genre is not a home video.
bool advSearchIsHomeVideo(const pf::Dictionary& item) {
    return advSearchStringOf(item, "genre") == "Home Videos";
}

/// Copies the hit's value under `from` to `to`, leaving the key out when the hit has none.
void advSearchCopy(pf::Dictionary& out, const char* to, const pf::Dictionary& item, const char* from) {
    const pf::Value& v = item[from];
    if (v.hasValue()) out.set(to, v);
}

// Only an absent text leaves the key out; a present but empty string is still written.
void advSearchSetText(pf::Dictionary& out, const char* to, const std::optional<std::string>& text) {
    if (text) out.set(to, *text);
}

/// The path extension of the hit's name, when it has a name.
void advSearchSetNameExtension(pf::Dictionary& out, const pf::Dictionary& item) {
    const pf::Value& name = item["name"];
    if (name.isString()) out.set("extensionName", pf::pathExtension(name.stringValue()));
}

}  // namespace

// Single hits show a size or an extension under the title, aggregates the count of what they hold.
// Both keys are in every result, and a type without a case gets two empty texts.
pf::Dictionary VLAdvSearchProxy::cellItemInfoForContentType(long long type, const pf::Dictionary& item) {
    std::string title;
    std::string subtitle;
    switch (type) {
        case 6:
        case 601: {
            title = advSearchText(titleFromDictionary(item));
            subtitle = pf::pathExtension(advSearchStringOf(item, "url"));
            // The extension in the URL wins, so a URL ending in report.pdf gives pdf; the hit's
            // own field is read only when the URL yields none.
            if (subtitle.empty()) subtitle = advSearchStringOf(item, "extension");
            break;
        }
        case 201:
        case 301:
        case 401:
        case 501:
        case 701:
        case 702:
            title = advSearchText(titleFromDictionary(item));
            subtitle = humanReadableStringWithBytesValue(static_cast<std::uint64_t>(item["size"].integerValue()));
            break;
        case 202:
            title = advSearchText(newTitleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfVideos");
            break;
        case 203:
        case 204:
            title = advSearchText(titleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfVideos");
            break;
        case 302:
            title = advSearchText(newTitleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfPhotos");
            break;
        case 303:
        case 304:
            title = advSearchText(titleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfPhotos");
            break;
        case 402:
            // The test is for the key, not for usable text: once albumTitle is present it decides
            // the title, and the album reader is asked only when it is absent.
            title = item.contains("albumTitle") ? advSearchStringOf(item, "albumTitle")
                                                : advSearchText(albumFromDictionary(item, true));
            subtitle = advSearchCountText(item, "noOfSongs");
            break;
        case 403:
        case 404:
        case 405:
            title = advSearchText(titleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfSongs");
            break;
        case 502:
            title = advSearchText(newTitleFromDictionary(item));
            subtitle = advSearchCountText(item, "noOfDocs");
            break;
        case 602:
            title = advSearchText(titleFromDictionary(item));
            // A folder shows a fixed localized word where the other aggregates show a count.
            subtitle = VLLocalizedString("Folder");
            break;
        default:
            break;
    }
    return pf::Dictionary{{"title", title}, {"subtitle", subtitle}};
}

// Judges by the end of the URL alone, never by the file's content. A hit without a text URL, or a
// type without a pattern, such as any aggregate, counts as compatible.
bool VLAdvSearchProxy::itemIsIncompatible(long long type, const std::optional<pf::Dictionary>& item) {
    if (!item) return false;
    const pf::Value& url = (*item)["url"];
    if (!url.isString()) return false;
    const char* pattern = nullptr;
    switch (type) {
        case 201:
        case 701:
            // Videos and photos accept the extension after a dot or an equals sign, so clip.mp4
            // and a URL ending in format=mp4 both match. The extension must be the very end:
            // clip.mp4?x=1 does not match.
            pattern = R"(^.+((\.|(=)))((mov)|(mp4)|(mpv)|(3gp)|(m4v))$)";
            break;
        case 301:
        case 702:
            pattern = R"(^.+((\.)|(=))((tiff)|(tif)|(jpg)|(jpeg)|(gif)|(png)|(bmp)|(bmpf)|(cur)|(xbm)|(heic)|(heif))$)";
            break;
        case 401:
            // Music and documents need a dot before the extension: song.mp3 matches, a URL ending
            // in format=mp3 does not.
            pattern =
                R"(^.+\.((aac)|(m4a)|(m4b)|(m4p)|(m4v)|(m4r)|(lbc)|(ima4)|(l16)|(wav)|(aiff)|(au)|(pcm)|(mp3)|(ulaw)|(alaw))$)";
            break;
        case 501:
            pattern =
                R"(^.+\.((pdf)|(doc)|(docx)|(txt)|(xls)|(xlsx)|(ppt)|(pptx)|(rtf)|(pages)|(numbers)|(keynote)|(htm)|(html)|(epub)|(csv))$)";
            break;
        default:
            return false;
    }
    // The patterns list lowercase extensions only, so without lowering the URL first SONG.MP3
    // would be reported as incompatible. A match means compatible, hence the negation.
    return !pf::evaluateMatches(pf::lowercaseString(url.stringValue()), pattern);
}

// Types without a case of their own, among them 501, 502 and 601, share the document image, so a
// new type shows that one until it gets a case.
std::string VLAdvSearchProxy::imageNameForCompatibleItemOfType(long long type, const pf::Dictionary& item) {
    switch (type) {
        case 201:
        case 701:
            // Home videos have no search type of their own; only the genre tells them from other
            // videos.
            return advSearchIsHomeVideo(item) ? kVLListHomeVideoDefaultImage : kVLListViewDefaultVideo;
        case 202:
            return kVLListViewDefaultVideoAlbums;
        case 203:
            return kVLListViewDefaultVideoGenres;
        case 204:
            return kVLListViewDefaultVideoYears;
        case 301:
        case 702:
            return kVLListViewDefaultPhoto;
        case 302:
            return kVLListViewDefaultPhotoAlbums;
        case 303:
            return kVLListViewDefaultPhotoPlaylists;
        case 304:
            return kVLListViewDefaultPhotoDayTaken;
        case 401:
            return kVLListViewDefaultMusic;
        case 402:
            return kVLListViewDefaultMusicAlbums;
        case 403:
            return kVLListViewDefaultMusicArtists;
        case 404:
            return kVLListViewDefaultMusicGenres;
        case 405:
            return kVLListViewDefaultMusicPlaylists;
        case 602:
            return kVLListViewDefaultFolder;
        default:
            return kVLListViewDefaultDocument;
    }
}

// itemIsIncompatible can report only 201, 301, 401, 501, 701 and 702, so for hits it has rejected
// the default branch means 501.
std::string VLAdvSearchProxy::imageNameForIncompatibleItemOfType(long long type, const pf::Dictionary& item) {
    switch (type) {
        case 201:
        case 701:
            // A home video keeps the same image whether or not it is compatible.
            return advSearchIsHomeVideo(item) ? kVLListHomeVideoDefaultImage
                                              : kVLListViewUnsupportedVideoNoThumbnailImage;
        case 301:
        case 702:
            return "unsupported-photo-list";
        case 401:
            return kVLListViewUnsupportedMusicNoThumbnailImage;
        default:
            return kVLListViewUnsupportedDocumentImage;
    }
}

// Single hits are editable; aggregates such as albums, genres and folders are not. A new type
// stays not editable until it is listed here.
bool VLAdvSearchProxy::isCategoryEditable(long long type) {
    switch (type) {
        case 201:
        case 301:
        case 401:
        case 501:
        case 601:
        case 701:
        case 702:
            return true;
        default:
            return false;
    }
}

// Gives 0 for a type outside the table, which includes single hits such as 201.
long long VLAdvSearchProxy::itemContentTypeForContentType(long long type) {
    return advSearchKindTypes(type).item;
}

// Gives 1 for a type outside the table, so 1 does not show that the type is known.
long long VLAdvSearchProxy::contentTypeForAggregateSearchResult(long long type) {
    return advSearchKindTypes(type).aggregate;
}

// The video aggregates 202 to 204 have tag 0, which is also the fallback, so a caller cannot tell
// an unknown type from those by the tag.
long long VLAdvSearchProxy::navigationTagForSearchContentType(long long type) {
    return advSearchKindTypes(type).tag;
}

// Renames the hit's keys to those of a browse entry and names the entry's class: for type 403,
// artist becomes title and noOfAlbum becomes albumCount. Kinds without a case, such as 202 or 302,
// give no entry; the navigation code builds theirs from its holder table.
std::optional<pf::Dictionary> VLAdvSearchProxy::dictionaryForIrregularContent(const pf::Dictionary& item,
                                                                              long long type) {
    pf::Dictionary out;
    const long long contentType = itemContentTypeForContentType(type);
    switch (type) {
        case 602:
            out.set(kVLNavigationItemsClassTypeKey, "VLFolderItem");
            // The date comes from a reader rather than a plain copy, so it is asked for only when
            // the hit has one of these two keys.
            if (item.contains("fileCreationDate") || item.contains("creationTime"))
                out.set("fileCreationDate", fileCreationDateFromDictionary(item));
            advSearchCopy(out, "folderAbsUrl", item, "url");
            advSearchCopy(out, "folderName", item, "name");
            advSearchCopy(out, "id", item, "id");
            advSearchCopy(out, "thumbUrl", item, "thumbUrl");
            // The URL is a folder's identity and fills three keys of the entry: folderAbsUrl,
            // uniqueIdentifier and url.
            advSearchCopy(out, "uniqueIdentifier", item, "url");
            advSearchCopy(out, "url", item, "url");
            advSearchCopy(out, "title", item, "name");
            break;
        case 402:
            out.set(kVLNavigationItemsClassTypeKey, "VLMusicAlbumItem");
            advSearchCopy(out, "artist", item, "artist");
            advSearchCopy(out, "songsCount", item, "noOfSongs");
            advSearchCopy(out, "thumbUrl", item, "thumbUrl");
            advSearchCopy(out, "title", item, "album");
            // Albums, artists and genres are identified by UID; playlists and slideshows by URL,
            // as folders are.
            advSearchCopy(out, "uniqueIdentifier", item, "UID");
            break;
        case 403:
            out.set(kVLNavigationItemsClassTypeKey, "VLMusicArtistItem");
            advSearchCopy(out, "albumCount", item, "noOfAlbum");
            advSearchCopy(out, "songsCount", item, "noOfSongs");
            // Artists, playlists and slideshows carry thumbnails numbered from 1 in the hit; the
            // first goes to the unnumbered key of the entry.
            advSearchCopy(out, "thumbUrl", item, "thumbUrl1");
            advSearchCopy(out, "thumbUrl2", item, "thumbUrl2");
            advSearchCopy(out, "thumbUrl3", item, "thumbUrl3");
            advSearchCopy(out, "title", item, "artist");
            advSearchCopy(out, "uniqueIdentifier", item, "UID");
            break;
        case 405:
            out.set(kVLNavigationItemsClassTypeKey, "VLMusicPlaylistItem");
            advSearchCopy(out, "duration", item, "totalDuration");
            advSearchCopy(out, "songsCount", item, "noOfSongs");
            advSearchCopy(out, "thumbUrl", item, "thumbUrl1");
            advSearchCopy(out, "thumbUrl2", item, "thumbUrl2");
            advSearchCopy(out, "thumbUrl3", item, "thumbUrl3");
            advSearchCopy(out, "uniqueIdentifier", item, "url");
            advSearchSetNameExtension(out, item);
            advSearchSetText(out, "friendlyName", friendlyNameFromDictionary(item));
            advSearchCopy(out, "isCustom", item, "isCustom");
            advSearchCopy(out, "ownerID", item, "ownerId");
            advSearchCopy(out, "title", item, "name");
            advSearchCopy(out, "url", item, "url");
            advSearchCopy(out, "versionNumber", item, "versionNo");
            break;
        case 404:
            out.set(kVLNavigationItemsClassTypeKey, "VLMusicGenreItem");
            advSearchCopy(out, "albumCount", item, "noOfAlbum");
            advSearchCopy(out, "songsCount", item, "noOfSongs");
            advSearchCopy(out, "thumbUrl", item, "thumbUrl");
            advSearchCopy(out, "title", item, "genre");
            advSearchCopy(out, "uniqueIdentifier", item, "UID");
            break;
        case 303:
            out.set(kVLNavigationItemsClassTypeKey, "VLMediaCategoryItem");
            advSearchCopy(out, "numberOfItems", item, "noOfPhotos");
            advSearchCopy(out, "thumbUrl", item, "thumbUrl1");
            advSearchCopy(out, "thumbUrl2", item, "thumbUrl2");
            advSearchCopy(out, "thumbUrl3", item, "thumbUrl3");
            advSearchCopy(out, "uniqueIdentifier", item, "url");
            advSearchSetNameExtension(out, item);
            advSearchSetText(out, "friendlyName", friendlyNameFromDictionary(item));
            advSearchCopy(out, "ownerID", item, "ownerId");
            advSearchCopy(out, "title", item, "name");
            advSearchCopy(out, "url", item, "url");
            advSearchCopy(out, "versionNumber", item, "versionNo");
            break;
        default:
            return std::nullopt;
    }
    // Only the kinds handled above get here, so a returned entry always has its content type, such
    // as 30 for type 303.
    out.set("contentType", contentType);
    return out;
}

// Replaces the device's stack with at most two entries: a holder, which is a category list, and
// the hit below it. Type 202 gives an Albums holder of content type 48, then an entry of content
// type 35. Without a current device nothing happens.
void VLAdvSearchProxy::prepareNavigationStackForAggregateItemType(long long type, const pf::Dictionary& item,
                                                                  bool skipHolder) {
    std::shared_ptr<VLPelloranNetworkItem> device = VLPelloranConnectionManager::sharedInstance()->currentDeviceItem();
    if (!device) return;
    // The emptied stack is stored before anything is added, so a return further down does not
    // leave the old entries in the stored copy.
    device->removeAllNavigationItemsFromTheStack();
    device->storeNetworkItemToPersistentStack();
    device->navigationStackIndex = 0;

    const long long aggregate = contentTypeForAggregateSearchResult(type);
    const long long itemType = itemContentTypeForContentType(type);
    // A folder, type 602, goes straight onto the stack with no holder above it, so skipHolder
    // makes no difference here.
    if (aggregate == 7) {
        if (auto folder = dictionaryForIrregularContent(item, type)) device->addNavigationItemToTheStack(*folder);
        device->storeNetworkItemToPersistentStack();
        return;
    }

    struct Holder {
        // Serves as both the title and the unique identifier of the holder entry.
        const char* title;
        // The hit's key for the number of items; read only for kinds that have a titleKey.
        const char* countKey;
        const char* titleKey;  // none: the irregular kinds' own entry
    };
    // Keyed by the aggregate content type, not the search type: 204 is first mapped to 46, which
    // gives Years, counted by noOfVideos and titled by the hit's year.
    static const std::map<long long, Holder> holders = {
        {45, {"Albums", "noOfDocs", "album"}},       {46, {"Years", "noOfVideos", "year"}},
        {47, {"Genres", "noOfVideos", "genre"}},     {48, {"Albums", "noOfVideos", "album"}},
        {54, {"Albums", "noOfPhotos", "name"}},      {56, {"Date Taken", "noOfPhotos", "dateTaken"}},
        {50, {"Albums", "noOfSongs", nullptr}},      {51, {"Artists", "noOfSongs", nullptr}},
        {52, {"Playlists", "noOfSongs", nullptr}},   {53, {"Genres", "noOfSongs", nullptr}},
        {55, {"Slideshows", "noOfPhotos", nullptr}},
    };
    auto found = holders.find(aggregate);
    // The fallback aggregate 1 ends here, with the stack already emptied and stored.
    if (found == holders.end()) return;
    const Holder& holder = found->second;

    device->navigationStackIndex = 0;
    // The holder must go on before the hit, as it is the level above it; when skipped, the hit is
    // the only entry.
    if (!skipHolder) {
        device->addNavigationItemToTheStack(pf::Dictionary{{kVLNavigationItemsClassTypeKey, "VLMediaCategoryItem"},
                                                           {"title", holder.title},
                                                           {"uniqueIdentifier", holder.title},
                                                           {"contentType", aggregate}});
    }
    std::optional<pf::Dictionary> entry;
    // Kinds with a titleKey all use the same category class and differ only in which keys supply
    // title and count. The others have keys of their own and take their entry from
    // dictionaryForIrregularContent.
    if (holder.titleKey) {
        pf::Dictionary category{{kVLNavigationItemsClassTypeKey, "VLMediaCategoryItem"}, {"contentType", itemType}};
        advSearchSetText(category, "friendlyName", friendlyNameFromDictionary(item));
        advSearchCopy(category, "title", item, holder.titleKey);
        advSearchCopy(category, "uniqueIdentifier", item, "UID");
        advSearchCopy(category, "numberOfItems", item, holder.countKey);
        advSearchCopy(category, "thumbUrl", item, "thumbUrl");
        entry = std::move(category);
    } else {
        // Reached for types 303 and 402 to 405, each of which has a case there.
        entry = dictionaryForIrregularContent(item, type);
    }
    if (entry) device->addNavigationItemToTheStack(*entry);
    // The earlier store saved an empty stack, so the new entries need a store of their own.
    device->storeNetworkItemToPersistentStack();
}
