#pragma once

// What a proxy answers before the tunnel to the server is open, read from its
// bytes alone: a SOCKS5 proxy's method choice and connect reply (RFC 1928),
// and an HTTP proxy's reply to CONNECT. The exchange reads these from the
// socket; here they are plain functions of the bytes, so that they can be
// checked (and fuzzed) without a socket.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"

namespace pf {
class HTTPMessage;
}

namespace pf::detail {

/// The longest header a proxy's CONNECT reply may have.
inline constexpr std::uint32_t kProxyReplyHeaderLimit = 64 * 1024;

/// The bytes that tell how long a SOCKS5 reply is: the method choice (2
/// bytes), then the reply's version, code, reserved byte, address type and
/// the address's first byte.
inline constexpr std::size_t kSOCKSReplyHeadLength = 7;

struct SOCKSReplyHead {
    /// The reply's bytes still to come (the rest of the bound address and the port); 0 with an error.
    std::size_t remaining = 0;
    ErrorPtr error;
};

/// Reads the first `kSOCKSReplyHeadLength` bytes of a SOCKS5 proxy's answer to
/// a no-authentication greeting followed by a CONNECT request.
SOCKSReplyHead readSOCKSReplyHead(std::span<const std::uint8_t, kSOCKSReplyHeadLength> bytes);

struct SOCKSReply {
    /// The whole reply is there and the proxy connected.
    bool connected = false;
    /// More bytes are needed to tell (no error then).
    bool incomplete = false;
    /// The reply's length, once known.
    std::size_t length = 0;
    ErrorPtr error;
};

/// Reads a whole SOCKS5 answer from the bytes received so far.
SOCKSReply readSOCKSReply(std::span<const std::uint8_t> bytes);

struct ConnectReply {
    /// A 2xx reply with nothing after its header: the tunnel is open.
    bool open = false;
    /// More bytes are needed for the header (no error then).
    bool incomplete = false;
    /// The proxy's refusal (a 407 among them): the response the client sees.
    std::shared_ptr<const HTTPMessage> refusal;
    ErrorPtr error;
};

/// The response the client sees when a proxy refuses CONNECT (a 407 among
/// them): its status, HTTP version (10 or 11), reason and header fields.
std::shared_ptr<const HTTPMessage> proxyRefusal(int status, unsigned version, std::string_view reason,
                                                std::vector<std::pair<std::string, std::string>> fields);

/// Reads an HTTP proxy's reply to CONNECT from the bytes received so far:
/// the header only (a reply to CONNECT has no body the client reads).
ConnectReply readConnectReply(std::string_view bytes);

}  // namespace pf::detail
