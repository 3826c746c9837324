#include "app/foundation/NSString_Additions+Formatting.h"

#include <cmath>
#include <memory>

#include "app/foundation/VLActionBarServices.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLContentOrdering.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

// Marks of the sort button's font (private-use code points).
constexpr char16_t kAscendingMark = 0xF161;
constexpr char16_t kDescendingMark = 0xF160;

// Format codes 0 to 2 are the ones callers pass.
bool isKnownDurationFormat(long format) {
    return format >= 0 && format <= 2;
}

// The month part of a device date in the user's locale, written with
// `pattern`; as it is when it is 0 or no month.
std::string monthText(const std::string& month, const char* pattern) {
    if (pf::Value(month).integerValue() == 0) return month;
    auto formatter = pf::DateFormatter::create();
    formatter->setDateFormat("MM");
    std::optional<pf::Date> date = formatter->dateFromString(month);
    if (!date) return month;
    formatter->setDateFormat(pattern);
    return formatter->stringFromDate(*date);
}

}  // namespace

std::string humanReadableStringWithBytesValue(std::uint64_t bytes) {
    constexpr std::uint64_t kKilo = 1ull << 10, kMega = 1ull << 20, kGiga = 1ull << 30;
    std::uint64_t unit = 1;
    const char* name = "B";
    if (bytes >= kGiga) {
        unit = kGiga;
        name = "GB";
    } else if (bytes >= kMega) {
        unit = kMega;
        name = "MB";
    } else if (bytes >= kKilo) {
        unit = kKilo;
        name = "kB";
    }
    const std::uint64_t whole = bytes / unit;
    // Truncated, never rounded up: 2^20 - 1 is 1023.9 kB, not 1024.0 kB.
    const std::uint64_t tenth = (bytes % unit) * 10 / unit;
    return pf::format("%lu.%.0lf %@", static_cast<unsigned long>(whole), static_cast<double>(tenth), name);
}

std::string displayFileDuration(double seconds, long format) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return isKnownDurationFormat(format) ? "0:00" : "";
    constexpr double kLargest = 9.2e18;  // keeps the conversions below defined
    if (seconds > kLargest) seconds = kLargest;
    const long hours = static_cast<long>(seconds / 3600);
    const double rest = seconds - static_cast<double>(hours) * 3600;
    const long minutes = static_cast<long>(rest / 60);
    const long secs = static_cast<long>(rest - static_cast<double>(minutes) * 60);

    std::string text;
    if (hours != 0) text += pf::format("%ld:", hours);
    if (minutes == 0 && hours == 0) {
        text += "0:";
    } else {
        text += pf::format(hours != 0 && minutes <= 9 ? "0%ld:" : "%ld:", minutes);
    }
    text += pf::format(secs <= 9 ? "0%ld" : "%ld", secs);
    return text;
}

double hoursAndMinutesToSeconds(std::string_view text) {
    const std::vector<std::string> parts = pf::componentsSeparatedByString(text, ":");
    double total = 0;
    double factor = 1;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        total += pf::Value(*part).doubleValue() * factor;
        factor *= 60;
    }
    return total;
}

double provess(std::uint64_t value) {
    if (value == 0) return 0;
    const std::string digits = std::to_string(value);
    const int first = digits[0] - '0';
    const int second = digits.size() > 1 ? digits[1] - '0' : 0;
    return static_cast<double>(std::ceil(static_cast<float>(10 * first + second) / 10.0f));
}

std::string friendlyDateFormat(std::string_view text) {
    const std::vector<std::string> parts = pf::componentsSeparatedByString(text, "-");
    if (parts.size() != 2) return std::string(text);
    return pf::format("%@ %@", monthText(parts[1], "MMMM"), parts[0]);
}

std::optional<std::string> dateForFastScrollLabel(std::string_view text) {
    const std::vector<std::string> parts = pf::componentsSeparatedByString(text, "-");
    if (parts.size() != 3) return std::nullopt;
    return pf::format("%@ %@", pf::uppercaseString(monthText(parts[1], "MMM")), parts[0]);
}

std::string localizedItemStringForCount(long count) {
    return pf::format(VLLocalizedString(count == 1 ? "%d Item" : "%d Items"), count);
}

std::string stringValueForInteger(long value, bool capitalize) {
    static const char* const kWords[] = {"one", "two", "three", "four", "five", "six"};
    const std::string word = VLLocalizedString(value >= 1 && value <= 6 ? kWords[value - 1] : "seven");
    return capitalize ? pf::capitalizedString(word) : word;
}

std::string stringWithBucketizedValueForBatteryCharge(long percentage) {
    if (percentage <= 0) return kNotAvailableString;
    if (percentage <= 10) return "<10%";
    if (percentage > 90) return "91-100%";
    const long lower = (percentage - 1) / 10 * 10 + 1;
    return pf::format("%ld-%ld%%", lower, lower + 9);
}

std::string sortButtonTitleForOrderCriteria(long orderCriteria, const VLContentOrdering& displayProxy) {
    std::string title;
    if (auto actionBar = VLActionBarServicesProvider::current())
        title =
            actionBar->titleForActionBarButtonType(actionBar->actionBarButtonTypeLinkedToOrderCriteria(orderCriteria));
    const std::string ascending = pf::format("  %C", kAscendingMark);
    const std::string descending = pf::format("  %C", kDescendingMark);
    if (orderCriteria != displayProxy.contentOrderCriteria()) return title + descending;
    switch (displayProxy.contentOrderMode()) {
        case 1:
            return title + ascending;
        case 2:
            return title + descending;
        default:
            return std::string();
    }
}
