/*
 * Wraps ICU time zones under a name and answers offset and daylight-saving questions for a date.
 * Zones come from an identifier, a fixed offset or the host's setting. The system and default
 * zones are process-wide, guarded by one mutex; the system zone is detected on first use and kept
 * until reset, and it stands in when no default is set.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/detail/Icu.h"

namespace pf {

struct TimeZone::Data {
    std::string name;
    std::unique_ptr<icu::TimeZone> zone;
};

namespace {

std::mutex gTimeZoneMutex;
std::optional<TimeZone> gSystem;
std::optional<TimeZone> gDefault;

// For an identifier it doesn't know, ICU returns a placeholder zone instead of null, so the id has
// to be checked too.
bool isUnknown(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    return id == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID, -1, US_INV);
}

}  // namespace

std::optional<TimeZone> TimeZone::timeZoneWithName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(detail::toUnicode(name)));
    if (!zone || isUnknown(*zone)) return std::nullopt;
    auto data = std::make_shared<Data>();
    // Keeps the caller's spelling, which ICU may rewrite in the zone's own id: "GMT+3" stays
    // "GMT+3" here.
    data->name = std::string(name);
    data->zone = std::move(zone);
    return TimeZone(std::move(data));
}

// The name carries hours and minutes: 19800 gives "GMT+0530" and -12600 gives "GMT-0330". Leftover
// seconds count in the offset but not in the name. The zone has no daylight-saving rules.
TimeZone TimeZone::timeZoneForSecondsFromGMT(long seconds) {
    std::string name = "GMT";
    if (seconds != 0) {
        long magnitude = seconds < 0 ? -seconds : seconds;
        char text[24];
        std::snprintf(text, sizeof text, "GMT%c%02ld%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude % 3600 / 60);
        name = text;
    }
    auto data = std::make_shared<Data>();
    data->name = name;
    data->zone = std::make_unique<icu::SimpleTimeZone>(static_cast<int32_t>(seconds * 1000), detail::toUnicode(name));
    return TimeZone(std::move(data));
}

TimeZone TimeZone::gmt() {
    static const TimeZone zone = *timeZoneWithName("GMT");
    return zone;
}

TimeZone TimeZone::systemTimeZone() {
    // Held during detection, so simultaneous first calls detect once. gmt can be called under it
    // because it doesn't take this mutex.
    std::lock_guard lock(gTimeZoneMutex);
    if (!gSystem) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
        if (!zone || isUnknown(*zone)) {
            gSystem = gmt();
        } else {
            icu::UnicodeString id;
            zone->getID(id);
            auto data = std::make_shared<Data>();
            data->name = detail::toUtf8(id);
            data->zone = std::move(zone);
            gSystem = TimeZone(std::move(data));
        }
    }
    return *gSystem;
}

void TimeZone::resetSystemTimeZone() {
    std::lock_guard lock(gTimeZoneMutex);
    gSystem.reset();
}

TimeZone TimeZone::defaultTimeZone() {
    {
        // Released before systemTimeZone is called, which locks the same mutex and would otherwise
        // deadlock.
        std::lock_guard lock(gTimeZoneMutex);
        if (gDefault) return *gDefault;
    }
    return systemTimeZone();
}

// Passing nullopt removes the default, so defaultTimeZone follows the system zone again.
void TimeZone::setDefaultTimeZone(std::optional<TimeZone> zone) {
    std::lock_guard lock(gTimeZoneMutex);
    gDefault = std::move(zone);
}

const std::string& TimeZone::name() const {
    return data_->name;
}

long TimeZone::secondsFromGMT(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // false says the date is a UTC instant, not local wall time. Offsets come in milliseconds: New
    // York in summer has raw -18000000 and dst 3600000, which gives -14400 seconds.
    data_->zone->getOffset(detail::toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTimeForDate(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    data_->zone->getOffset(detail::toUDate(date), false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

// Shared data settles it at once. Otherwise both name and rules must match, since offsets of 19800
// and 19830 seconds share the name "GMT+0530".
bool TimeZone::operator==(const TimeZone& other) const {
    return data_ == other.data_ || (data_->name == other.data_->name && *data_->zone == *other.data_->zone);
}

namespace detail {
struct TimeZoneAccess {
    static const icu::TimeZone& zone(const TimeZone& z) { return *z.data_->zone; }
};

// The caller owns the clone and can change it without touching the zone held in Data.
std::unique_ptr<icu::TimeZone> icuTimeZone(const TimeZone& zone) {
    return std::unique_ptr<icu::TimeZone>(TimeZoneAccess::zone(zone).clone());
}
}  // namespace detail

}  // namespace pf
