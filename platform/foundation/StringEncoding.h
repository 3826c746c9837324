#pragma once

// Text encodings by the platform's numbers, their IANA names, and decoding
// bytes in one of them to UTF-8 (through ICU's converters).

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace pf {

using StringEncoding = unsigned long;

inline constexpr StringEncoding kASCIIStringEncoding = 1;
inline constexpr StringEncoding kUTF8StringEncoding = 4;
inline constexpr StringEncoding kISOLatin1StringEncoding = 5;
inline constexpr StringEncoding kShiftJISStringEncoding = 8;
inline constexpr StringEncoding kISOLatin2StringEncoding = 9;
inline constexpr StringEncoding kUTF16StringEncoding = 10;
inline constexpr StringEncoding kWindowsCP1251StringEncoding = 11;
inline constexpr StringEncoding kWindowsCP1252StringEncoding = 12;
inline constexpr StringEncoding kWindowsCP1253StringEncoding = 13;
inline constexpr StringEncoding kWindowsCP1254StringEncoding = 14;
inline constexpr StringEncoding kWindowsCP1250StringEncoding = 15;
inline constexpr StringEncoding kISO2022JPStringEncoding = 21;
inline constexpr StringEncoding kMacOSRomanStringEncoding = 30;
inline constexpr StringEncoding kUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr StringEncoding kUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr StringEncoding kUTF32StringEncoding = 0x8c000100;

/// The encoding of an IANA character-set name ("utf-8", "ISO-8859-1",
/// "latin1", "windows-1252", ...), ignoring case; none when unknown.
std::optional<StringEncoding> stringEncodingForIANACharSetName(std::string_view name);
/// The preferred IANA name of an encoding ("utf-8", "iso-8859-1"); none when unknown.
std::optional<std::string> IANACharSetNameOfStringEncoding(StringEncoding encoding);
/// The bytes read in `encoding`, as UTF-8; none when they are not valid in it.
std::optional<std::string> decodeString(const Data& bytes, StringEncoding encoding);

}  // namespace pf
