/*
 * Picks the placeholder image for an item that has no thumbnail of its own, in a grid or a list
 * style. The item's dictionary is the input: its content type leads to a folder, genre or file
 * kind image, and whenever that gives null the content type alone decides. Genre texts are
 * stripped of separators and matched against keyword tables, whose codes lead back to image names.
 * Nothing is drawn here; each path ends in a name looked up through the shared cache manager.
 */
#include "app/core/VLThumbnailUtilities.h"

#include <vector>

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLCacheManager.h"
#include "app/foundation/NSString_Additions+CloudFolders.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/Range.h"

namespace {

// One row of a genre table, read in two directions: keywords to code when matching a text, and
// code to image when showing it. Codes should stay unique within a table, since the lookup by code
// stops at the first row that has it.
struct GenreFamily {
    unsigned long code;
    std::vector<const char*> keywords;
    const char* image;  // grid style; the list style inserts "list_"
};

// Tried in this order (not the order of the codes).
const std::vector<GenreFamily>& musicFamilies() {
    // Built once on first use and then shared, so the returned reference stays valid. Keywords are
    // spelled without separators, such as "EasyListening", because the text is stripped before it
    // is compared.
    static const std::vector<GenreFamily> families = {
        {1, {"AudioBook"}, "img_thumbnail_artwork_music_genre_audioBook"},
        {17,
         {"2tone", "Dancehall", "Reggae", "Rockabilly", "Rocksteady", "Ska"},
         "img_thumbnail_artwork_music_genre_ska"},
        {2, {"Blues", "Funk", "RnB", "R&B", "Soul"}, "img_thumbnail_artwork_music_genre_blues"},
        {3,
         {"Ars", "Barroque", "Classic", "Chamber", "Gregorian", "Medieval", "Oper", "Symphony"},
         "img_thumbnail_artwork_music_genre_classical"},
        {4, {"Comedy", "Humour", "Pranks", "Satire"}, "img_thumbnail_artwork_music_genre_comedy"},
        {5, {"Bluegrass", "Country"}, "img_thumbnail_artwork_music_genre_country"},
        {6,
         {"Background", "Beautiful", "Chill", "Dream", "EasyListening", "Elevator", "Lounge", "NewAge"},
         "img_thumbnail_artwork_music_genre_easyListening"},
        {7,
         {"Ambient",    "Bass",         "Beat",       "Break",        "Chiptune", "Club",      "Coldwave",
          "Crunk",      "Cyber",        "Darkcore",   "Darkwave",     "Disco",    "Downtempo", "Drone",
          "Drum",       "Dub",          "Electro",    "Eurodance",    "Grime",    "Hardstep",  "House",
          "Illbient",   "Indietronica", "Industrial", "Isolationism", "Jumpup",   "Jungle",    "Liquidfunk",
          "Lowercase",  "Makina",       "Minimal",    "Neurofunk",    "Noise",    "NRG",       "Raggacore",
          "Rave",       "Sambass",      "Speedcore",  "Synth",        "Tech",     "Trance",    "Terrocore",
          "Underground"},
         "img_thumbnail_artwork_music_genre_electronic"},
        {8, {"Ethnic", "Folk"}, "img_thumbnail_artwork_music_genre_folk"},
        {9,
         {"Freestyle", "HipHop", "Hyphy", "Kwaito", "Motswako", "Pasifika", "Ragga", "Rap", "Reggaeton", "TripHop",
          "Turntablism"},
         "img_thumbnail_artwork_music_genre_hipHop"},
        {10,
         {"Bebob", "Boogie", "BossaNova", "Cubop", "Improvisation", "Jazz", "Livetronica", "Ragtime", "Swing"},
         "img_thumbnail_artwork_music_genre_jazz"},
        {11,
         {"Death", "Grind", "Grunge", "Hardcore", "HeavyMetal", "HardRock", "Metal", "NewWave", "Psychobilly",
          "VisualKey"},
         "img_thumbnail_artwork_music_genre_metal"},
        {13,
         {"Ballad", "Chanson", "Contemporary", "Eurobeat", "Levenslied", "Pop", "Schlager"},
         "img_thumbnail_artwork_music_genre_pop"},
        {14, {"Punk"}, "img_thumbnail_artwork_music_genre_punk"},
        {15, {"Rap"}, "img_thumbnail_artwork_music_genre_rap"},
        {16, {"Rock"}, "img_thumbnail_artwork_music_genre_rock"},
        {18, {"SoftRock"}, "img_thumbnail_artwork_music_genre_softRock"},
        {19, {"Score", "Soundtrack"}, "img_thumbnail_artwork_music_genre_soundtrack"},
        {20, {"Western"}, "img_thumbnail_artwork_music_genre_western"},
        {kVLMusicGenreOther, {}, "img_thumbnail_artwork_music_genre_other"},
    };
    return families;
}

// Movie codes are a numbering of their own: 5 is comedy here but country in the music table, so a
// code must be looked up in the table it came from.
const std::vector<GenreFamily>& movieFamilies() {
    static const std::vector<GenreFamily> families = {
        {1, {"Action"}, "img_thumbnail_artwork_video_genre_action"},
        {2, {"Adult"}, "img_thumbnail_artwork_video_genre_adult"},
        {3, {"Animation", "Anime", "Cartoon", "Disney"}, "img_thumbnail_artwork_video_genre_animation"},
        {4, {"Children", "Kids"}, "img_thumbnail_artwork_video_genre_children"},
        {5, {"Comedy"}, "img_thumbnail_artwork_video_genre_comedy"},
        {6, {"Concert"}, "img_thumbnail_artwork_video_genre_concert"},
        {7, {"Drama"}, "img_thumbnail_artwork_video_genre_drama"},
        {8, {"Family"}, "img_thumbnail_artwork_video_genre_family"},
        {9, {"Fantasy"}, "img_thumbnail_artwork_video_genre_fantasy"},
        {10, {"Foreign"}, "img_thumbnail_artwork_video_genre_foreign"},
        {11, {"Horror", "Thriller"}, "img_thumbnail_artwork_video_genre_horror"},
        {12, {"Independent"}, "img_thumbnail_artwork_video_genre_independent"},
        {13, {"International"}, "img_thumbnail_artwork_video_genre_international"},
        {14, {"Music", "Multimedia", "Dance"}, "img_thumbnail_artwork_video_genre_musical"},
        {15, {"Mystery"}, "img_thumbnail_artwork_video_genre_mystery"},
        {17, {"Love", "Romance", "Romantic", "RomCom"}, "img_thumbnail_artwork_video_genre_romance"},
        {19, {"SciFi", "SF", "Fiction"}, "img_thumbnail_artwork_video_genre_scifi"},
        {20, {"Suspense"}, "img_thumbnail_artwork_video_genre_suspense"},
        {21,
         {"Television", "TV", "Film", "Show", "Trailer", "Podcast"},
         "img_thumbnail_artwork_video_genre_television"},
        {kVLMovieGenreOther, {}, "img_thumbnail_artwork_video_genre_other"},
    };
    return families;
}

// Removed before matching; music keeps "&" so that "R&B" can match.
constexpr std::string_view kMovieSeparators = " -#_.\\/()%[]$@!><,?|&";
// With "&" kept, "R & B" becomes "R&B" and meets that keyword; with the movie set it would become
// "RB".
constexpr std::string_view kMusicSeparators = " -#_.\\/()%[]$@!><,?|";

// Returns 0 when there is no text at all and `other` when there is text but no family fits.
// Callers rely on the difference: 0 leads to no genre image, so a more general one is used, while
// `other` has an image of its own. With exactMatch set, a strict pass over the table comes first
// and a loose pass follows only if it finds nothing.
unsigned long mostLikelyGenre(std::optional<std::string_view> text, bool exactMatch,
                              const std::vector<GenreFamily>& families, std::string_view separators,
                              unsigned long other) {
    if (isNilOrEmpty(text)) return 0;
    std::string stripped;
    // "Sci-Fi" becomes "SciFi" and "Easy Listening" becomes "EasyListening". A keyword containing
    // one of the separators could therefore not match.
    for (char c : *text)
        if (separators.find(c) == std::string_view::npos) stripped.push_back(c);
    pf::Range position;  // not found yet: any occurrence counts
    // Zero doubles as "nothing found", so no family with keywords may use code 0.
    unsigned long result = 0;
    for (const GenreFamily& family : families) {
        for (const char* keyword : family.keywords) {
            if (!stringContainsString(stripped, keyword, exactMatch, position, true)) continue;
            // In the strict pass the first hit in table order decides, so moving a row can change
            // the answer.
            if (exactMatch) return family.code;
            // In the loose pass later families are still tried, and one whose keyword is accepted
            // replaces this code.
            result = family.code;
            // Leaves only this family's keywords; one hit per family is enough.
            break;
        }
    }
    if (result != 0) return result;
    // Recurses once at most, as the second call has exactMatch off. The text is already stripped,
    // so stripping it again changes nothing.
    if (exactMatch) return mostLikelyGenre(stripped, false, families, separators, other);
    // The row for `other` has no keywords and cannot match above; it is in the table only so that
    // genreImage finds its image.
    return other;
}

// Turns "img_thumbnail_artwork_music_genre_rock" into
// "img_thumbnail_artwork_list_music_genre_rock". A name without the prefix comes back unchanged,
// so a new table row needs the prefix to get a list image.
std::string listStyleName(const char* gridName) {
    static constexpr std::string_view kGridPrefix = "img_thumbnail_artwork_";
    std::string name = gridName;
    if (name.rfind(kGridPrefix, 0) == 0) name.insert(kGridPrefix.size(), "list_");
    return name;
}

pf::ImagePtr named(const std::string& name) {
    return VLCacheManager::sharedInstance()->imageWithFilename(name);
}

// The way back from a code to its image. Null means the code is 0 or not in this table, and the
// caller is expected to have a fallback.
pf::ImagePtr genreImage(unsigned long code, const std::vector<GenreFamily>& families, bool list) {
    if (code == 0) return nullptr;
    for (const GenreFamily& family : families)
        if (family.code == code) return named(list ? listStyleName(family.image) : std::string(family.image));
    return nullptr;
}

enum class ThumbnailKind { Video, Music, Photo, Document };

// The last resort for plain files, chosen by kind and style alone.
pf::ImagePtr kindImage(ThumbnailKind kind, bool list) {
    switch (kind) {
        case ThumbnailKind::Video:
            return named(list ? "default-video-sq" : "default-video");
        case ThumbnailKind::Music:
            return named(list ? "default-music-sq" : "default-music");
        case ThumbnailKind::Photo:
            return named(list ? "default-photo-nothumb-list" : "default-photo-nothumb-thumbnail");
        case ThumbnailKind::Document:
            return named(list ? "default-document-list" : "default-document-thumbnail");
    }
    // Reached only with a value outside the four enumerators.
    return nullptr;
}

/// A grouping view's artwork: "img_thumbnail_artwork_<part>", list style "..._list_<part>".
pf::ImagePtr artwork(const char* part, bool list) {
    // The list part goes before the view's name: "music_view_albums" gives
    // "img_thumbnail_artwork_list_music_view_albums".
    return named(std::string(list ? "img_thumbnail_artwork_list_" : "img_thumbnail_artwork_") + part);
}

}  // namespace

