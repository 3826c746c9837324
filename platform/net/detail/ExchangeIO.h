#pragma once

// What an exchange holds on the I/O thread. Internal to the transport's
// socket side (it brings Asio and Beast).

// First: it brings Beast's parser with its warning silenced.
#include "platform/net/detail/BeastParser.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/detail/Connection.h"
#include "platform/net/detail/HTTPExchange.h"

namespace pf::detail {

// Largest response (or CONNECT reply) head.
inline constexpr std::uint32_t kHeaderLimit = 64 * 1024;

// Header names are ASCII: folded by hand, with no copy and no locale, as
// every header of every response goes through here.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x - 'A' < 26u) x |= 0x20u;
        if (y - 'A' < 26u) y |= 0x20u;
        if (x != y) return false;
    }
    return true;
}

struct ExchangeIO {
    std::optional<RequestTarget> target;
    std::string key;
    std::shared_ptr<Connection> connection;
    std::unique_ptr<boost::asio::ip::tcp::resolver> resolver;
    std::unique_ptr<boost::beast::http::response_parser<boost::beast::http::buffer_body>> parser;
    std::unique_ptr<boost::asio::steady_timer> notifyTimer;
    bool notifyArmed = false;
    bool direct = false;
    std::uint64_t remaining = 0;
    std::string head;
    std::vector<std::uint8_t> bodyBuffer;
    bool chunked = false;
    bool bodyDone = false;
    bool bodyWaiting = false;  // for the body stream to tell it is readable
    bool writing = false;      // a write to the connection is under way
    bool finished = false;
    bool isHead = false;
};

}  // namespace pf::detail
