#pragma once

// One socket of the transport, plain or TLS. Internal to pf; only the files
// that do socket work include it (it brings Asio, Beast and OpenSSL).

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/detail/OpenSSLLifetime.h"

namespace pf::detail {

class HTTPExchange;

// One socket, plain or TLS, with the bytes read past the last message.
class Connection {
public:
    using tcp = boost::asio::ip::tcp;
    using SecureStream = boost::asio::ssl::stream<tcp::socket>;

    Connection(boost::asio::io_context& io, std::shared_ptr<boost::asio::ssl::context> tls)
        : tlsContext_(std::move(tls)) {
        if (tlsContext_) {
            secure_ = std::make_unique<SecureStream>(io, *tlsContext_);
        } else {
            plain_.emplace(io);
        }
    }

    tcp::socket& socket() { return secure_ ? secure_->next_layer() : *plain_; }
    SecureStream* secure() { return secure_.get(); }

    template <class F>
    void withStream(F&& f) {
        if (secure_) {
            f(*secure_);
        } else {
            f(*plain_);
        }
    }

    void close() {
        boost::system::error_code ignored;
        socket().shutdown(tcp::socket::shutdown_both, ignored);
        socket().close(ignored);
    }

    boost::beast::flat_buffer buffer;
    std::string key;
    std::weak_ptr<HTTPExchange> lastUser;

private:
    std::shared_ptr<boost::asio::ssl::context> tlsContext_;
    std::optional<tcp::socket> plain_;
    std::unique_ptr<SecureStream> secure_;
};

}  // namespace pf::detail