// "Hip-Hop" is stripped to "HipHop" and gives 9.
unsigned long mostLikelyMusicGenreType(std::optional<std::string_view> genre, bool exactMatch) {
    return mostLikelyGenre(genre, exactMatch, musicFamilies(), kMusicSeparators, kVLMusicGenreOther);
}

unsigned long mostLikelyMovieGenreType(std::optional<std::string_view> genre, bool exactMatch) {
    return mostLikelyGenre(genre, exactMatch, movieFamilies(), kMovieSeparators, kVLMovieGenreOther);
}

// Asks for the strict pass first, unlike the video version below, which matches loosely from the
// start.
pf::ImagePtr defaultThumbnailImageForMusicGenre(const std::optional<std::string>& genre, bool list) {
    if (!genre) return nullptr;
    return genreImage(mostLikelyMusicGenreType(*genre, true), musicFamilies(), list);
}

pf::ImagePtr defaultThumbnailImageForVideoGenre(const std::optional<std::string>& genre, bool list) {
    // Spelled out to turn an optional string into an optional view without copying the text. An
    // absent genre stays absent, for which the matcher answers 0 and the image is null.
    const std::optional<std::string_view> text =
        genre ? std::optional<std::string_view>(*genre) : std::optional<std::string_view>();
    return genreImage(mostLikelyMovieGenreType(text, false), movieFamilies(), list);
}

