#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace pf {
class URL;
}

/// Stateless operations several subsystems share.
class VLUtils {
public:
    /// Free bytes of the file system that holds the user's documents; 0 when it cannot be read.
    static std::uint64_t getFreeDiskSpace();
    /// Excludes an existing item from backups; false (logged) when that fails, false for a missing item.
    static bool addSkipBackupAttributeToItemAtURL(const pf::URL& url);
    /// The plain English name of a content type ("Videos", "Media Library", …;
    /// "NOT CATEGORIZED " and the identifier for the others).
    static std::string nameForContentType(unsigned long contentType);
    /// Where pins of a content type sort among the favourites, lowest first;
    /// the largest value for types without a place.
    static long long favoritesSortingPriorityForContentType(unsigned long contentType);
    /// Schedules a local notification "DEBUG: <message>" for the date, in the
    /// default time zone, with the badge and, when given, the sound. For
    /// debugging only.
    static void postLocalNotificationWithMessage(const std::string& message, long badgeNumber,
                                                 const std::optional<std::string>& soundName, pf::Date fireDate);
};
