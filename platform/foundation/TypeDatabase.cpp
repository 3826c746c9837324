/*
 * Maps file-name extensions and MIME types to type identifiers and back, and answers whether one
 * type conforms to another. The constructor adds the built-in rows first and the mime.types file
 * second; after that the tables no longer change. types_ owns the records, and the three maps hold
 * positions in it, the tag maps in the order the types were added, so earlier types win. A lookup
 * by tag normalises the tag, takes the first fitting type and otherwise makes up a dynamic
 * identifier that carries the tag itself, from which tagsWithClass can read it back.
 */
#include "platform/foundation/TypeDatabase.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/foundation/Hex.h"
#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

// One row per type; the lists are words separated by spaces. Plain strings
// compile to data; vectors of strings would compile to code that builds them.
struct BuiltIn {
    // Empty: a dynamic identifier made from the first MIME type, else the
    // first extension (for formats the platform declares no type for).
    const char* identifier;
    // Direct parents only; TypeDatabase::conformsTo follows them upwards from there.
    const char* conformsTo;
    // Write these in lower case: unlike the MIME types they are stored as they stand, while
    // lookups lower-case the tag they search for. The first one is given back as the preferred
    // extension.
    const char* extensions;
    // Lower-cased on loading, so "audio/L16" is stored and found as "audio/l16". Here too the
    // first is the preferred one.
    const char* mimeTypes;
};

