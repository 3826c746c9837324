/*
 * Turns the bytes a proxy answered into a verdict. For SOCKS5, a seven-byte head gives either an
 * error or the length still to come, and the whole-reply reader builds on that. For CONNECT, Beast
 * parses the header and the status decides between an open tunnel and a refusal turned into a
 * response. No state is kept between calls, so a caller with more bytes passes them all again from
 * the start.
 */
#include "platform/net/detail/ProxyReplies.h"

// First: it brings Beast's parser with its warning silenced.
#include "platform/net/detail/BeastParser.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HTTPMessage.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/detail/TransportErrors.h"

namespace pf::detail {

namespace http = boost::beast::http;

// Bytes 0 and 1 are the method choice and the connect reply begins at byte 2, so r[3] is its code
// and r[5] its address type.
SOCKSReplyHead readSOCKSReplyHead(std::span<const std::uint8_t, kSOCKSReplyHeadLength> r) {
    if (r[0] != 5 || r[1] != 0) return {0, socksError("The SOCKS proxy refused every method offered.")};
    if (r[2] != 5 || r[3] != 0) {
        return {0, socksError("The SOCKS proxy could not connect (reply " + std::to_string(r[3]) + ").")};
    }
    // After the address's first byte: the rest of the address, then 2 bytes of port.
    switch (r[5]) {
        case 1:
            // r[6] was already the first address byte, so 5 bytes remain and the whole answer is 7
            // + 5 = 12 bytes.
            return {4 - 1 + 2, nullptr};
        case 4:
            return {16 - 1 + 2, nullptr};
        case 3:
            // Here r[6] is the name's length and not part of the name: a length of 9 leaves 9 + 2
            // = 11 bytes.
            return {static_cast<std::size_t>(r[6]) + 2, nullptr};
        default:
            return {0, socksError("The SOCKS proxy sent an unknown address type.")};
    }
}

SOCKSReply readSOCKSReply(std::span<const std::uint8_t> bytes) {
    SOCKSReply reply;
    if (bytes.size() < kSOCKSReplyHeadLength) {
        reply.incomplete = true;
        return reply;
    }
    SOCKSReplyHead head = readSOCKSReplyHead(bytes.first<kSOCKSReplyHeadLength>());
    if (head.error) {
        reply.error = head.error;
        return reply;
    }
    reply.length = kSOCKSReplyHeadLength + head.remaining;
    reply.incomplete = bytes.size() < reply.length;
    reply.connected = !reply.incomplete;
    return reply;
}

ConnectReply readConnectReply(std::string_view bytes) {
    ConnectReply reply;
    http::response_parser<http::empty_body> parser;
    parser.skip(true);
    parser.header_limit(kProxyReplyHeaderLimit);
    boost::system::error_code ec;
    std::size_t used = 0;
    // The parser may take the header in several goes.
    while (!parser.is_header_done()) {
        std::size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
        used += n;
        if (ec == http::error::need_more) {
            // Another round helps only if this one took something and bytes are left; otherwise
            // the loop would spin on the same input.
            if (used < bytes.size() && n > 0) continue;
            reply.incomplete = true;
            return reply;
        }
        if (ec) {
            reply.error = cfNetworkError(kCFNetworkErrorHTTPParseFailure, "The proxy's reply could not be read.");
            return reply;
        }
        if (n == 0 && !parser.is_header_done()) {
            reply.incomplete = true;
            return reply;
        }
    }
    const auto& msg = parser.get();
    const int status = msg.result_int();
    if (status >= 200 && status < 300) {
        // The parser stops at the header's end, so a difference means bytes followed it.
        if (used != bytes.size()) {
            reply.error =
                cfNetworkError(kCFNetworkErrorHTTPParseFailure, "The proxy sent data before the tunnel was open.");
            return reply;
        }
        reply.open = true;
        return reply;
    }
    // Copied, because the names and values are views into the parser, which ends with this call.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& f : msg) fields.emplace_back(std::string(f.name_string()), std::string(f.value()));
    const auto reason = msg.reason();
    reply.refusal = proxyRefusal(status, msg.version(), {reason.data(), reason.size()}, std::move(fields));
    return reply;
}

std::shared_ptr<const HTTPMessage> proxyRefusal(int status, unsigned version, std::string_view reason,
                                                std::vector<std::pair<std::string, std::string>> fields) {
    std::string versionText = version == 10 ? kHTTPVersion1_0 : kHTTPVersion1_1;
    std::string line = versionText + " " + std::to_string(status);
    // An empty reason leaves no trailing space after the status.
    if (!reason.empty()) line += " " + std::string(reason);
    return HTTPMessage::createResponse(status, line, versionText, std::move(fields));
}

}  // namespace pf::detail
