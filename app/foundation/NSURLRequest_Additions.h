#pragma once

// Copies of a raw HTTP request message, as the local streaming proxies need
// them to forward a player's request to the device.

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/HTTPMessage.h"

/// A new HTTP/1.1 request for `url` with the message's method, its body when
/// it has one and every header field unchanged, except "Host", which names
/// the new URL's authority (host and port) so the device is not addressed by
/// the proxy's name. None when the message is not a request or the URL has
/// no host.
pf::HTTPMessagePtr createRequestByChangingURLTo(const pf::URL& url, const pf::HTTPMessage& request);

/// A URL request with the message's URL, method, header fields (names and
/// values as they are) and body. None when the message is not a request or
/// its URL does not parse.
pf::URLRequestPtr urlRequestFromCFHTTPMessage(const pf::HTTPMessage& message);
