#pragma once

// A process-wide check of every address the transport is about to connect
// to. Tests install one that allows loopback only, so that no request of a
// test leaves the machine; the application installs none.

#include <cstdint>
#include <functional>
#include <string>

namespace pf {

/// Whether the transport may connect to `address` (a literal IPv4 or IPv6
/// text) and `port`, asked for `host` as the URL names it. Called on the
/// transport's thread.
using ConnectionGuard = std::function<bool(const std::string& host, const std::string& address, std::uint16_t port)>;

/// Installs (or, with an empty function, removes) the guard.
void setConnectionGuard(ConnectionGuard guard);
/// Whether the guard, if one is installed, allows the connection.
bool connectionAllowed(const std::string& host, const std::string& address, std::uint16_t port);

}  // namespace pf