// A row with an empty identifier needs at least one extension or MIME type to be named from: "cur"
// has no MIME type and becomes "dyn.e637572", while "m4b" is named from "audio/x-m4b" and starts
// with "dyn.m". Parents are looked up by name when a question is asked, so a row may stand before
// its parent, but a misspelt parent silently ends the chain there.
constexpr BuiltIn kBuiltIns[] = {
    // The hierarchy.
    {"public.item", "", "", ""},
    {"public.content", "", "", ""},
    {"public.composite-content", "public.content", "", ""},
    {"public.data", "public.item", "", ""},
    {"public.directory", "public.item", "", ""},
    {"public.folder", "public.directory", "", ""},
    {"public.archive", "public.data", "", ""},
    {"public.text", "public.data public.content", "", ""},
    {"public.image", "public.data public.content", "", ""},
    {"public.audiovisual-content", "public.data public.content", "", ""},
    {"public.movie", "public.audiovisual-content", "", ""},
    {"public.video", "public.movie", "", ""},
    {"public.audio", "public.audiovisual-content", "", ""},
    // Pictures.
    {"public.jpeg", "public.image", "jpeg jpg jpe", "image/jpeg image/jpg"},
    {"public.png", "public.image", "png", "image/png"},
    {"com.compuserve.gif", "public.image", "gif", "image/gif"},
    {"public.tiff", "public.image", "tiff tif", "image/tiff"},
    {"com.microsoft.bmp", "public.image", "bmp", "image/bmp image/x-ms-bmp"},
    {"", "public.image", "bmpf", ""},
    {"com.microsoft.ico", "public.image", "ico", "image/vnd.microsoft.icon image/x-icon"},
    {"", "public.image", "cur", ""},
    {"public.xbitmap-image", "public.image", "xbm", "image/x-xbitmap"},
    {"public.heic", "public.image", "heic", "image/heic"},
    {"public.heif", "public.image", "heif", "image/heif"},
    {"org.webmproject.webp", "public.image", "webp", "image/webp"},
    {"public.svg-image", "public.image", "svg", "image/svg+xml"},
    // Videos.
    {"com.apple.quicktime-movie", "public.movie", "mov qt", "video/quicktime"},
    {"public.mpeg-4", "public.movie", "mp4 mpg4", "video/mp4"},
    {"com.apple.m4v-video", "public.movie", "m4v", "video/x-m4v"},
    {"public.mpeg", "public.movie", "mpeg mpg mpe mpv", "video/mpeg"},
    {"public.3gpp", "public.movie", "3gp 3gpp", "video/3gpp"},
    {"public.avi", "public.movie", "avi", "video/x-msvideo video/avi video/msvideo"},
    {"com.microsoft.windows-media-wmv", "public.movie", "wmv", "video/x-ms-wmv"},
    {"org.matroska.mkv", "public.movie", "mkv", "video/x-matroska"},
    {"org.webmproject.webm", "public.movie", "webm", "video/webm"},
    {"public.mpeg-2-transport-stream", "public.movie", "ts m2ts mts", "video/mp2t"},
    {"com.adobe.flash.video", "public.movie", "flv", "video/x-flv"},
    {"", "public.movie", "vob", ""},
    {"", "public.movie", "xvid", ""},
    // Music.
    {"public.mp3", "public.audio", "mp3", "audio/mpeg audio/mp3"},
    {"public.aac-audio", "public.audio", "aac adts", "audio/aac audio/x-aac"},
    {"public.ac3-audio", "public.audio", "ac3", "audio/ac3"},
    {"public.aiff-audio", "public.audio", "aiff aif", "audio/aiff audio/x-aiff"},
    {"public.aifc-audio", "public.audio", "aifc", ""},
    {"com.microsoft.waveform-audio", "public.audio", "wav wave", "audio/wav audio/x-wav audio/vnd.wave"},
    {"com.microsoft.windows-media-wma", "public.audio", "wma", "audio/x-ms-wma"},
    {"com.apple.coreaudio-format", "public.audio", "caf", "audio/x-caf"},
    {"com.apple.m4a-audio", "public.audio", "m4a", "audio/mp4 audio/x-m4a"},
    {"com.apple.protected-mpeg-4-audio", "public.audio", "m4p", "audio/x-m4p"},
    {"", "public.audio", "m4b", "audio/x-m4b"},
    {"", "public.audio", "m4r", "audio/x-m4r"},
    {"org.xiph.ogg-audio", "public.audio", "ogg oga", "audio/ogg"},
    {"public.ulaw-audio", "public.audio", "au snd ulaw", "audio/basic"},
    {"", "public.audio", "alaw", "audio/x-alaw-basic"},
    {"", "public.audio", "l16", "audio/L16"},
    {"", "public.audio", "lbc", "audio/iLBC"},
    {"", "public.audio", "ima4", ""},
    {"", "public.audio", "pcm", ""},
    // Documents.
    {"public.plain-text", "public.text", "txt text", "text/plain"},
    {"public.html", "public.text", "html htm", "text/html"},
    {"public.xml", "public.text", "xml", "application/xml text/xml"},
    {"public.json", "public.text", "json", "application/json"},
    {"public.comma-separated-values-text", "public.text", "csv", "text/csv text/comma-separated-values"},
    {"public.rtf", "public.text", "rtf", "text/rtf application/rtf"},
    {"com.adobe.pdf", "public.data public.composite-content", "pdf", "application/pdf"},
    {"com.microsoft.word.doc", "public.data public.composite-content", "doc", "application/msword"},
    {"org.openxmlformats.wordprocessingml.document", "public.data public.composite-content", "docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"com.microsoft.excel.xls", "public.data public.composite-content", "xls", "application/vnd.ms-excel"},
    {"org.openxmlformats.spreadsheetml.sheet", "public.data public.composite-content", "xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"com.microsoft.powerpoint.ppt", "public.data public.composite-content", "ppt", "application/vnd.ms-powerpoint"},
    {"org.openxmlformats.presentationml.presentation", "public.data public.composite-content", "pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"org.oasis-open.opendocument.spreadsheet", "public.data public.composite-content", "ods",
     "application/vnd.oasis.opendocument.spreadsheet"},
    {"org.idpf.epub-container", "public.data public.composite-content", "epub", "application/epub+zip"},
    {"com.apple.iwork.pages.pages", "public.data public.composite-content", "pages", "application/vnd.apple.pages"},
    {"com.apple.iwork.numbers.numbers", "public.data public.composite-content", "numbers",
     "application/vnd.apple.numbers"},
    {"com.apple.iwork.keynote.key", "public.data public.composite-content", "keynote", "application/vnd.apple.keynote"},
    {"", "public.archive public.composite-content", "cbr", "application/vnd.comicbook-rar"},
    {"", "public.archive public.composite-content", "cbz", "application/vnd.comicbook+zip"},
    {"public.zip-archive", "public.archive", "zip", "application/zip"},
    {"com.rarlab.rar-archive", "public.archive", "rar", "application/vnd.rar application/x-rar-compressed"},
};

// Skips empty stretches, so an empty list or doubled spaces give no empty words. For "mov qt" the
// first pass takes the three characters before the space at 3 and goes on at 4.
std::vector<std::string> words(std::string_view list) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < list.size();) {
        auto end = list.find(' ', at);
        if (end == std::string_view::npos) end = list.size();
        if (end > at) out.emplace_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string trimmed(std::string_view s) {
    auto begin = s.find_first_not_of(" \t");
    // All blank: substr with npos as its start would throw.
    if (begin == std::string_view::npos) return {};
    auto end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
}

// A MIME type without parameters, lower-cased.
std::string bareMIMEType(std::string_view mime) {
    // Without a ";" find gives npos and substr keeps the whole text. "Text/HTML ; charset=utf-8"
    // is cut to "Text/HTML ", then trimmed and lower-cased to "text/html".
    return detail::asciiLowercase(trimmed(mime.substr(0, mime.find(';'))));
}

// Dynamic identifiers carry their tag: "dyn.e" or "dyn.m" and its hex digits.
std::string dynamicIdentifier(std::string_view tagClass, const std::string& tag) {
    // A class other than the MIME one counts as extension, here and in the lookups. The extension
    // "xy" gives "dyn.e7879". Pass the tag in lower case, or one tag would get several
    // identifiers.
    char kind = tagClass == TypeDatabase::kTagClassMIMEType ? 'm' : 'e';
    return std::string("dyn.") + kind + Hex::encode(tag);
}

std::string conformanceOfMIMEType(const std::string& mime) {
    // Looks at the part before the slash: "image/x-foo" gives public.image, and
    // "application/x-foo" falls through to public.data.
    auto top = mime.substr(0, mime.find('/'));
    if (top == "image") return "public.image";
    if (top == "video") return "public.movie";
    if (top == "audio") return "public.audio";
    if (top == "text") return "public.text";
    return "public.data";
}

}  // namespace

// The static is initialised once even if several threads arrive together. The lookups are const
// and change nothing, so threads can share the database without a lock.
const TypeDatabase& TypeDatabase::shared() {
    // Never destroyed: a transfer's thread may still look a type up while the process exits.
    static const TypeDatabase* const database = new TypeDatabase("/etc/mime.types");
    return *database;
}

TypeDatabase::TypeDatabase(const std::string& mimeTypesPath) {
    for (const auto& b : kBuiltIns) {
        Type type{b.identifier, words(b.conformsTo), words(b.extensions), {}};
        for (const auto& m : words(b.mimeTypes)) type.mimeTypes.push_back(detail::asciiLowercase(m));
        // Must follow the lower-casing of the MIME types, so that the identifier encodes the same
        // form a lookup would produce.
        if (type.identifier.empty())
            type.identifier = type.mimeTypes.empty() ? dynamicIdentifier(kTagClassFilenameExtension, type.extensions[0])
                                                     : dynamicIdentifier(kTagClassMIMEType, type.mimeTypes[0]);
        add(std::move(type));
    }
    // The file comes last because loadMimeTypes leaves out extensions that are already claimed.
    if (!mimeTypesPath.empty()) loadMimeTypes(mimeTypesPath);
}

// Stores positions rather than pointers because types_ may move its elements as it grows. The maps
// are filled before the record is moved from, as they read its identifier and tags. A repeated
// identifier keeps its first record in byIdentifier_, whereas a tag collects every type that
// claims it.
void TypeDatabase::add(Type type) {
    std::size_t index = types_.size();
    byIdentifier_.emplace(type.identifier, index);
    for (const auto& e : type.extensions) byExtension_[e].push_back(index);
    for (const auto& m : type.mimeTypes) byMIMEType_[m].push_back(index);
    types_.push_back(std::move(type));
}

// Reads lines made of a MIME type followed by its extensions. A file that cannot be opened yields
// no lines and leaves the built-in table as it is.
void TypeDatabase::loadMimeTypes(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string mime;
        // Passes over blank lines, lines that held just a comment, and lines whose first word has
        // no "/".
        if (!(words >> mime) || mime.find('/') == std::string::npos) continue;
        mime = detail::asciiLowercase(mime);
        std::vector<std::string> extensions;
        for (std::string e; words >> e;) {
            e = detail::asciiLowercase(e);
            // The built-in table keeps the extensions it claims.
            if (!byExtension_.contains(e)) extensions.push_back(e);
        }
        if (auto known = byMIMEType_.find(mime); known != byMIMEType_.end()) {
            // The reference holds because this branch adds nothing to types_. New extensions go
            // behind the type's own, so the preferred one stays: a line "image/jpeg jpeg jfif"
            // adds just "jfif" to public.jpeg, and "jpeg" remains first.
            Type& type = types_[known->second.front()];
            for (const auto& e : extensions) {
                type.extensions.push_back(e);
                byExtension_[e].push_back(known->second.front());
            }
            continue;
        }
        // A MIME type with no extension left gets no record, and lookups then treat it as an
        // unknown tag.
        if (extensions.empty()) continue;
        add(Type{dynamicIdentifier(kTagClassMIMEType, mime), {conformanceOfMIMEType(mime)}, extensions, {mime}});
    }
}

