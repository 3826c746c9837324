#pragma once

// Host names under "local." are asked by multicast DNS on the process's
// discovery back-end (ServiceDiscovery.h), the one that browses for services:
// the system resolver does not answer them. An answer is kept for its time to
// live on pf::Clock; a name nobody answers fails after a time-out.

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace pf {

/// How long a lookup waits for an answer.
constexpr TimeInterval kMulticastHostNameTimeout = 5;

/// "NAME.local" and "NAME.LOCAL." (one label or more before "local"): names only multicast DNS answers.
bool isMulticastHostName(const std::string& host);

/// The IPv4 addresses (text) of `name`, to `completion` on the main thread and
/// never from inside this call: at once from a kept answer, else when the
/// first answer comes, or empty after kMulticastHostNameTimeout or when the
/// back-end cannot look names up. Lookups of one name under way share one
/// question. Any thread.
void lookUpMulticastHostName(const std::string& name, std::function<void(std::vector<std::string>)> completion);

/// Drops the kept answers (the back-end changed).
void forgetMulticastHostNames();

}  // namespace pf
