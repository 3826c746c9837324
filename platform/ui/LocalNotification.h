#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TimeZone.h"

namespace pf {

/// A notification the application schedules for the system to show at a
/// time. Nothing is shown here: the application keeps the scheduled ones for
/// inspection.
class LocalNotification : public Object {
public:
    static constexpr const char* kDefaultSoundName = "UILocalNotificationDefaultSoundName";

    std::optional<Date> fireDate;
    std::optional<TimeZone> timeZone;
    std::string alertBody;
    std::string alertAction;
    std::optional<std::string> soundName;
    long applicationIconBadgeNumber = 0;
};

using LocalNotificationPtr = std::shared_ptr<LocalNotification>;

}  // namespace pf
