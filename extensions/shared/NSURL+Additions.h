#pragma once

// The extensions' device request URLs, built from the extension's current
// device (its device manager's) or from an address the caller holds. A
// device reached through the hosted pass-through service downloads through
// the service's "download.psp?url=" form. Text that does not make a URL
// gives none. The application has additions of the same names for its own
// requests, hence the namespace.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"

namespace vle {

/// Ready "name=value" texts, never encoded again; none for no parameters.
using QueryParameters = std::optional<std::vector<std::string>>;

/// The hosted pass-through service's base address: the setting the
/// application uses too (its development one when that is switched on).
std::optional<std::string> vorrelServiceBaseURL();

/// The current device's `zrvDeviceAddress` as a URL.
pf::URLPtr extensionQuillonBaseURL();
/// A device path (decoded, then encoded as a URL path) against the current device.
pf::URLPtr extensionQuillonAbsoluteURLForRelativePath(std::string_view path);
/// The same against an address.
pf::URLPtr extensionQuillonAbsoluteURLForRelativePath(std::string_view path, std::string_view address);
/// Through a pass-through base: base + "/download.psp?url=" + the coded
/// path; otherwise the coded path resolved against the base.
pf::URLPtr quillonAbsoluteURLForCodedPath(std::string_view codedPath, const pf::URLPtr& baseURL);

/// The current device's base, "/" and the method, and "?" with the parameters joined by "&" when there are some.
pf::URLPtr URLForAPIMethod(std::string_view method);
pf::URLPtr URLForAPIMethod(std::string_view method, const QueryParameters& queryParameters);
/// The same against an address (scheme, host, port, path).
pf::URLPtr URLForAPIMethodQueryParametersAddress(std::string_view method, const QueryParameters& queryParameters,
                                                 std::string_view address);
/// The same against "http://" + an IP address.
pf::URLPtr URLForAPIMethodQueryParametersIPAddress(std::string_view method, const QueryParameters& queryParameters,
                                                   std::string_view IPAddress);

/// Whether the URL's host is the pass-through service's, or below it.
bool isVorrelURL(const pf::URL& url);
/// What follows "download.psp?url=" in the URL's text (still escaped), else the URL's relative path.
std::string downloadURLSourcePath(const pf::URL& url);

}  // namespace vle
