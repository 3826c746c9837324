#include "app/foundation/NSString+Formatter.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

// Token and code, in the order the tokens are looked for. A token that
// another token contains would have to come after it; none does.
const std::vector<std::pair<std::string, long>>& tokenTable() {
    static const std::vector<std::pair<std::string, long>> table = {
        {"%@", VLFormatSpecifierObject},
        {"%D", VLFormatSpecifierInteger},
        {"%d", VLFormatSpecifierInteger},
        {"%i", VLFormatSpecifierInteger},
        {"%u", VLFormatSpecifierUnsigned},
        {"%U", VLFormatSpecifierUnsigned},
        {"%hi", VLFormatSpecifierShort},
        {"%hu", VLFormatSpecifierUnsignedShort},
        {"%ld", VLFormatSpecifierLong},
        {"%lu", VLFormatSpecifierUnsignedLong},
        {"%qi", VLFormatSpecifierLongLong},
        {"%lld", VLFormatSpecifierLongLong},
        {"%qu", VLFormatSpecifierUnsignedLongLong},
        {"%x", VLFormatSpecifierHex},
        {"%X", VLFormatSpecifierUpperHex},
        {"%lx", VLFormatSpecifierLongHex},
        {"%qX", VLFormatSpecifierLongLongHex},
        {"%llx", VLFormatSpecifierLongLongHex},
        {"%o", VLFormatSpecifierOctal},
        {"%O", VLFormatSpecifierUnsignedOctal},
        {"%f", VLFormatSpecifierFloat},
        {"%g", VLFormatSpecifierFloatShortest},
        {"%G", VLFormatSpecifierFloatShortest},
        {"%lf", VLFormatSpecifierDouble},
        {"%F", VLFormatSpecifierUpperDouble},
        {"%e", VLFormatSpecifierExponent},
        {"%E", VLFormatSpecifierExponent},
        {"%c", VLFormatSpecifierCharacter},
        {"%C", VLFormatSpecifierUnsignedChar},
        {"%s", VLFormatSpecifierCString},
        {"%S", VLFormatSpecifierNone},
        {"%p", VLFormatSpecifierPointer},
        {"%L", VLFormatSpecifierNone},
        {"%t", VLFormatSpecifierNone},
        {"%j", VLFormatSpecifierNone},
        {"%z", VLFormatSpecifierNone},
        {"%%", VLFormatSpecifierPercent},
    };
    return table;
}

constexpr char kSplitMark[] = "##";

// What an argument answers: a number every numeric kind; a text, by its
// leading number, only the signed kinds and the real ones.
bool answersSignedAndReal(const pf::Value& item) {
    return item.isNumber() || item.isString();
}

long long clampedToInt(long long value) {
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    return value < kMin ? kMin : value > kMax ? kMax : value;
}

// The 32-bit signed value: a number's converted, a text's read and clamped.
long signedIntValue(const pf::Value& item) {
    if (item.isString()) return static_cast<long>(clampedToInt(item.integerValue()));
    if (item.isNumber()) return static_cast<std::int32_t>(item.integerValue());
    return 0;
}

unsigned long long unsignedValue(const pf::Value& item) {
    return item.isNumber() ? item.unsignedLongLongValue() : 0;
}

double floatValue(const pf::Value& item) {
    return answersSignedAndReal(item) ? static_cast<double>(static_cast<float>(item.doubleValue())) : 0.0;
}

double doubleValue(const pf::Value& item) {
    return answersSignedAndReal(item) ? item.doubleValue() : 0.0;
}

bool isToken(const std::string& text) {
    for (const auto& entry : tokenTable())
        if (entry.first == text) return true;
    return false;
}

bool isBlank(const std::string& text) {
    static const pf::CharacterSet whitespace = pf::CharacterSet::whitespaceAndNewlineCharacterSet();
    return pf::stringByTrimmingCharactersInSet(text, whitespace).empty();
}

}  // namespace

const std::vector<std::string>& formatSpecifiers() {
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> list;
        for (const auto& entry : tokenTable()) list.push_back(entry.first);
        return list;
    }();
    return tokens;
}

