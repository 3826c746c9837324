#pragma once

// The tracker an extension reports its start with.

#include <memory>
#include <string>

namespace pf {
class AnalyticsTracker;
}  // namespace pf

/// For the property the group settings hold under `propertyKey` (a
/// non-empty text), else `defaultProperty`; addresses anonymised, the
/// bundle's version set.
std::shared_ptr<pf::AnalyticsTracker> VLEExtensionStartTracker(const char* propertyKey,
                                                               const std::string& defaultProperty);
