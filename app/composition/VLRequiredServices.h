#pragma once

// The services the running application must have, each named as reports
// give it: the launch check and the composition's tests walk this list.

#include <functional>
#include <string>

/// One required service as installed.
struct VLRequiredService {
    /// The interface's name, as reports give it.
    std::string name;
    /// The readable name of the installed object's own type; empty: none installed.
    std::string implementation;
    /// The installed object answers with its seam's placeholder rather than an implementation.
    bool standIn = false;
};

/// Calls `visit` for each required service.
void VLForEachRequiredService(const std::function<void(const VLRequiredService& service)>& visit);

/// Whether an installed object is a seam's placeholder rather than an
/// implementation: the interface's own type (its default bodies), unless the
/// service is the application's own class, or a stand-in that knows nothing
/// or records (named Null*, Unavailable*, NothingKnown*, Missing*, Fake*,
/// Recording*, as the application's fallbacks and the tests' doubles are).
bool VLIsStandInImplementation(const std::string& interfaceName, const std::string& implementation,
                               bool ownClass = false);
