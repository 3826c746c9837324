// Reaching the server: a free connection, or a new one resolved (".local"
// names by multicast DNS), checked
// against the connection guard, connected and (for https) secured; through a
// proxy the way goes on in HTTPExchange+Tunnels.cpp.

#include "platform/net/detail/HTTPExchange.h"

// First: it includes Beast's parser in its own way.
#include "platform/net/detail/ExchangeIO.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include "platform/net/ConnectionGuard.h"
#include "platform/net/MulticastHostNames.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/detail/Transport.h"
#include "platform/net/detail/TransportErrors.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

std::string HTTPExchange::connectionKey() const {
    const auto& t = *io_->target;
    std::string key = t.scheme + "://" + t.host + ":" + std::to_string(t.port);
    for (const auto& [k, v] : properties_) key += "\n" + k + "=" + v.description();
    if (!proxyHost_.empty()) {
        key += "\nvia=" + std::string(proxySOCKS_ ? "socks" : "http") + "://" + proxyHost_ + ":" +
               std::to_string(proxyPort_);
    }
    if (identity_) key += "\nidentity=" + std::to_string(std::hash<std::string>{}(identity_->certificatePEM));
    return key;
}

bool HTTPExchange::open() {
    std::unique_lock lock(mutex_);
    if (status_ != StreamStatus::NotOpen) return false;
    if (request_ && request_->isValid())
        io_->target = request_->parsedRequestURL() ? splitRequestURL(*request_->parsedRequestURL())
                                                   : splitRequestURL(request_->requestURL());
    else
        io_->target = std::nullopt;
    if (!io_->target) {
        failLocked(cfNetworkError(kCFNetworkErrorUnsupportedURL, "unsupported URL"));
        return false;
    }
    if (!proxyHost_.empty() && (proxyPort_ <= 0 || proxyPort_ > 65535)) {
        failLocked(cfNetworkError(kCFNetworkErrorCannotConnectToHost, "The proxy's port is not valid."));
        return false;
    }
    status_ = StreamStatus::Open;
    io_->connection.reset();
    io_->key = connectionKey();
    // Taken here, not on the I/O thread, so that closing the stream that used
    // it last (right after this open) no longer finds it free.
    if (persistent_) io_->connection = Transport::shared().takeFree(io_->key);
    reused_ = io_->connection != nullptr;
    lock.unlock();
    // A free connection has nothing in flight: its request goes out from
    // here, which spares a hand-over to the I/O thread; the replies are
    // handled there.
    if (reused_) {
        ioStart();
        return true;
    }
    auto self = shared_from_this();
    Transport::shared().post([self] { self->ioStart(); });
    return true;
}

void HTTPExchange::ioStart() {
    auto self = shared_from_this();
    auto& io = *io_;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed || status_ == StreamStatus::Error) return;
    }
    if (io.connection) {
        ioWriteRequest();
        return;
    }
    std::shared_ptr<ssl::context> tls;
    if (io.target->scheme == "https") {
        ErrorPtr error;
        std::optional<TLSClientIdentity> identity;
        {
            std::lock_guard lock(mutex_);
            identity = identity_;
        }
        tls = Transport::shared().tlsContext(identity, &error);
        if (!tls) return ioFail(error);
    }
    io.connection = std::make_shared<Connection>(Transport::shared().io(), tls);
    io.connection->key = io.key;
    io.resolver = std::make_unique<tcp::resolver>(Transport::shared().io());
    std::string connectHost;
    std::string connectPort;
    {
        std::lock_guard lock(mutex_);
        connectHost = proxyHost_.empty() ? io.target->host : proxyHost_;
        connectPort = std::to_string(proxyHost_.empty() ? io.target->port : proxyPort_);
    }
    // The resolver's and multicast DNS's answers go on alike: checked, then connected.
    auto connectTo = [self](const auto& endpoints) {
        for (const auto& entry : endpoints) {
            const tcp::endpoint endpoint = entry;
            if (!connectionAllowed(self->io_->target->host, endpoint.address().to_string(), endpoint.port())) {
                return self->ioFail(
                    cfNetworkError(kCFNetworkErrorCannotConnectToHost, "A connection to this address is not allowed."));
            }
        }
        auto connection = self->io_->connection;
        if (!connection) return;
        asio::async_connect(connection->socket(), endpoints,
                            [self, connection](const error_code& ec, const tcp::endpoint&) {
                                if (ec) return self->ioFail(mapError(ec));
                                error_code ignored;
                                connection->socket().set_option(tcp::no_delay(true), ignored);
                                self->ioAfterConnect();
                            });
    };
    if (isMulticastHostName(connectHost)) {
        // The system resolver cannot answer these: multicast DNS on the main
        // loop does, and its answer comes back to this thread.
        const auto port = static_cast<unsigned short>(std::stoi(connectPort));
        lookUpMulticastHostName(connectHost, [self, port, connectTo](std::vector<std::string> addresses) {
            Transport::shared().post([self, port, connectTo, addresses = std::move(addresses)] {
                if (self->io_->finished || !self->io_->connection) return;
                std::vector<tcp::endpoint> endpoints;
                for (const auto& text : addresses) {
                    error_code bad;
                    const auto address = asio::ip::make_address_v4(text, bad);
                    if (!bad) endpoints.emplace_back(address, port);
                }
                if (endpoints.empty()) return self->ioFail(mapError(asio::error::host_not_found));
                connectTo(endpoints);
            });
        });
        return;
    }
    io.resolver->async_resolve(connectHost, connectPort,
                               [self, connectTo](const error_code& ec, tcp::resolver::results_type results) {
                                   if (ec) return self->ioFail(mapError(ec));
                                   connectTo(results);
                               });
}

void HTTPExchange::ioAfterConnect() {
    // A cancel can come between the connect ending and its handler running (see ioWriteRequest).
    if (io_->finished || !io_->connection) return;
    bool socks;
    bool viaProxy;
    {
        std::lock_guard lock(mutex_);
        socks = proxySOCKS_;
        viaProxy = !proxyHost_.empty();
    }
    if (!viaProxy) return ioSecureAndWrite();
    if (socks) return ioSOCKSConnect();
    // An HTTP proxy carries plain requests itself; https goes through a tunnel.
    if (io_->target->scheme == "https") return ioConnectTunnel();
    ioWriteRequest();
}

void HTTPExchange::ioSecureAndWrite() {
    // The same after a proxy's answer: the tunnel's reads can end just before a cancel.
    if (io_->finished || !io_->connection) return;
    auto self = shared_from_this();
    auto connection = io_->connection;
    auto* secure = connection->secure();
    if (!secure) return ioWriteRequest();
    const auto& host = io_->target->host;
    SSL* ssl = secure->native_handle();
    error_code addressError;
    asio::ip::make_address(host, addressError);
    if (addressError) {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    }
    secure->async_handshake(ssl::stream_base::client, [self, connection](const error_code& ec) {
        if (ec) return self->ioFail(tlsError(*connection, ec));
        self->ioWriteRequest();
    });
}

}  // namespace pf::detail
