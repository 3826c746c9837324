#pragma once

#include <compare>
#include <string>

namespace pf {

/// Seconds, as the platform counts time intervals.
using TimeInterval = double;

/// A point in time, kept as seconds since the reference date
/// 2001-01-01 00:00:00 UTC.
class Date {
public:
    /// Seconds from 1970-01-01 to the reference date.
    static constexpr TimeInterval kIntervalBetween1970AndReferenceDate = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(TimeInterval sinceReferenceDate) : t_(sinceReferenceDate) {}

    /// Now, from the process clock source (the runtime's clock once it is installed).
    static Date now();
    static constexpr Date dateWithTimeIntervalSince1970(TimeInterval t) {
        return Date(t - kIntervalBetween1970AndReferenceDate);
    }
    static constexpr Date distantPast() { return Date(-63114076800.0); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }

    constexpr TimeInterval timeIntervalSinceReferenceDate() const { return t_; }
    constexpr TimeInterval timeIntervalSince1970() const { return t_ + kIntervalBetween1970AndReferenceDate; }
    constexpr TimeInterval timeIntervalSinceDate(Date other) const { return t_ - other.t_; }
    TimeInterval timeIntervalSinceNow() const { return t_ - now().t_; }
    constexpr Date dateByAddingTimeInterval(TimeInterval t) const { return Date(t_ + t); }

    constexpr auto operator<=>(const Date&) const = default;

    /// "yyyy-MM-dd HH:mm:ss +0000", as the platform describes a date.
    std::string description() const;

    /// Where `now()` reads the time; the runtime's clock installs itself here.
    using NowSource = Date (*)();
    static void setNowSource(NowSource source);

private:
    TimeInterval t_ = 0;
};

}  // namespace pf
