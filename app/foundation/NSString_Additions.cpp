#include "app/foundation/NSString_Additions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/VLConnectionServices.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/Strings.h"

namespace {

const pf::CharacterSet& whitespace() {
    static const pf::CharacterSet set = pf::CharacterSet::whitespaceCharacterSet();
    return set;
}

std::size_t trimmedLength(std::string_view text) {
    return pf::utf16Length(pf::stringByTrimmingCharactersInSet(text, whitespace()));
}

bool containsUnit(std::u16string_view set, char16_t unit) {
    return set.find(unit) != std::u16string_view::npos;
}

// Extensions by content type, tested in this order on the lower-cased name.
const std::vector<std::pair<VLContentType, const char*>>& contentTypePatterns() {
    static const std::vector<std::pair<VLContentType, const char*>> patterns = {
        {VLContentPicture,
         R"(^.+((\.)|(=))((tiff)|(tif)|(jpg)|(jpeg)|(gif)|(png)|(bmp)|(bmpf)|(ico)|(cur)|(xbm)|(heic)|(heif))$)"},
        {VLContentMovie,
         R"(^.+((\.|(=)))((mov)|(mpeg)|(mpg)|(mp4)|(mpv)|(m4v)|(3gp)|(wmv)|(avi)|(mkv)|(wmv)|(vob)|(xvid)|(ts)|(flv)|(webm)|(m2ts)|(mts))$)"},
        {VLContentMusic, R"(^.+\.((aac)|(ac3)|(aiff)|(mp3)|(wav)|(wma)|(caf)|(m4a)|(m4p)|(ogg))$)"},
        {VLContentDocuments,
         R"(^.+\.((pdf)|(doc)|(docx)|(txt)|(xls)|(xlsx)|(ppt)|(pptx)|(rtf)|(epub)|(cbr)|(cbz)|(htm)|(html)|(ods)|(csv))$)"},
    };
    return patterns;
}

// The same rules as the patterns above, read as a table: a name of this kind
// ends with one of its separators and one of its extensions, with at least one
// character before the separator. Listing a folder classifies every name.
struct FileNameExtensionKind {
    VLContentType type;
    std::string_view separators;
    std::vector<std::string_view> extensions;
};

const std::vector<FileNameExtensionKind>& fileNameExtensionKinds() {
    static const std::vector<FileNameExtensionKind> kinds = {
        {VLContentPicture,
         ".=",
         {"tiff", "tif", "jpg", "jpeg", "gif", "png", "bmp", "bmpf", "ico", "cur", "xbm", "heic", "heif"}},
        {VLContentMovie,
         ".=",
         {"mov", "mpeg", "mpg", "mp4", "mpv", "m4v", "3gp", "wmv", "avi", "mkv", "vob", "xvid", "ts", "flv", "webm",
          "m2ts", "mts"}},
        {VLContentMusic, ".", {"aac", "ac3", "aiff", "mp3", "wav", "wma", "caf", "m4a", "m4p", "ogg"}},
        {VLContentDocuments,
         ".",
         {"pdf", "doc", "docx", "txt", "xls", "xlsx", "ppt", "pptx", "rtf", "epub", "cbr", "cbz", "htm", "html", "ods",
          "csv"}},
    };
    return kinds;
}

bool nameEndsWithKindExtension(std::string_view name, const FileNameExtensionKind& kind) {
    for (std::string_view extension : kind.extensions) {
        if (name.size() < extension.size() + 2) continue;
        if (name.substr(name.size() - extension.size()) != extension) continue;
        if (kind.separators.find(name[name.size() - extension.size() - 1]) != std::string_view::npos) return true;
    }
    return false;
}

bool nameIsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// What the patterns' "." does not match: LF, VT, FF, CR, NEL, LS and PS.
bool nameHoldsLineTerminator(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x0a && c <= 0x0d) return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return true;
        if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9))
            return true;
    }
    return false;
}

class SharedText {
public:
    std::string get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::string value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

SharedText& mossvaleName() {
    static SharedText name;
    return name;
}

}  // namespace

bool isNilOrEmpty(std::optional<std::string_view> text) {
    return !text || isEmptyOrWhitespace(*text);
}

bool isEmptyOrWhitespace(std::string_view text) {
    return text.empty() || pf::stringByTrimmingCharactersInSet(text, whitespace()).empty();
}

