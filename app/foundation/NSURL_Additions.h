#pragma once

// Addresses of the device the app talks to: the hosted remote-access agent's
// pass-through URL when one is selected, else the device's own address.
// Each call reads the current connection state (VLConnectionServices); with
// neither an agent nor a device address there is no base URL, and every URL
// built on it is none. Text that does not parse as a URL gives none too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"

/// Ready "name=value" texts whose values the caller encoded with
/// encodedURLParameterString; they are never encoded again.
using VLQueryParameters = std::optional<std::vector<std::string>>;

/// The agent's pass-through base and encoded identifier, else "http://" + the device address.
pf::URLPtr quillonBaseURL();

/// base + "/" + endpoint ("serviceStatus.psp").
pf::URLPtr URLForAPIMethod(std::string_view method);
/// The same with "?" and the parameters joined by "&" when a list is given
/// (an empty list leaves a bare "?").
pf::URLPtr URLForAPIMethod(std::string_view method, const VLQueryParameters& queryParameters);
/// Against "http://" + an IP address the caller holds.
pf::URLPtr URLForAPIMethodQueryParametersIPAddress(std::string_view method, const VLQueryParameters& queryParameters,
                                                   std::string_view IPAddress);
/// Against a base address the caller holds (scheme, host, optional port).
pf::URLPtr URLForAPIMethodQueryParametersAddress(std::string_view method, const VLQueryParameters& queryParameters,
                                                 std::string_view address);

/// The absolute URL of a device item path (in URL form): the agent's
/// download URL for it, else the path resolved against the base URL.
pf::URLPtr quillonAbsoluteURLForRelativePath(std::string_view relativePath);
pf::URLPtr absoluteURLForAddressRelativePath(std::string_view address, std::string_view relativePath);
pf::URLPtr absoluteURLForDeviceIPRelativePath(std::string_view IPAddress, std::string_view relativePath);

/// The URL with every occurrence of the device address (in any letter case)
/// replaced by the device's link-local name, which AirPlay receivers can
/// reach; unchanged for a device reachable only on its own interface or
/// when no device address is known.
pf::URLPtr convertURLForAirPlay(const pf::URLPtr& url);

/// Whether the media at the URL is protected (its packets carry encryption
/// information). It opens the media, so it may take long: not on the main thread.
bool hasProtectedContent(const pf::URL& url);
