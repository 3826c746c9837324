/*
 * Works out what a cell shows for an item and what the user may do with it, choosing by the item's
 * dynamic type. A title runs from titleForItem through titleForItemAndContentType to a chain of
 * type tests, where the first match decides, and falls back to the item's raw title when that
 * yields nothing. Names are shortened before counts are appended, so the counts are never cut off.
 * The compatibility check matches the item's URL against a pattern for its kind, and the selection
 * check combines folder rules with the state of a running file operation. The functions keep no
 * state of their own.
 */
#include "app/content/VLItemTitles.h"

#include "app/content/VLContentServices.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLKindCast.h"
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
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString_Additions+CloudFolders.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Device.h"

namespace {

// Both limits count UTF-16 units, not bytes, as truncateString measures with utf16Length.
constexpr std::size_t kPhoneTitleLimit = 25;
constexpr std::size_t kTabletTitleLimit = 35;
constexpr long kDropbox = 0;
constexpr long kGoogleDrive = 1;

std::string L(const std::string& key) {
    return VLLocalizedString(key);
}

// Zero takes the plural, giving "0 Songs" in English; lowerSongText returns an empty text for it
// instead.
std::string songText(long count) {
    return count == 1 ? L("1 Song") : pf::format(L("%ld Songs"), count);
}

std::string albumText(long count) {
    return count == 1 ? L("1 Album") : pf::format(L("%d Albums"), count);
}

// Empty for zero or less, so that the genre title can leave this part out together with its
// separator.
std::string lowerSongText(long count) {
    if (count <= 0) return "";
    return count == 1 ? L("1 song") : pf::format(L("%ld songs"), count);
}

std::string lowerAlbumText(long count) {
    if (count <= 0) return "";
    return count == 1 ? L("1 album") : pf::format(L("%d albums"), count);
}

// An aggregate item's title is a key into the language table, while other categories show their
// updated title as it is. Without details that text is returned at full length, neither shortened
// nor decoded.
std::optional<std::string> mediaCategoryTitle(const VLMediaCategoryItem& item, unsigned long contentType,
                                              bool withDetails) {
    std::optional<std::string> base =
        isAggregateItem(&item) ? std::optional<std::string>(L(item.title().value_or(""))) : item.updatedTitle();
    if (!withDetails) return base;
    long n = item.numberOfItems();
    std::string b = truncateString(base.value_or(""));
    switch (contentType) {
        // These four types decode the name and switch between singular and plural, with 0 counted
        // as singular: "(0 Item)". Type 36 is not among them and gets the shortened name without a
        // count, like the other types not listed.
        case 33:
        case 34:
        case 35:
        case 37:
            return pf::format(L(n <= 1 ? "%@\n(%d Item)" : "%@\n(%d Items)"), decodedURLString(b), n);
        case 30:
        case 31:
        case 32:
            return pf::format(L("%@\n(%ld Photos)"), b, n);
        default:
            return b;
    }
}

// Songs, folders, photos and kinds not named here ignore withDetails, and albums always carry
// their details. An empty result is allowed, since the caller then falls back to the raw title.
std::optional<std::string> titleByClass(const VLBaseItem& item, unsigned long contentType, bool withDetails) {
    if (dynamic_cast<const VLMusicSongItem*>(&item)) return item.title();
    if (auto* folder = dynamic_cast<const VLFolderItem*>(&item)) {
        std::string name = decodedURLString(folder->folderName().value_or(""));
        // The suffix is removed after decoding, so an underscore that was percent-encoded in the
        // name counts too.
        return folder->partitionType() == 2 ? removeHashedName(name) : name;
    }
    if (auto* album = dynamic_cast<const VLMusicAlbumItem*>(&item)) {
        // Always with details.
        std::string head =
            truncateString(pf::format("%@\n%@", album->updatedTitle().value_or(""), album->artist().value_or("")));
        // Title and artist are joined before shortening and share one limit. On a phone, 15
        // characters of title, the line break and 12 of artist make 28, over 25, so 22 are kept
        // and "..." follows; the song count is added whole.
        return pf::format("%@\n(%@)", head, songText(album->songsCount()));
    }
    if (auto* artist = dynamic_cast<const VLMusicArtistItem*>(&item)) {
        if (!withDetails) return artist->title();
        return pf::format("%@\n(%@, %@)", truncateString(artist->title().value_or("")), albumText(artist->albumCount()),
                          songText(artist->songsCount()));
    }
    if (auto* genre = dynamic_cast<const VLMusicGenreItem*>(&item)) {
        if (!withDetails) return genre->title();
        std::string albums = lowerAlbumText(genre->albumCount());
        std::string songs = lowerSongText(genre->songsCount());
        // The comma appears only between two present parts: 2 albums and 5 songs give "2 albums, 5
        // songs", while 2 albums and no songs give "2 albums".
        std::string separator = !albums.empty() && !songs.empty() ? ", " : "";
        return pf::format("%@\n(%@%@%@)", truncateString(genre->title().value_or("")), albums, separator, songs);
    }
    if (auto* playlist = dynamic_cast<const VLMusicPlaylistItem*>(&item)) {
        if (!withDetails) return playlist->friendlyName();
        return pf::format("%@\n(%@)", truncateString(playlist->friendlyName().value_or("")),
                          songText(playlist->songsCount()));
    }
    if (dynamic_cast<const VLPhotoItem*>(&item)) return item.title();
    if (auto* category = dynamic_cast<const VLMediaCategoryItem*>(&item))
        return mediaCategoryTitle(*category, contentType, withDetails);
    return decodedURLString(item.title().value_or(""));
}

// The patterns are anchored at both ends, need at least one character before the separator, and
// list lower-case extensions, so the URL has to be lowered first. Video and image patterns also
// accept "=" before the extension, which lets a URL ending in "=mp4" match; audio and documents
// need a dot.
constexpr const char* kVideoPattern = R"(^.+((\.|(=)))((mov)|(mp4)|(mpv)|(3gp)|(m4v))$)";
constexpr const char* kAudioPattern =
    R"(^.+\.((aac)|(m4a)|(m4b)|(m4p)|(m4v)|(m4r)|(lbc)|(ima4)|(l16)|(wav)|(aiff)|(au)|(pcm)|(mp3)|(ulaw)|(alaw))$)";
constexpr const char* kDocumentPattern =
    R"(^.+\.((pdf)|(doc)|(docx)|(txt)|(xls)|(xlsx)|(ppt)|(pptx)|(rtf)|(pages)|(numbers)|(keynote)|(htm)|(html)|(epub)|(csv))$)";
constexpr const char* kImagePattern =
    R"(^.+((\.)|(=))((tiff)|(tif)|(jpg)|(jpeg)|(gif)|(png)|(bmp)|(bmpf)|(cur)|(xbm)|(heic)|(heif))$)";

}  // namespace

