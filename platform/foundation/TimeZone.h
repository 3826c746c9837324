#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace pf {

namespace detail {
struct TimeZoneAccess;
}

/// A time zone: a named region of the time-zone database ("Europe/Paris"),
/// "GMT", or a fixed offset. A value; copies share the zone's rules.
class TimeZone {
public:
    /// A zone of the time-zone database, "GMT", "UTC", or "GMT+01:00"; none
    /// for a name the database does not know.
    static std::optional<TimeZone> timeZoneWithName(std::string_view name);
    /// A fixed offset, named as the platform names it ("GMT+0130"; 0 gives "GMT").
    static TimeZone timeZoneForSecondsFromGMT(long seconds);
    static TimeZone gmt();

    /// The machine's zone (TZ, else /etc/localtime; GMT when neither says),
    /// read once and kept until `resetSystemTimeZone`.
    static TimeZone systemTimeZone();
    static void resetSystemTimeZone();
    /// The zone formatters and calendars use unless told otherwise: the one
    /// set by `setDefaultTimeZone`, else the system zone.
    static TimeZone defaultTimeZone();
    /// Replaces the default zone (tests inject fixed zones); none goes back to the system zone.
    static void setDefaultTimeZone(std::optional<TimeZone> zone);
    static TimeZone localTimeZone() { return defaultTimeZone(); }

    const std::string& name() const;
    long secondsFromGMT(Date date) const;
    long secondsFromGMT() const { return secondsFromGMT(Date::now()); }
    bool isDaylightSavingTimeForDate(Date date) const;

    bool operator==(const TimeZone& other) const;

private:
    friend struct detail::TimeZoneAccess;
    struct Data;
    explicit TimeZone(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    std::shared_ptr<const Data> data_;
};

}  // namespace pf
