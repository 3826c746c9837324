/*
 * Does calendar arithmetic by handing each request to a fresh ICU calendar built from the stored
 * identifier and time zone. The ICU calendar is loaded with a date or with fields, then read,
 * moved or resolved, so no ICU state is shared between calls. A table pairs units with ICU fields
 * and DateComponents members, and both splitting and adding walk it from era down to second.
 * Nanoseconds are handled outside ICU, whose fields stop at milliseconds.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/calendar.h>

#include <cmath>
#include <memory>

#include "platform/foundation/Locale.h"
#include "platform/foundation/detail/Icu.h"

namespace pf {

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& identifier, const TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(("@calendar=" + identifier).c_str());
    // createInstance takes ownership of the zone, hence release(); deleting it here as well would
    // free it twice.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(detail::icuTimeZone(zone).release(), locale, status));
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

struct Field {
    CalendarUnit unit;
    UCalendarDateFields field;
    // A pointer to member lets one loop fill or read whichever DateComponents field a table row
    // names.
    std::optional<long> DateComponents::*member;
    long offset;  // ICU's value + offset = the platform's value
};

// Largest unit first, the order differences are taken in.
const Field kFields[] = {
    {CalendarUnitEra, UCAL_ERA, &DateComponents::era, 0},
    {CalendarUnitYear, UCAL_YEAR, &DateComponents::year, 0},
    {CalendarUnitMonth, UCAL_MONTH, &DateComponents::month, 1},
    {CalendarUnitDay, UCAL_DATE, &DateComponents::day, 0},
    {CalendarUnitHour, UCAL_HOUR_OF_DAY, &DateComponents::hour, 0},
    {CalendarUnitMinute, UCAL_MINUTE, &DateComponents::minute, 0},
    {CalendarUnitSecond, UCAL_SECOND, &DateComponents::second, 0},
};

}  // namespace

// If no ICU calendar can be made, the given identifier stays, and later calls take their own
// failure paths.
Calendar::Calendar(std::string identifier) : identifier_(std::move(identifier)), zone_(TimeZone::defaultTimeZone()) {
    // An identifier ICU does not know falls back to Gregorian: say so.
    if (auto calendar = makeCalendar(identifier_, zone_)) identifier_ = calendar->getType();
}

Calendar Calendar::currentCalendar() {
    // The locale's calendar: its "calendar" keyword, else its region's preference
    // (Buddhist in Thailand), else Gregorian.
    UErrorCode status = U_ZERO_ERROR;
    // Only the calendar's type is used, so the zone is arbitrary. GMT is ICU's shared object and
    // has to be cloned, because createInstance deletes what it is given.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), detail::icuLocale(Locale::current()), status));
    if (U_FAILURE(status) || !calendar) return Calendar(kGregorian);
    return Calendar(calendar->getType());
}

DateComponents Calendar::components(unsigned units, Date date) const {
    DateComponents out;
    auto calendar = makeCalendar(identifier_, zone_);
    if (!calendar) return out;
    // ICU calls do nothing once status holds a failure, so one check at the end covers them all
    // and no half-filled result gets out.
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::toUDate(date), status);
    for (const Field& f : kFields) {
        if (!(units & f.unit)) continue;
        // ICU counts months from 0, so January is read as 0 and the table's offset makes it 1.
        out.*f.member = calendar->get(f.field, status) + f.offset;
    }
    if (units & CalendarUnitWeekday) out.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    if (units & CalendarUnitNanosecond) {
        double seconds = date.timeIntervalSinceReferenceDate();
        // Rounding down keeps the fraction positive before the reference date: -0.25 s has floor
        // -1, leaving 0.75 s or 750000000.
        out.nanosecond = std::lround((seconds - std::floor(seconds)) * 1e9);
    }
    if (U_FAILURE(status)) return DateComponents();
    return out;
}

DateComponents Calendar::components(unsigned units, Date from, Date to) const {
    DateComponents out;
    auto calendar = makeCalendar(identifier_, zone_);
    if (!calendar) return out;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::toUDate(from), status);
    UDate target = detail::toUDate(to);
    // A unit that is not asked for flows into the smaller ones: from 10:00 to 12:59, minutes alone
    // give 179. The table's offset is left out because these are counts, not month numbers.
    for (const Field& f : kFields) {
        if (!(units & f.unit)) continue;
        // fieldDifference moves the calendar by the whole units it counts.
        out.*f.member = calendar->fieldDifference(target, f.field, status);
    }
    if (units & CalendarUnitNanosecond) {
        // The calendar now stands at the last whole unit counted, so this is the remainder, turned
        // from milliseconds into seconds.
        double left = (target - calendar->getTime(status)) / 1000.0;
        out.nanosecond = std::lround(left * 1e9);
    }
    if (U_FAILURE(status)) return DateComponents();
    return out;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& c) const {
    auto calendar = makeCalendar(identifier_, zone_);
    if (!calendar) return std::nullopt;
    // A new ICU calendar holds the current time; without clearing it, fields not set below, such
    // as milliseconds, would leak into the result.
    calendar->clear();
    if (c.era) calendar->set(UCAL_ERA, static_cast<int32_t>(*c.era));
    // Without an era the year is counted on from the calendar's epoch (ICU's extended year).
    if (c.year) calendar->set(c.era ? UCAL_YEAR : UCAL_EXTENDED_YEAR, static_cast<int32_t>(*c.year));
    // Month 13 becomes 12 here, which ICU's lenient mode carries into January of the next year.
    calendar->set(UCAL_MONTH, static_cast<int32_t>(c.month.value_or(1) - 1));
    calendar->set(UCAL_DATE, static_cast<int32_t>(c.day.value_or(1)));
    calendar->set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(c.hour.value_or(0)));
    calendar->set(UCAL_MINUTE, static_cast<int32_t>(c.minute.value_or(0)));
    calendar->set(UCAL_SECOND, static_cast<int32_t>(c.second.value_or(0)));
    UErrorCode status = U_ZERO_ERROR;
    UDate when = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    Date date = detail::fromUDate(when);
    if (c.nanosecond) date = date.dateByAddingTimeInterval(static_cast<double>(*c.nanosecond) / 1e9);
    return date;
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& c, Date date) const {
    auto calendar = makeCalendar(identifier_, zone_);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::toUDate(date), status);
    // Largest first matters because ICU pins the day to the month's length. In a common year,
    // January 30 plus a month and a day goes to February 28, then March 1; adding the day first
    // would end on February 28.
    for (const Field& f : kFields) {
        const std::optional<long>& v = c.*f.member;
        if (v && *v != 0) calendar->add(f.field, static_cast<int32_t>(*v), status);
    }
    UDate when = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    Date result = detail::fromUDate(when);
    if (c.nanosecond) result = result.dateByAddingTimeInterval(static_cast<double>(*c.nanosecond) / 1e9);
    return result;
}

Date Calendar::startOfDayForDate(Date date) const {
    auto calendar = makeCalendar(identifier_, zone_);
    if (!calendar) return date;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(detail::toUDate(date), status);
    // This is the 24-hour field, so AM/PM needs no separate reset.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UDate when = calendar->getTime(status);
    if (U_FAILURE(status)) return date;
    return detail::fromUDate(when);
}

}  // namespace pf
