/*
 * Rewrites a date text from one pattern to another in the in-app language, giving none when the
 * text does not parse.
 */
#include "app/search/VLFilterMonthTexts.h"

#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/DateFormatter.h"

std::optional<std::string> VLFilterReformattedDate(std::string_view text, const char* fromPattern,
                                                   const char* toPattern) {
    auto formatter = pf::DateFormatter::create();
    formatter->setLocale(pf::Locale(localeIdentifierForCurrentLanguage()));
    // One fixed zone serves both reading and writing, so the month cannot shift between them.
    formatter->setTimeZone(pf::TimeZone::gmt());
    formatter->setDateFormat(fromPattern);
    std::optional<pf::Date> date = formatter->dateFromString(text);
    if (!date) return std::nullopt;
    formatter->setDateFormat(toPattern);
    return formatter->stringFromDate(*date);
}