std::string asciiLowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool hasSpecialCharacters(std::string_view text) {
    return !pf::evaluateMatches(text, "^[a-zA-Z0-9]+$");
}

bool isValidSSID(std::string_view text) {
    return pf::evaluateMatches(text, "^[a-zA-Z0-9 ]+$");
}

bool hasEnoughCharsForSSID(std::string_view text) {
    return trimmedLength(text) >= 4;
}

bool hasTooManyCharsForSSID(std::string_view text) {
    return trimmedLength(text) >= 32;
}

bool isIdenticalToCurrentSSID(std::string_view text) {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return false;
    std::optional<VLCurrentDevice> device = connection->currentDevice();
    return device && device->ssid && *device->ssid == text;
}

bool isValidEmailAddressFormat(std::string_view text) {
    if (pf::utf16Length(text) < 6 || isNilOrEmpty(text)) return false;
    // The final label takes the lengths top-level domains have (2 to 63).
    static const auto expression =
        pf::RegularExpression::create(R"(\A[a-z0-9]+([-._+][a-z0-9]+)*@([a-z0-9]+(-[a-z0-9]+)*\.)+[a-z]{2,63}\z)",
                                      pf::RegularExpression::CaseInsensitive);
    return expression && expression->numberOfMatches(text) > 0;
}

bool isValidPasswordFormat(std::string_view text) {
    return pf::evaluateMatches(text, R"(^\S{4,64}$)");
}

bool isValidFolderNameFormat(std::string_view text) {
    // A backslash is refused first as everywhere else.
    static constexpr std::u16string_view kNotFirst = u"/?%*:;|\"<>{}.\\";
    static constexpr std::u16string_view kNotLater = u"/?%*:|\"<>\\";
    const std::u16string units = pf::utf16(text);
    if (units.empty()) return false;
    if (whitespace().characterIsMember(units[0]) || containsUnit(kNotFirst, units[0])) return false;
    for (std::size_t i = 1; i < units.size(); ++i)
        if (containsUnit(kNotLater, units[i])) return false;
    return true;
}

bool isValidFolderNameLength(std::string_view text) {
    const std::size_t length = pf::utf16Length(text);
    return length >= 1 && length <= 255;
}

bool isValidFileNameFormat(std::string_view text) {
    return pf::evaluateMatches(text, R"(^[^/?*;:{}\\]+.[^/?*;:{}\\]+$)");
}

VLContentType contentTypeForFileName(std::string_view fileName) {
    const std::string lower = nameIsAscii(fileName) ? asciiLowercase(fileName) : pf::lowercaseString(fileName);
    // A line break stops the patterns' "any character": rare enough for the patterns themselves.
    if (nameHoldsLineTerminator(lower)) {
        for (const auto& [type, pattern] : contentTypePatterns())
            if (pf::evaluateMatches(lower, pattern)) return type;
        return VLContentUnknown;
    }
    for (const FileNameExtensionKind& kind : fileNameExtensionKinds())
        if (nameEndsWithKindExtension(lower, kind)) return kind.type;
    return VLContentUnknown;
}

std::string stringForFileOperationType(long operationType) {
    switch (operationType) {
        case 1:
            return "MOVE";
        case 2:
            return "COPY";
        case 3:
            return "DELETE";
        case 4:
            return "FAVORITE";
        case 5:
            return "DOC";
        case 6:
            return "PHOTO";
        case 7:
            return "MUSIC";
        case 8:
            return "VIDEO";
        case 9:
        case 10:
            return "DELETEPLAYLIST";
        default:
            return "UNKNOWN";
    }
}

long fileOperationTypeForString(std::string_view keyword) {
    static const std::pair<const char*, long> kKeywords[] = {
        {"DELETE", 3},    {"FAVORITE", 4}, {"COPY", 2},  {"MOVE", 1},
        {"PROGRESS", 12}, {"PHOTO", 6},    {"MUSIC", 7}, {"VIDEO", 8},
    };
    for (const auto& [text, code] : kKeywords)
        if (keyword == text) return code;
    return 0;
}

bool isBrisolaFWOld(std::string_view version) {
    const std::vector<std::string> parts = pf::componentsSeparatedByString(version, ".");
    if (parts.size() < 2) return false;
    // Only the 4.x line before 4.3 lacks the features; later majors have them.
    return pf::Value(parts[0]).integerValue() == 4 && pf::Value(parts[1]).integerValue() < 3;
}

