/*
 * Translates between encoding numbers and IANA names, and decodes bytes to UTF-8, all driven by
 * one constant table. Name lookups normalize the input first and then compare exactly. Decoding is
 * strict: an encoding outside the table, a converter that cannot be opened or a malformed byte
 * sequence gives no string instead of a partial one.
 */
#include "platform/foundation/StringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

struct EncodingName {
    StringEncoding encoding;
    const char* iana;  // preferred name first among equal encodings
    const char* icu;
};

// Names must be in lower case here, because the lookup lowercases its input and compares exactly.
// Row order matters for the way back: ISO Latin 1 has five rows, and the first makes its name
// "iso-8859-1".
constexpr EncodingName kEncodings[] = {
    {kUTF8StringEncoding, "utf-8", "UTF-8"},
    {kISOLatin1StringEncoding, "iso-8859-1", "ISO-8859-1"},
    {kISOLatin1StringEncoding, "latin1", "ISO-8859-1"},
    {kISOLatin1StringEncoding, "l1", "ISO-8859-1"},
    {kISOLatin1StringEncoding, "iso_8859-1", "ISO-8859-1"},
    {kISOLatin1StringEncoding, "iso-ir-100", "ISO-8859-1"},
    {kASCIIStringEncoding, "us-ascii", "US-ASCII"},
    {kASCIIStringEncoding, "ascii", "US-ASCII"},
    {kISOLatin2StringEncoding, "iso-8859-2", "ISO-8859-2"},
    {kShiftJISStringEncoding, "shift_jis", "Shift_JIS"},
    {kISO2022JPStringEncoding, "iso-2022-jp", "ISO-2022-JP"},
    {kUTF16StringEncoding, "utf-16", "UTF-16"},
    {kUTF16BigEndianStringEncoding, "utf-16be", "UTF-16BE"},
    {kUTF16LittleEndianStringEncoding, "utf-16le", "UTF-16LE"},
    {kUTF32StringEncoding, "utf-32", "UTF-32"},
    {kWindowsCP1250StringEncoding, "windows-1250", "windows-1250"},
    {kWindowsCP1251StringEncoding, "windows-1251", "windows-1251"},
    {kWindowsCP1252StringEncoding, "windows-1252", "windows-1252"},
    {kWindowsCP1253StringEncoding, "windows-1253", "windows-1253"},
    {kWindowsCP1254StringEncoding, "windows-1254", "windows-1254"},
    {kMacOSRomanStringEncoding, "macintosh", "macintosh"},
};

}  // namespace

std::optional<StringEncoding> stringEncodingForIANACharSetName(std::string_view name) {
    std::string wanted = detail::asciiLowercase(name);
    // Quoted values ("charset="utf-8"") name the same set.
    if (wanted.size() >= 2 && wanted.front() == '"' && wanted.back() == '"')
        wanted = wanted.substr(1, wanted.size() - 2);
    // With the lowercasing above, "UTF8" and "\"utf8\"" both end up as "utf-8".
    if (wanted == "utf8") wanted = "utf-8";
    for (const auto& e : kEncodings) {
        if (wanted == e.iana) return e.encoding;
    }
    return std::nullopt;
}

std::optional<std::string> IANACharSetNameOfStringEncoding(StringEncoding encoding) {
    for (const auto& e : kEncodings) {
        if (e.encoding == encoding) return std::string(e.iana);
    }
    return std::nullopt;
}

std::optional<std::string> decodeString(const Data& bytes, StringEncoding encoding) {
    const char* icuName = nullptr;
    for (const auto& e : kEncodings) {
        if (e.encoding == encoding) {
            // Rows that share an encoding also share the ICU name, so the first one is enough.
            icuName = e.icu;
            break;
        }
    }
    if (!icuName) return std::nullopt;
    const char* begin = reinterpret_cast<const char*>(bytes.data());
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the converter on every return below.
    std::unique_ptr<UConverter, void (*)(UConverter*)> converter(ucnv_open(icuName, &status), ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    // By default ICU puts a substitution character in place of malformed input; the stop callback
    // turns it into an error, which the check after the conversion sees.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    icu::UnicodeString text(begin, static_cast<int32_t>(bytes.size()), converter.get(), status);
    if (U_FAILURE(status)) return std::nullopt;
    // ASCII is seven bits wide, so a byte such as 0xE9 is refused here whatever the converter made
    // of it.
    if (encoding == kASCIIStringEncoding && std::any_of(bytes.begin(), bytes.end(), [](auto b) { return b > 0x7f; })) {
        return std::nullopt;
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace pf
