#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace pf {

/// Calendar units, with the platform's values; combine with |.
enum CalendarUnit : unsigned {
    CalendarUnitEra = 1u << 1,
    CalendarUnitYear = 1u << 2,
    CalendarUnitMonth = 1u << 3,
    CalendarUnitDay = 1u << 4,
    CalendarUnitHour = 1u << 5,
    CalendarUnitMinute = 1u << 6,
    CalendarUnitSecond = 1u << 7,
    CalendarUnitWeekday = 1u << 9,
    CalendarUnitNanosecond = 1u << 15,
};

/// The fields of a date in a calendar, or the difference between two dates;
/// a field that was not asked for is empty. Months count from 1, weekdays
/// from 1 (Sunday).
struct DateComponents {
    std::optional<long> era, year, month, day, hour, minute, second, nanosecond, weekday;
    bool operator==(const DateComponents&) const = default;
};

/// A calendar in a time zone: "gregorian" (the default), or another of the
/// Unicode calendar identifiers ("buddhist", "japanese", "islamic", ...).
class Calendar {
public:
    static constexpr const char* kGregorian = "gregorian";

    /// In the default time zone. An identifier the calendar data does not know
    /// gives the Gregorian calendar.
    explicit Calendar(std::string identifier = kGregorian);
    /// The current locale's calendar (its "@calendar=" keyword, else its
    /// region's usual calendar) in the default time zone.
    static Calendar currentCalendar();

    const std::string& calendarIdentifier() const { return identifier_; }
    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

    /// The asked units of a date.
    DateComponents components(unsigned units, Date date) const;
    /// The difference from one date to another in the asked units, largest
    /// unit first: from 10:00 to 12:59, hour and minute give 2 and 59.
    DateComponents components(unsigned units, Date from, Date to) const;
    /// The date of the given fields; missing fields take the start of their
    /// range (month 1, day 1, midnight), a missing year 1970.
    /// Out-of-range fields carry over (month 13 is January of the next year).
    std::optional<Date> dateFromComponents(const DateComponents& components) const;
    /// The date moved by each given field (negative values move back).
    std::optional<Date> dateByAddingComponents(const DateComponents& components, Date date) const;
    /// The first moment of the day of a date.
    Date startOfDayForDate(Date date) const;

private:
    std::string identifier_;
    TimeZone zone_;
};

}  // namespace pf
