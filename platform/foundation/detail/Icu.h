#pragma once

// Bridges between the foundation types and ICU. Private to the foundation's
// .cpp files: no public header includes ICU.

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace pf {
class Locale;
class TimeZone;
}  // namespace pf

namespace pf::detail {

inline icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

inline std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

/// Milliseconds since 1970, as ICU counts dates.
inline UDate toUDate(Date d) {
    return d.timeIntervalSince1970() * 1000.0;
}
inline Date fromUDate(UDate u) {
    return Date::dateWithTimeIntervalSince1970(u / 1000.0);
}

icu::Locale icuLocale(const Locale& locale);
std::unique_ptr<icu::TimeZone> icuTimeZone(const TimeZone& zone);

}  // namespace pf::detail
