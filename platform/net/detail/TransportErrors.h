#pragma once

// The platform's errors for what the socket, the HTTP parser, TLS and a SOCKS
// proxy report. Internal to pf.

#include <boost/system/error_code.hpp>
#include <string>

#include "platform/foundation/Error.h"

namespace pf::detail {

class Connection;

ErrorPtr connectionLost();
/// What a failed handshake on `connection` comes to: a certificate that did
/// not verify, a peer that closed, or another TLS failure.
ErrorPtr tlsError(Connection& connection, const boost::system::error_code& ec);
/// The platform's error for what the socket, parser or TLS layer reported.
ErrorPtr mapError(const boost::system::error_code& ec);
ErrorPtr socksError(const std::string& text);

}  // namespace pf::detail
