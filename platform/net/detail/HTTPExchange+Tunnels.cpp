// The ways to the server through a proxy: a SOCKS5 connect, or a CONNECT
// tunnel through an HTTP proxy.

#include "platform/net/detail/HTTPExchange.h"

// First: it includes Beast's parser in its own way.
#include "platform/net/detail/ExchangeIO.h"

#include <array>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <vector>

#include "platform/net/NetworkErrors.h"
#include "platform/net/detail/ProxyReplies.h"
#include "platform/net/detail/TransportErrors.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

// SOCKS5 (RFC 1928) without authentication; the proxy resolves the host name.
void HTTPExchange::ioSOCKSConnect() {
    // The handlers below run after this function has returned. Each holds self, so the exchange
    // lives until the chain ends, while t is used only before the first write starts.
    auto self = shared_from_this();
    auto connection = io_->connection;
    const auto& t = *io_->target;
    // The request carries the name's length in one byte: 256 would be cast to 0, and the proxy
    // would take the name's first bytes for the port. Checked before anything is sent.
    if (t.host.size() > 255) return ioFail(socksError("The host name is too long for the SOCKS proxy."));
    auto request = std::make_shared<std::vector<std::uint8_t>>();
    // Two messages go out in one write, without waiting for the method choice in between: the
    // greeting (5, 1, 0: one method, no authentication) and the start of the connect request (5,
    // 1, 0, 3: the address is a name). An IP literal is sent as a name too.
    for (std::uint8_t b : {5, 1, 0, 5, 1, 0, 3}) request->push_back(b);
    request->push_back(static_cast<std::uint8_t>(t.host.size()));
    for (char c : t.host) request->push_back(static_cast<std::uint8_t>(c));
    // High byte first: port 443 goes out as 1, 187.
    request->push_back(static_cast<std::uint8_t>(t.port >> 8));
    request->push_back(static_cast<std::uint8_t>(t.port & 0xff));
    asio::async_write(connection->socket(), asio::buffer(*request),
                      [self, connection, request](const error_code& ec, std::size_t) {
                          if (ec) return self->ioFail(mapError(ec));
                          // Method choice (2 bytes), then the reply's first 5 bytes (they tell the address length).
                          auto reply = std::make_shared<std::array<std::uint8_t, kSOCKSReplyHeadLength>>();
                          asio::async_read(connection->socket(), asio::buffer(*reply),
                                           [self, connection, reply](const error_code& ec, std::size_t) {
                                               if (ec) return self->ioFail(mapError(ec));
                                               const SOCKSReplyHead head = readSOCKSReplyHead(*reply);
                                               if (head.error) return self->ioFail(head.error);
                                               const std::size_t rest = head.remaining;
                                               auto tail = std::make_shared<std::vector<std::uint8_t>>(rest);
                                               // Nothing looks at the tail, but it must be taken
                                               // off the socket to its last byte, or the rest would
                                               // be read as the server's first bytes. An IPv4 reply
                                               // has 10 bytes: 5 came with the head, 5 are left.
                                               asio::async_read(connection->socket(), asio::buffer(*tail),
                                                                [self, tail](const error_code& ec, std::size_t) {
                                                                    if (ec) return self->ioFail(mapError(ec));
                                                                    self->ioSecureAndWrite();
                                                                });
                                           });
                      });
}

// A tunnel through an HTTP proxy (CONNECT). Its credentials go to the proxy
// in the CONNECT only, never through the tunnel to the server.
void HTTPExchange::ioConnectTunnel() {
    auto self = shared_from_this();
    auto connection = io_->connection;
    const auto& t = *io_->target;
    // A colon in the host means an IPv6 literal; brackets keep its colons apart from the port's:
    // ::1 with 443 gives [::1]:443. The port is written even when it is the scheme's default,
    // unlike in hostField.
    std::string authority =
        (t.host.find(':') != std::string::npos ? "[" + t.host + "]" : t.host) + ":" + std::to_string(t.port);
    auto head = std::make_shared<std::string>("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n");
    if (auto credentials = request_->headerFieldValue("Proxy-Authorization")) {
        *head += "Proxy-Authorization: " + *credentials + "\r\n";
    }
    if (auto agent = request_->headerFieldValue("User-Agent")) *head += "User-Agent: " + *agent + "\r\n";
    *head += "\r\n";
    asio::async_write(
        connection->socket(), asio::buffer(*head), [self, connection, head](const error_code& ec, std::size_t) {
            if (ec) return self->ioFail(mapError(ec));
            auto parser = std::make_shared<http::response_parser<http::empty_body>>();
            // The parse ends with the header, whatever body length the proxy declares.
            parser->skip(true);
            parser->header_limit(kHeaderLimit);
            // This read may take more than the header off the socket; the surplus stays in the
            // connection's buffer, which outlives the parser.
            http::async_read_header(
                connection->socket(), connection->buffer, *parser,
                [self, connection, parser](const error_code& ec, std::size_t) {
                    if (ec) return self->ioFail(mapError(ec));
                    auto& msg = parser->get();
                    int status = msg.result_int();
                    if (status >= 200 && status < 300) {
                        // Nothing has gone through the tunnel yet, so surplus bytes cannot be the
                        // server's answer to this request.
                        if (connection->buffer.size() != 0) {
                            return self->ioFail(cfNetworkError(kCFNetworkErrorHTTPParseFailure,
                                                               "The proxy sent data before the tunnel was open."));
                        }
                        return self->ioSecureAndWrite();
                    }
                    // The proxy's refusal (a 407 among them) is the response; the connection goes with it.
                    std::vector<std::pair<std::string, std::string>> fields;
                    // Copied, since the views point into the parser, which goes with this handler.
                    // A list of pairs keeps repeated fields, such as two Proxy-Authenticate
                    // challenges.
                    for (const auto& f : msg) fields.emplace_back(std::string(f.name_string()), std::string(f.value()));
                    const auto reason = msg.reason();
                    self->ioHeadOnlyResponse(
                        proxyRefusal(status, msg.version(), {reason.data(), reason.size()}, std::move(fields)));
                });
        });
}

}  // namespace pf::detail
