/*
 * Splits a count of seconds into hour, minute and second fields, each allowed unit passing its
 * remainder down to the next, and joins them with colons.
 */
#include "platform/foundation/DateComponentsFormatter.h"

#include <cmath>
#include <vector>

namespace pf {

std::optional<std::string> DateComponentsFormatter::stringFromTimeInterval(TimeInterval interval) const {
    if (!std::isfinite(interval)) return std::nullopt;
    const bool negative = interval < 0;
    // The sign is taken off before rounding, so the fraction is dropped toward zero: -61.9 becomes
    // 61 and prints as "-0:01:01".
    long long rest = static_cast<long long>(std::floor(std::fabs(interval)));
    const unsigned long units = units_ ? units_ : (CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond);
    std::vector<long long> fields;
    if (units & CalendarUnitHour) {
        fields.push_back(rest / 3600);
        rest %= 3600;
    }
    // For 3723 seconds with all three units the fields are 1, 2 and 3, giving "1:02:03"; without
    // hours they are 62 and 3, giving "62:03".
    if (units & CalendarUnitMinute) {
        // With hours not allowed, the minutes take them.
        fields.push_back(rest / 60);
        rest %= 60;
    }
    if (units & CalendarUnitSecond) fields.push_back(rest);
    const bool pad = (zero_ & DateComponentsFormatterZeroFormattingBehaviorPad) != 0;
    std::string text = negative ? "-" : "";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string field = std::to_string(fields[i]);
        // The first field stays as it is unless padding is asked for.
        if ((pad || i > 0) && field.size() < 2) field.insert(0, 2 - field.size(), '0');
        text += (i ? ":" : "") + field;
    }
    return text;
}

}  // namespace pf