std::string mossvaleVideoName() {
    return mossvaleName().get();
}

void setMossvaleVideoName(std::string name) {
    mossvaleName().set(std::move(name));
}

bool isMossvaleVideoURL(std::string_view text) {
    const std::string name = mossvaleVideoName();
    if (name.empty()) return false;
    return pf::containsString(text, "Sample/" + name, pf::LiteralSearch);
}

bool stringContainsString(std::string_view text, std::optional<std::string_view> needle, bool exactMatch,
                          pf::Range& range, bool /*lowerRangesOnly*/) {
    if (!needle) return false;
    if (exactMatch) {
        if (!pf::isEqualIgnoringCase(text, *needle)) return false;
        range = pf::Range(0, pf::utf16Length(*needle));
        return true;
    }
    const pf::Range found = pf::rangeOfString(text, *needle, pf::CaseInsensitiveSearch);
    if (!found.found()) return false;
    if (range.found() && found.location >= range.location) return false;
    range = found;
    return true;
}

std::string updatefinalNameExtensionFormSource(std::string_view source, std::string_view destination, bool isFolder) {
    const std::string base = pf::componentsSeparatedByString(pf::lastPathComponent(destination), ".").front();
    if (isFolder) return base;
    const std::vector<std::string> sourceParts = pf::componentsSeparatedByString(pf::lastPathComponent(source), ".");
    if (sourceParts.size() >= 2) return base + "." + sourceParts.back();
    return base;
}

std::optional<std::string> getIPAddresPrefix(std::string_view address) {
    const std::size_t dot = address.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(address.substr(0, dot));
}

std::string stringFromAddress(const void* object) {
    return pf::format("0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(object)));
}

std::string deviceFriendlyNameForPlatform(std::string_view platform) {
    static const std::map<std::string, std::string, std::less<>> kNames = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4 (GSM)"},
        {"iPhone3,3", "iPhone 4 (CDMA)"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5 (GSM)"},
        {"iPhone5,2", "iPhone 5 (CDMA)"},
        {"iPhone5,3", "iPhone 5c"},
        {"iPhone5,4", "iPhone 5c"},
        {"iPhone6,1", "iPhone 5s"},
        {"iPhone6,2", "iPhone 5s"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone9,1", "iPhone 7"},
        {"iPhone9,3", "iPhone 7"},
        {"iPhone9,2", "iPhone 7 Plus"},
        {"iPhone9,4", "iPhone 7 Plus"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPod7,1", "iPod Touch 6G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,4", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad2,6", "iPad Mini (GSM)"},
        {"iPad2,7", "iPad Mini (CDMA)"},
        {"iPad3,1", "iPad 3 (WiFi)"},
        {"iPad3,2", "iPad 3 (CDMA)"},
        {"iPad3,3", "iPad 3 (GSM)"},
        {"iPad3,4", "iPad 4 (WiFi)"},
        {"iPad3,5", "iPad 4 (GSM)"},
        {"iPad3,6", "iPad 4 (CDMA)"},
        {"iPad4,1", "iPad Air (WiFi)"},
        {"iPad4,2", "iPad Air (GSM)"},
        {"iPad4,3", "iPad Air (CDMA)"},
        {"iPad4,4", "iPad Mini Retina (WiFi)"},
        {"iPad4,5", "iPad Mini Retina (Cellular)"},
        {"iPad4,7", "iPad Mini 3 (WiFi)"},
        {"iPad4,8", "iPad Mini 3 (Cellular)"},
        {"iPad4,9", "iPad Mini 3 (Cellular)"},
        {"iPad5,1", "iPad Mini 4 (WiFi)"},
        {"iPad5,2", "iPad Mini 4 (Cellular)"},
        {"iPad5,3", "iPad Air 2 (WiFi)"},
        {"iPad5,4", "iPad Air 2 (Cellular)"},
        {"iPad6,3", "iPad Pro 9.7-inch (WiFi)"},
        {"iPad6,4", "iPad Pro 9.7-inch (Cellular)"},
        {"iPad6,7", "iPad Pro 12.9-inch (WiFi)"},
        {"iPad6,8", "iPad Pro 12.9-inch (Cellular)"},
    };
    auto found = kNames.find(platform);
    return found != kNames.end() ? found->second : std::string(platform);
}