std::optional<std::string> titleForItem(const std::shared_ptr<VLBaseItem>& item, bool withDetails) {
    if (!item) return std::nullopt;
    return titleForItemAndContentType(item, item->contentType(), withDetails);
}

std::optional<std::string> titleForItemAndContentType(const std::shared_ptr<VLBaseItem>& item,
                                                      unsigned long contentType, bool withDetails) {
    if (!item) return std::nullopt;
    std::optional<std::string> title = titleByClass(*item, contentType, withDetails);
    // Covers an empty result as well as a missing one, for example a folder name that consisted of
    // nothing but its hash suffix.
    if (isNilOrEmpty(title)) return item->title();
    return title;
}

// A 30-character text on a phone becomes its first 22 characters plus "...", 25 in all.
// Lower-casing goes with the cut: a text within the limit keeps its case.
std::string truncateString(const std::string& text) {
    std::size_t limit = pf::Device::currentDevice()->isPad() ? kTabletTitleLimit : kPhoneTitleLimit;
    if (pf::utf16Length(text) <= limit) return text;
    return pf::lowercaseString(pf::substringToIndex(text, limit - 3) + "...");
}

// The last underscore and what follows it form the suffix, and every occurrence of that suffix
// goes, not just the final one: "a_x_b_x" becomes "a_b". A name without an underscore is returned
// unchanged.
std::string removeHashedName(const std::string& name) {
    std::size_t lastUnderscore = name.rfind('_');
    if (lastUnderscore == std::string::npos) return name;
    std::string suffix = name.substr(lastUnderscore);  // "_" and the last piece
    std::string out;
    for (std::size_t at = 0;;) {
        std::size_t found = name.find(suffix, at);
        if (found == std::string::npos) {
            out += name.substr(at);
            break;
        }
        out += name.substr(at, found - at);
        // The search resumes behind the removed piece in the original name, so text joined by a
        // removal is not matched again.
        at = found + suffix.size();
    }
    return out;
}

