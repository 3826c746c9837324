#pragma once

// The notification templates: the bundle resource "Notifications" of type
// "plist", a dictionary keyed by identifier-type string. The resource cannot
// change while the application runs, so it is read and parsed once per
// process; every lookup answers what reading it again would.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class VLNotificationTemplates {
public:
    /// The template under the identifier type's string when it is a
    /// dictionary; none otherwise, and for a missing or unreadable resource
    /// (which is logged once).
    static std::optional<pf::Dictionary> templateForIdentifierType(long identifierType);

    /// Tests: reads the templates from this file from now on (none: the
    /// bundle's resource again), once, at the next lookup.
    static void setResourcePathForTesting(std::optional<std::string> path);

    /// The parsed resource, or none when it is missing or is no dictionary.
    static std::shared_ptr<const pf::Dictionary> templates();
};
