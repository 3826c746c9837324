#pragma once

// Sizes, play times, the device's year-month dates, counts and battery
// buckets as every list row, player and status screen shows them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class VLContentOrdering;

/// One decimal, truncated, in the largest unit of 1024 the count reaches,
/// up to "GB": 1536 is "1.5 kB", 1023 "1023.0 B", 5 TiB "5120.0 GB".
std::string humanReadableStringWithBytesValue(std::uint64_t bytes);

/// "m:ss" or "h:mm:ss", seconds truncated: 5 s "0:05", 3605 s "1:00:05". A
/// duration of 0 or less is "0:00" for the format codes 0 to 2 and the
/// empty text for any other code.
std::string displayFileDuration(double seconds, long format);

/// Seconds of a play time text: "1:02:03.5" is 3723.5, "90" is 90; a part
/// that is not a number counts as 0.
double hoursAndMinutesToSeconds(std::string_view text);

/// The leading digit rounded up by the one after it: 2500 gives 3, 19 gives 2.
double provess(std::uint64_t value);

/// "2016-07" as "July 2016" (the month name of the user's locale). A month
/// of 0 or one that is no month stays as it is; a text that is not
/// year-month comes back unchanged.
std::string friendlyDateFormat(std::string_view text);
/// "2016-07-14" as "JUL 2016"; none for a text that is not year-month-day.
std::optional<std::string> dateForFastScrollLabel(std::string_view text);

/// The localized "%d Item" or "%d Items".
std::string localizedItemStringForCount(long count);
/// The localized word for 1 to 6, "seven" for every other value.
std::string stringValueForInteger(long value, bool capitalize);
/// The analytics bucket of a battery charge: "NA", "<10%", "11-20%" ... "91-100%".
std::string stringWithBucketizedValueForBatteryCharge(long percentage);

/// The sort button's title for a criterion, followed by the direction mark
/// the button's font draws: the list's own criterion shows its order mode
/// (the empty text for a mode that is neither), any other one descending.
std::string sortButtonTitleForOrderCriteria(long orderCriteria, const VLContentOrdering& displayProxy);