// Playlists and categories have two further thumbnails to watch, while the other kinds have
// download progress. A null item gets the second set, as both casts fail.
std::vector<std::string> observerKeysForItem(const pf::Object* item) {
    std::vector<std::string> keys = {"selected", "dropboxSyncStat", "googleDriveSyncStat",
                                     "currentExecutingFileOperation", "thumbImage"};
    if (dynamic_cast<const VLMusicPlaylistItem*>(item) || dynamic_cast<const VLMediaCategoryItem*>(item)) {
        keys.insert(keys.end(), {"thumbImage2", "thumbImage3"});
    } else {
        keys.insert(keys.end(), {"downloading", "progress"});
    }
    return keys;
}

// The item's class picks the pattern, so a file is judged by the extensions of its own kind: an
// mp3 held as a video item counts as incompatible.
bool itemIsIncompatible(const pf::Object* object) {
    auto* item = dynamic_cast<const VLBaseItem*>(object);
    if (!item) return false;
    const char* pattern = nullptr;
    if (dynamic_cast<const VLVideoItem*>(item)) {
        pattern = kVideoPattern;
    } else if (dynamic_cast<const VLMusicSongItem*>(item)) {
        pattern = kAudioPattern;
    } else if (dynamic_cast<const VLDocumentItem*>(item)) {
        pattern = kDocumentPattern;
    } else if (dynamic_cast<const VLPhotoItem*>(item)) {
        pattern = kImagePattern;
    } else if (dynamic_cast<const VLOtherItem*>(item)) {
        // Files of no known kind are incompatible whatever their URL says.
        return true;
    } else {
        // Folders, albums and other items that are not single files are not judged.
        return false;
    }
    std::optional<std::string> url = item->itemUrl();
    // Without a URL there is no extension to test, so the item is not reported.
    if (!url) return false;
    return !pf::evaluateMatches(pf::lowercaseString(*url), pattern);
}

bool itemSelectionNotPermitted(const pf::Object* object) {
    auto* item = dynamic_cast<const VLBaseItem*>(object);
    if (!item) return false;
    // Called for item after item in long listings, hence the cast that remembers the last type it
    // failed for; a non-folder then skips this block cheaply.
    if (auto* folder = VLKindCastUnlessKnownOther<VLFolderItem>(object)) {
        // When file control is unsupported, folders on the device are barred, while local folders
        // and library albums go on to the checks below.
        if (!contentGates()->isFileControlOperationSupported() && !folder->isLocalContentItem() &&
            !folder->isLibraryAsset())
            return true;
        if (folder->moveCopyOperationNavigationFolder()) return true;
        std::string path = folder->folderAbsUrl().value_or("");
        // A cloud folder is barred only while its service is logged in; logged out, it is treated
        // like another folder.
        if (isDropboxFolderURL(path) && contentServices()->isLoggedIn(kDropbox)) return true;
        if (isGoogleDriveFolderURL(path) && contentServices()->isLoggedIn(kGoogleDrive)) return true;
    }
    if (isAggregateItem(item)) return true;
    // A non-zero operation bars the item while it is being worked on. Items listed for a pending
    // batch get theirs in folderItemsUnderMoveOrCopyOperation.
    return item->currentExecutingFileOperation() != 0;
}

bool selectedItemsFromArrayAreNonFolderItems(const std::optional<pf::Array>& items) {
    if (!items || items->empty()) return true;
    return getAllFolders(*items).empty();
}