// Gives null for an unknown identifier. The pointer leads into types_ and stays valid after
// construction, since types_ grows only while the constructor runs.
const TypeDatabase::Type* TypeDatabase::find(std::string_view identifier) const {
    auto it = byIdentifier_.find(identifier);
    return it == byIdentifier_.end() ? nullptr : &types_[it->second];
}

// The tag must already be normalised, since the maps are searched for an exact match. The result
// keeps the order in which the types were added, and is empty for an unclaimed tag.
std::vector<const TypeDatabase::Type*> TypeDatabase::typesForTag(std::string_view tagClass,
                                                                 const std::string& tag) const {
    std::vector<const Type*> out;
    const auto& index = tagClass == kTagClassMIMEType ? byMIMEType_ : byExtension_;
    if (auto it = index.find(tag); it != index.end())
        for (auto i : it->second) out.push_back(&types_[i]);
    return out;
}

std::optional<std::string> TypeDatabase::preferredIdentifierForTag(std::string_view tagClass, std::string_view tag,
                                                                   std::optional<std::string_view> conformingTo) const {
    std::string key = tagClass == kTagClassMIMEType ? bareMIMEType(tag) : detail::asciiLowercase(tag);
    if (key.empty()) return std::nullopt;
    for (const Type* type : typesForTag(tagClass, key))
        if (!conformingTo || conformsTo(type->identifier, *conformingTo)) return type->identifier;
    std::string dynamic = dynamicIdentifier(tagClass, key);
    if (conformingTo && !conformsTo(dynamic, *conformingTo)) return std::nullopt;
    return dynamic;
}