// Works from the number alone, with no title, address or extension, and so serves as the fallback
// for the dictionary version. Unknown numbers get the document image, so a new content type shows
// as a document until it has a case here.
pf::ImagePtr defaultThumbnailImageForContentType(unsigned long type, bool list) {
    switch (type) {
        case 1:
        case 12:
        case 25:
        case 26:
        case 39:
        case 40:
        case 41:
            return kindImage(ThumbnailKind::Video, list);
        case 2:
        case 15:
        case 17:
        case 19:
        case 21:
            return kindImage(ThumbnailKind::Music, list);
        case 3:
        case 42:
        case 43:
        case 44:
            return kindImage(ThumbnailKind::Photo, list);
        case 7:
        case 8:
            // The list flag plays no part here. Type 7 in a dictionary normally gets its square
            // list image from the folder function instead; type 8 has no case there and ends up
            // here.
            return named(kVLListViewDefaultFolder);
        case 14:
        case 52:
            return artwork("music_view_playlists", list);
        case 16:
        case 51:
            return artwork("music_view_artists", list);
        case 18:
        case 50:
            return artwork("music_view_albums", list);
        case 20:
        case 53:
            return artwork("music_view_genres", list);
        case 27:
        case 35:
        case 48:
            return artwork("video_view_albums", list);
        case 28:
        case 31:
        case 54:
            return artwork("photo_view_albums", list);
        case 30:
        case 55:
            return artwork("photo_view_playlists", list);
        case 32:
        case 56:
            return artwork("photo_view_dayTaken", list);
        case 33:
        case 47:
            return artwork("video_view_genres", list);
        case 34:
        case 46:
            return artwork("video_view_years", list);
        case 49:
            // These names do not follow the artwork pattern, so both are written out.
            return named(list ? "homevideos-genre-list" : "homevideos-genre-thumbnail");
        default:
            return kindImage(ThumbnailKind::Document, list);  // 4, 29, 37, 38, 45 and every other code
    }
}

