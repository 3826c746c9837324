#pragma once

// The services the running application must have, each named as reports
// give it: the launch check and the composition's tests walk this list.

#include <functional>
#include <string>

/// Calls `visit` for each required service with its name and whether it is installed.
void VLForEachRequiredService(const std::function<void(const std::string& name, bool installed)>& visit);