long formatSpecifierForString(std::string_view text) {
    for (const auto& [token, code] : tokenTable())
        if (text == token) return code;
    return VLFormatSpecifierNone;
}

std::string stringReplacementForSpecifier(long specifier, const pf::Value& item) {
    switch (specifier) {
        case VLFormatSpecifierObject:
            return item.description();
        case VLFormatSpecifierInteger:
            return pf::format("%ld", signedIntValue(item));
        case VLFormatSpecifierUnsigned:
            return pf::format("%lu", static_cast<unsigned long>(static_cast<std::uint32_t>(unsignedValue(item))));
        case VLFormatSpecifierShort:
            return pf::format("%hi", static_cast<short>(item.isNumber() ? item.integerValue() : 0));
        case VLFormatSpecifierUnsignedShort:
            return pf::format("%hu", static_cast<unsigned short>(unsignedValue(item)));
        case VLFormatSpecifierLong:
            return pf::format("%ld", static_cast<long>(item.isNumber() ? item.integerValue() : 0));
        case VLFormatSpecifierUnsignedLong:
            return pf::format("%lu", static_cast<unsigned long>(unsignedValue(item)));
        case VLFormatSpecifierLongLong:
            return pf::format("%qi", answersSignedAndReal(item) ? item.integerValue() : 0LL);
        case VLFormatSpecifierUnsignedLongLong:
            return pf::format("%qu", unsignedValue(item));
        case VLFormatSpecifierHex:
            return pf::format("%lx", signedIntValue(item));
        case VLFormatSpecifierUpperHex:
            return pf::format("%lX", static_cast<unsigned long>(static_cast<std::uint32_t>(unsignedValue(item))));
        case VLFormatSpecifierLongHex:
            return pf::format("%lx", static_cast<unsigned long>(unsignedValue(item)));
        case VLFormatSpecifierLongLongHex:
            return pf::format("%qX", unsignedValue(item));
        case VLFormatSpecifierOctal:
            return pf::format("%lo", signedIntValue(item));
        case VLFormatSpecifierUnsignedOctal:
            return pf::format("%lO", static_cast<unsigned long>(static_cast<std::uint32_t>(unsignedValue(item))));
        case VLFormatSpecifierFloat:
            return pf::format("%f", floatValue(item));
        case VLFormatSpecifierFloatShortest:
            return pf::format("%g", floatValue(item));
        case VLFormatSpecifierDouble:
            return pf::format("%lf", doubleValue(item));
        case VLFormatSpecifierUpperDouble:
            return pf::format("%F", doubleValue(item));
        case VLFormatSpecifierExponent:
            return pf::format("%e", doubleValue(item));
        case VLFormatSpecifierCharacter:
            return pf::format("%c", item.isNumber() ? static_cast<char>(item.integerValue()) : ' ');
        case VLFormatSpecifierUnsignedChar:
            return pf::format("%hhu", item.isNumber() ? static_cast<unsigned char>(item.integerValue())
                                                      : static_cast<unsigned char>(32));
        case VLFormatSpecifierCString:
            return item.isString() ? *item.string() : std::string();
        case VLFormatSpecifierPointer:
            return pf::format("%p", static_cast<const void*>(&item));
        case VLFormatSpecifierPercent:
            return "%";
        default:
            return std::string();
    }
}

std::string localizedStringWithFormat(const std::string& key, const std::vector<pf::Value>& arguments) {
    std::string text = VLLocalizedString(key);
    for (const std::string& token : formatSpecifiers())
        text = pf::stringByReplacingOccurrencesOfString(text, token, kSplitMark + token + kSplitMark);

    // A missing argument is the empty text.
    static const pf::Value kMissing = pf::Value(std::string());
    std::string result;
    std::size_t index = 0;
    for (const std::string& piece : pf::componentsSeparatedByString(text, kSplitMark)) {
        if (isBlank(piece) || !isToken(piece)) {
            result += piece;
            continue;
        }
        const pf::Value& argument = index < arguments.size() ? arguments[index] : kMissing;
        result += stringReplacementForSpecifier(formatSpecifierForString(piece), argument);
        ++index;
    }
    return result;
}