// Checks the folder's address before its partition type, so a cloud folder keeps its service's
// logo even if the partition type is 2. A missing address skips both cloud checks.
pf::ImagePtr defaultThumbnailImageForFolderWithDictionaryRepresentation(const pf::Dictionary& dictionary, bool list) {
    const std::string* url = dictionary[kVLFolderItemFolderAbsUrl].string();
    if (url && isDropboxFolderURL(*url))
        return named(list ? "img_thumbnail_list_dropboxFolder" : "img_thumbnail_logo_dropbox");
    if (url && isGoogleDriveFolderURL(*url))
        return named(list ? "img_thumbnail_list_logo_google_drive" : "img_thumbnail_logo_google_drive");
    if (dictionary[kVLBaseItemPartitionType].integerValue() == 2)
        return named(list ? kVLListViewSharedFolderSquare : kVLListViewSharedFolder);
    return named(list ? kVLListViewDefaultFolderSquare : kVLListViewDefaultFolder);
}

// Tries the more specific images first and leaves the rest to the content type. The dictionary is
// only read, so the same call works for an item's own dictionary and for one that never became an
// item.
pf::ImagePtr defaultThumbnailImageForItemWithDictionaryRepresentation(const pf::Dictionary& dictionary, bool list) {
    const unsigned long type = static_cast<unsigned long>(dictionary[kVLBaseItemContentType].integerValue());
    const std::string* extension = dictionary[kVLBaseItemExtensionName].string();
    // A view into the dictionary's own text, valid only while the dictionary lives; a missing
    // extension becomes an empty view.
    const std::string_view ext = extension ? std::string_view(*extension) : std::string_view();
    pf::ImagePtr image;
    switch (type) {
        case 1:
            image = list ? videoSquareImageForExtension(ext) : videoImageForExtension(ext);
            break;
        case 2:
            image = list ? musicSquareImageForExtension(ext) : musicImageForExtension(ext);
            break;
        case 3:
            image = list ? photoSquareImageForExtension(ext) : photoImageForExtension(ext);
            break;
        case 4:
            image = list ? documentSquareImageForExtension(ext) : documentImageForExtension(ext);
            break;
        case 7:
        case 24:
            image = defaultThumbnailImageForFolderWithDictionaryRepresentation(dictionary, list);
            break;
        case 20:
        // For these grouping rows the title is the genre's name. Type 20 titled "Hip-Hop" gives
        // code 9 and, in list style, "img_thumbnail_artwork_list_music_genre_hipHop".
        case 33: {
            const std::string* title = dictionary[kVLBaseItemTitle].string();
            const std::optional<std::string> genre = title ? std::optional<std::string>(*title) : std::nullopt;
            image = type == 20 ? defaultThumbnailImageForMusicGenre(genre, list)
                               : defaultThumbnailImageForVideoGenre(genre, list);
            break;
        }
        default:
            break;
    }
    // Covers types without a case above as well as cases that found nothing: type 20 without a
    // title has no genre image and gets the "music_view_genres" artwork.
    return image ? image : defaultThumbnailImageForContentType(type, list);
}

// Goes through the dictionary so that items and stored dictionaries follow the same rules. The
// item is taken as non-const because the conversion is not const; subclass overrides of it supply
// the fields read here.
pf::ImagePtr defaultThumbnailImageForItem(VLBaseItem& item, bool list) {
    return defaultThumbnailImageForItemWithDictionaryRepresentation(item.convertToDictionary(), list);
}

// The list versions. The extension has no influence on the image, which is why the parameter is
// unnamed: "mkv" and an empty text give the same result.
pf::ImagePtr videoSquareImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Video, true);
}
pf::ImagePtr musicSquareImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Music, true);
}
pf::ImagePtr photoSquareImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Photo, true);
}
pf::ImagePtr documentSquareImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Document, true);
}
// The grid versions, equally independent of the extension.
pf::ImagePtr videoImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Video, false);
}
pf::ImagePtr musicImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Music, false);
}
pf::ImagePtr photoImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Photo, false);
}
pf::ImagePtr documentImageForExtension(std::string_view) {
    return kindImage(ThumbnailKind::Document, false);
}
