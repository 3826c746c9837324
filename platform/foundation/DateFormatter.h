#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TimeZone.h"

namespace pf {

/// Locale-defined date and time formats, with the platform's values.
enum class DateFormatterStyle { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

/// Formats and parses dates with Unicode date patterns ("yyyy-MM-dd HH:mm:ss",
/// "EEE, dd MMM yyyy HH:mm:ss 'GMT'", "MMMM") or the locale's styles, in a
/// locale and a time zone. The calendar is the locale's (Gregorian unless the
/// identifier names another, "ja_JP@calendar=japanese"). Parsing is strict
/// and must consume the whole text. One formatter may be shared between
/// threads.
class DateFormatter : public Object {
public:
    /// The current locale, the default time zone, no pattern and no styles
    /// (which formats every date as the empty text).
    DateFormatter();
    ~DateFormatter() override;
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    static std::shared_ptr<DateFormatter> create() { return std::make_shared<DateFormatter>(); }

    /// The pattern; setting one replaces the styles' pattern.
    std::string dateFormat() const;
    void setDateFormat(std::string pattern);
    /// Setting a style makes the pattern the locale's pattern for both styles.
    DateFormatterStyle dateStyle() const;
    void setDateStyle(DateFormatterStyle style);
    DateFormatterStyle timeStyle() const;
    void setTimeStyle(DateFormatterStyle style);

    Locale locale() const;
    void setLocale(Locale locale);
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone);
    /// Lenient parsing accepts out-of-range fields and loose spacing (off by default).
    bool isLenient() const;
    void setLenient(bool lenient);

    std::string stringFromDate(Date date) const;
    /// None when the text does not match the pattern as a whole.
    std::optional<Date> dateFromString(std::string_view text) const;

    std::string description() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