std::vector<std::string> TypeDatabase::tagsWithClass(std::string_view identifier, std::string_view tagClass) const {
    // A recorded type answers from its own lists, even when the one asked for is empty; this
    // covers recorded dynamic identifiers too.
    if (const Type* type = find(identifier)) return tagClass == kTagClassMIMEType ? type->mimeTypes : type->extensions;
    // A dynamic identifier of an unknown tag holds that tag.
    if (identifier.size() > 5 && identifier.starts_with("dyn.")) {
        // The kind letter follows the four characters of "dyn.", and the digits start at 5.
        // "dyn.e7879" yields the extension "xy" but no MIME type, and digits that do not decode
        // yield nothing.
        char kind = identifier[4];
        bool wanted = (kind == 'm') == (tagClass == kTagClassMIMEType);
        if (auto tag = Hex::decode(identifier.substr(5)); tag && wanted) return {std::string(tag->begin(), tag->end())};
    }
    return {};
}

std::optional<std::string> TypeDatabase::preferredTagWithClass(std::string_view identifier,
                                                               std::string_view tagClass) const {
    auto tags = tagsWithClass(identifier, tagClass);
    if (tags.empty()) return std::nullopt;
    return tags.front();
}

bool TypeDatabase::conformsTo(std::string_view identifier, std::string_view parent) const {
    // An identifier conforms to itself, even one the database does not know.
    if (identifier == parent) return true;
    const Type* type = find(identifier);
    if (!type) {
        // Unknown dynamic types are plain data.
        return identifier.starts_with("dyn.") && (parent == "public.data" || parent == "public.item");
    }
    // Climbs through each parent in turn: public.jpeg reaches public.item by way of public.image
    // and public.data. The parents must not form a cycle, or the recursion would not end.
    for (const auto& p : type->conformsTo)
        if (conformsTo(p, parent)) return true;
    return false;
}

std::optional<std::string> TypeDatabase::identifierForExtension(std::string_view extension) const {
    return preferredIdentifierForTag(kTagClassFilenameExtension, extension);
}

std::optional<std::string> TypeDatabase::identifierForMIMEType(std::string_view mimeType) const {
    return preferredIdentifierForTag(kTagClassMIMEType, mimeType);
}

std::optional<std::string> TypeDatabase::MIMETypeForIdentifier(std::string_view identifier) const {
    return preferredTagWithClass(identifier, kTagClassMIMEType);
}

std::optional<std::string> TypeDatabase::MIMETypeForExtension(std::string_view extension) const {
    auto identifier = identifierForExtension(extension);
    // For an extension that no type claims, the identifier is a dynamic one holding an extension,
    // so the MIME type comes back as none.
    return identifier ? MIMETypeForIdentifier(*identifier) : std::nullopt;
}

std::optional<std::string> TypeDatabase::extensionForMIMEType(std::string_view mimeType) const {
    auto identifier = identifierForMIMEType(mimeType);
    // Going by way of the type brings synonyms together: "image/jpg" leads to public.jpeg and so
    // to "jpeg", its first extension.
    return identifier ? preferredTagWithClass(*identifier, kTagClassFilenameExtension) : std::nullopt;
}

}  // namespace pf
