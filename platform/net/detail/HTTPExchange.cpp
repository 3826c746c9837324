#include "platform/net/detail/HTTPExchange.h"

// Beast's parser trips GCC's uninitialised-value analysis in sanitizer
// builds (a boost::optional returned empty); the warning is in its code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/detail/Spin.h"
#include "platform/net/ConnectionGuard.h"
#include "platform/net/NetworkErrors.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Body bytes per socket read, and how many unread bytes make the transport
// stop reading until the client catches up.
constexpr std::size_t kReadChunk = 256 * 1024;
constexpr std::size_t kHighWater = 1024 * 1024;
// A chunk with less free room than this is left for a new one.
constexpr std::size_t kMinimumRoom = 16 * 1024;
constexpr std::size_t kLowWater = 512 * 1024;
// Body bytes are handed on once this many wait, or after a short delay: one
// wake-up of the reader per small socket read would cost more than the read.
constexpr std::size_t kNotifyBatch = 64 * 1024;
constexpr std::chrono::microseconds kNotifyDelay{500};

// Request body bytes per write.
constexpr std::size_t kBodyChunk = 256 * 1024;
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return lower(std::string(a)) == lower(std::string(b));
}

}  // namespace

std::optional<RequestTarget> splitRequestURL(const std::string& text) {
    auto url = URL::URLWithString(text);
    if (!url || !url->scheme()) return std::nullopt;
    RequestTarget t;
    t.scheme = lower(*url->scheme());
    if (t.scheme != "http" && t.scheme != "https") return std::nullopt;
    auto host = url->host();
    if (!host || host->empty()) return std::nullopt;
    t.host = *host;
    std::uint16_t defaultPort = t.scheme == "https" ? 443 : 80;
    t.port = defaultPort;
    if (auto port = url->port()) {
        if (*port <= 0 || *port > 65535) return std::nullopt;
        t.port = static_cast<std::uint16_t>(*port);
    }
    bool literal6 = t.host.find(':') != std::string::npos;
    t.hostField = literal6 ? "[" + t.host + "]" : t.host;
    if (t.port != defaultPort) t.hostField += ":" + std::to_string(t.port);
    // The fragment stays on this side.
    t.target = url->percentEncodedPath();
    if (t.target.empty() || t.target[0] != '/') t.target.insert(0, "/");
    if (auto query = url->query()) t.target += "?" + *query;
    return t;
}

// One socket, plain or TLS, with the bytes read past the last message.
class Connection {
public:
    Connection(asio::io_context& io, std::shared_ptr<ssl::context> tls) : tlsContext_(std::move(tls)) {
        if (tlsContext_) {
            secure_ = std::make_unique<ssl::stream<tcp::socket>>(io, *tlsContext_);
        } else {
            plain_.emplace(io);
        }
    }

    tcp::socket& socket() { return secure_ ? secure_->next_layer() : *plain_; }
    ssl::stream<tcp::socket>* secure() { return secure_.get(); }

    template <class F>
    void withStream(F&& f) {
        if (secure_) {
            f(*secure_);
        } else {
            f(*plain_);
        }
    }

    void close() {
        error_code ignored;
        socket().shutdown(tcp::socket::shutdown_both, ignored);
        socket().close(ignored);
    }

    beast::flat_buffer buffer;
    std::string key;
    std::weak_ptr<HTTPExchange> lastUser;

private:
    std::shared_ptr<ssl::context> tlsContext_;
    std::optional<tcp::socket> plain_;
    std::unique_ptr<ssl::stream<tcp::socket>> secure_;
};

namespace {

// Runs the transport's handlers on a run loop's thread, while it waits.
class ReactorWaiter final : public RunLoopWaiter {
public:
    explicit ReactorWaiter(asio::io_context& io) : io_(io) {}
    bool poll() override { return io_.poll() > 0; }
    void wait(double seconds) override {
        // Beyond a day the wait is as good as forever, and chrono conversions stay in range.
        if (!(seconds < 86400.0)) {
            io_.run_one();
        } else if (seconds > 0) {
            io_.run_one_for(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
        }
    }
    void wake() override {
        asio::post(io_, [] {});
    }

private:
    asio::io_context& io_;
};

// The process-wide transport: the free connections, and the one thread that
// does the socket work (a run loop's that asked for it, else its own).
class Transport {
public:
    static Transport& shared() {
        Transport& t = instance();
        if (!t.running()) t.startOwnThread();
        return t;
    }

    // The calling thread's run loop does the socket work, unless some thread does already.
    static bool hostOnCurrentRunLoop() {
        Transport& t = instance();
        std::lock_guard lock(t.runnerMutex_);
        if (t.running()) return false;
        RunLoop::current().setWaiter(std::make_shared<ReactorWaiter>(t.io_));
        t.ioThread_.store(std::this_thread::get_id(), std::memory_order_release);
        return true;
    }

    bool onIOThread() const { return ioThread_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    asio::io_context& io() { return io_; }

    std::shared_ptr<Connection> takeFree(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto range = free_.equal_range(key);
        if (range.first == range.second) return nullptr;
        auto last = std::prev(range.second);
        auto c = last->second;
        free_.erase(last);
        return c;
    }

    void putFree(std::shared_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        free_.emplace(c->key, std::move(c));
    }

    // Closes the free connection `user` used last, if there is one.
    void closeFreeOf(const HTTPExchange* user) {
        std::shared_ptr<Connection> found;
        {
            std::lock_guard lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (it->second->lastUser.lock().get() == user) {
                    found = it->second;
                    free_.erase(it);
                    break;
                }
            }
        }
        if (found) asio::post(io_, [found] { found->close(); });
    }

    std::shared_ptr<ssl::context> tlsContext(const std::optional<TLSClientIdentity>& identity, ErrorPtr* error) {
        std::lock_guard lock(mutex_);
        // A context reads the trust store once: one per store that the
        // environment names, so that naming another one takes effect.
        std::string key = identity ? identity->certificatePEM : std::string();
        for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) {
            const char* value = std::getenv(name);
            key += std::string("\n") + (value ? value : "");
        }
        auto& slot = contexts_[key];
        if (slot) return slot;
        auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
        error_code ec;
        // The system store (SSL_CERT_FILE and SSL_CERT_DIR name another one, as everywhere with OpenSSL).
        ctx->set_default_verify_paths(ec);
        ctx->set_verify_mode(ssl::verify_peer);
        if (identity) {
            ctx->use_certificate_chain(asio::buffer(identity->certificatePEM), ec);
            if (!ec) ctx->use_private_key(asio::buffer(identity->privateKeyPEM), ssl::context::pem, ec);
            for (const auto& extra : identity->chainPEM) {
                if (ec) break;
                ctx->add_certificate_authority(asio::buffer(extra), ec);
            }
            if (ec) {
                *error = Error::withDescription(kOSStatusErrorDomain, kSSLErrorBadCert,
                                                "The client certificate could not be used.");
                contexts_.erase(key);
                return nullptr;
            }
        }
        slot = ctx;
        return ctx;
    }

private:
    Transport() : guard_(asio::make_work_guard(io_)) {}

    static Transport& instance() {
        // Never destroyed: its thread runs until the process ends.
        static Transport* transport = new Transport;
        return *transport;
    }

    void startOwnThread() {
        std::lock_guard lock(runnerMutex_);
        if (running()) return;
        thread_ = std::thread([this] {
            // Replies on loopback and kept-alive connections come within
            // microseconds: polling for a moment before blocking in the
            // kernel spares a sleep and a wake-up per reply.
            pf::detail::AdaptiveSpin spin;
            while (!io_.stopped()) {
                if (io_.poll() > 0) continue;
                if (spin.spin([this] { return io_.poll() > 0 || io_.stopped(); })) continue;
                spin.sleeping();
                io_.run_one();
                spin.woke();
            }
            // Parked, not ended, so that nothing of the thread runs while the
            // process tears down.
            parked_ = true;
            for (;;) ::pause();
        });
        ioThread_.store(thread_.get_id(), std::memory_order_release);
        thread_.detach();
        // The I/O thread stops before static objects are destroyed at exit.
        std::atexit([] {
            auto& t = instance();
            t.io_.stop();
            for (int i = 0; i < 2000 && !t.parked_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    // Whether a thread does the socket work: it is set once, when one starts to.
    bool running() const { return ioThread_.load(std::memory_order_acquire) != std::thread::id{}; }

    std::mutex runnerMutex_;
    std::atomic<std::thread::id> ioThread_{};  // the thread that does the socket work, once there is one
    std::thread thread_;
    std::atomic<bool> parked_{false};
    std::mutex mutex_;
    std::multimap<std::string, std::shared_ptr<Connection>> free_;
    std::map<std::string, std::shared_ptr<ssl::context>> contexts_;
};

}  // namespace

bool hostTransportOnCurrentRunLoop() {
    return Transport::hostOnCurrentRunLoop();
}

namespace {

ErrorPtr connectionLost() {
    return cfNetworkError(kCFNetworkErrorNetworkConnectionLost, "The network connection was lost.");
}

bool isVerifyFailure(long result) {
    return result != X509_V_OK;
}

ErrorPtr tlsError(Connection& c, const error_code& ec) {
    long verify = SSL_get_verify_result(c.secure()->native_handle());
    long code = kSSLErrorProtocol;
    std::string text = "An SSL error has occurred and a secure connection to the server cannot be made.";
    if (isVerifyFailure(verify)) {
        switch (verify) {
            case X509_V_ERR_CERT_HAS_EXPIRED:
                code = kSSLErrorCertExpired;
                break;
            case X509_V_ERR_CERT_NOT_YET_VALID:
                code = kSSLErrorCertNotYetValid;
                break;
            default:
                code = kSSLErrorXCertChainInvalid;
                break;
        }
        text = std::string("The certificate for this server is invalid: ") + X509_verify_cert_error_string(verify);
    } else if (ec == asio::error::eof || ec == ssl::error::stream_truncated) {
        code = kSSLErrorClosedAbort;
    }
    return Error::withDescription(kOSStatusErrorDomain, code, text);
}

// The platform's error for what the socket, parser or TLS layer reported.
ErrorPtr mapError(const error_code& ec) {
    if (ec == asio::error::eof || ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec == ssl::error::stream_truncated || ec == asio::error::connection_reset) {
        return connectionLost();
    }
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data || ec.category() == asio::error::get_netdb_category() ||
        ec.category() == asio::error::get_addrinfo_category()) {
        return cfNetworkError(kCFNetworkErrorCannotFindHost,
                              "A server with the specified hostname could not be found.");
    }
    if (ec.category() == http::make_error_code(http::error::bad_version).category()) {
        return cfNetworkError(kCFNetworkErrorHTTPParseFailure, "The server's response could not be parsed.");
    }
    if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category()) {
        return posixNetworkError(ec.value());
    }
    return cfNetworkError(kCFNetworkErrorUnknown, ec.message());
}

}  // namespace

// What an exchange holds on the I/O thread.
struct ExchangeIO {
    std::optional<RequestTarget> target;
    std::string key;
    std::shared_ptr<Connection> connection;
    std::unique_ptr<tcp::resolver> resolver;
    std::unique_ptr<http::response_parser<http::buffer_body>> parser;
    std::unique_ptr<asio::steady_timer> notifyTimer;
    bool notifyArmed = false;
    bool direct = false;
    std::uint64_t remaining = 0;
    std::string head;
    std::vector<std::uint8_t> bodyBuffer;
    bool chunked = false;
    bool bodyDone = false;
    bool finished = false;
    bool isHead = false;
};

HTTPExchange::HTTPExchange(std::shared_ptr<const HTTPMessage> request, InputStreamPtr body)
    : request_(std::move(request)), body_(std::move(body)), io_(std::make_unique<ExchangeIO>()) {}

HTTPExchange::~HTTPExchange() = default;

void HTTPExchange::attach(std::weak_ptr<HTTPReadStream> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

void HTTPExchange::detach() {
    std::unique_lock lock(mutex_);
    owner_.reset();
    callback_ = nullptr;
    target_ = nullptr;
    ++generation_;
    handedOver_.wait(lock, [&] { return handingOver_ == 0; });
}

void HTTPExchange::setPersistent(bool persistent) {
    std::lock_guard lock(mutex_);
    persistent_ = persistent;
}

bool HTTPExchange::persistent() const {
    std::lock_guard lock(mutex_);
    return persistent_;
}

void HTTPExchange::setProperty(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNone()) {
        properties_.erase(key);
    } else {
        properties_[key] = std::move(value);
    }
}

Value HTTPExchange::property(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = properties_.find(key);
    return it == properties_.end() ? Value() : it->second;
}

void HTTPExchange::setTLSClientIdentity(std::optional<TLSClientIdentity> identity) {
    std::lock_guard lock(mutex_);
    identity_ = std::move(identity);
}

void HTTPExchange::setProxy(bool socks, std::string host, long port) {
    std::lock_guard lock(mutex_);
    proxySOCKS_ = socks;
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

bool HTTPExchange::setClient(int mask, HTTPReadStream::ClientCallback callback) {
    std::unique_lock lock(mutex_);
    mask_ = callback ? mask : 0;
    callback_ = std::move(callback);
    ++generation_;
    eventQueued_ = false;
    notifyLocked(lock);
    return true;
}

void HTTPExchange::schedule(HTTPReadStream::EventTarget target) {
    std::unique_lock lock(mutex_);
    target_ = std::move(target);
    ++generation_;
    eventQueued_ = false;
    notifyLocked(lock);
}

void HTTPExchange::unschedule() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
    ++generation_;
    eventQueued_ = false;
}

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
    io_->target = request_ && request_->isValid() ? splitRequestURL(request_->requestURL()) : std::nullopt;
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
    asio::post(Transport::shared().io(), [self] { self->ioStart(); });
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
    io.resolver->async_resolve(
        connectHost, connectPort, [self](const error_code& ec, tcp::resolver::results_type results) {
            if (ec) return self->ioFail(mapError(ec));
            for (const auto& entry : results) {
                const tcp::endpoint& endpoint = entry.endpoint();
                if (!connectionAllowed(self->io_->target->host, endpoint.address().to_string(), endpoint.port())) {
                    return self->ioFail(cfNetworkError(kCFNetworkErrorCannotConnectToHost,
                                                       "A connection to this address is not allowed."));
                }
            }
            auto connection = self->io_->connection;
            if (!connection) return;
            asio::async_connect(connection->socket(), results,
                                [self, connection](const error_code& ec, const tcp::endpoint&) {
                                    if (ec) return self->ioFail(mapError(ec));
                                    error_code ignored;
                                    connection->socket().set_option(tcp::no_delay(true), ignored);
                                    self->ioAfterConnect();
                                });
        });
}

void HTTPExchange::ioAfterConnect() {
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

namespace {

ErrorPtr socksError(const std::string& text) {
    return cfNetworkError(kCFNetworkErrorSOCKSUnknown, text);
}

}  // namespace

// SOCKS5 (RFC 1928) without authentication; the proxy resolves the host name.
void HTTPExchange::ioSOCKSConnect() {
    auto self = shared_from_this();
    auto connection = io_->connection;
    const auto& t = *io_->target;
    if (t.host.size() > 255) return ioFail(socksError("The host name is too long for the SOCKS proxy."));
    auto request = std::make_shared<std::vector<std::uint8_t>>();
    for (std::uint8_t b : {5, 1, 0, 5, 1, 0, 3}) request->push_back(b);
    request->push_back(static_cast<std::uint8_t>(t.host.size()));
    for (char c : t.host) request->push_back(static_cast<std::uint8_t>(c));
    request->push_back(static_cast<std::uint8_t>(t.port >> 8));
    request->push_back(static_cast<std::uint8_t>(t.port & 0xff));
    asio::async_write(
        connection->socket(), asio::buffer(*request), [self, connection, request](const error_code& ec, std::size_t) {
            if (ec) return self->ioFail(mapError(ec));
            // Method choice (2 bytes), then the reply's first 5 bytes (they tell the address length).
            auto reply = std::make_shared<std::vector<std::uint8_t>>(7);
            asio::async_read(
                connection->socket(), asio::buffer(*reply),
                [self, connection, reply](const error_code& ec, std::size_t) {
                    if (ec) return self->ioFail(mapError(ec));
                    const auto& r = *reply;
                    if (r[0] != 5 || r[1] != 0)
                        return self->ioFail(socksError("The SOCKS proxy refused every method offered."));
                    if (r[2] != 5 || r[3] != 0) {
                        return self->ioFail(
                            socksError("The SOCKS proxy could not connect (reply " + std::to_string(r[3]) + ")."));
                    }
                    std::size_t rest = r[5] == 1 ? 4 + 2 - 1 : r[5] == 4 ? 16 + 2 - 1 : r[5] == 3 ? r[6] + 2 : 0;
                    if (rest == 0) return self->ioFail(socksError("The SOCKS proxy sent an unknown address type."));
                    auto tail = std::make_shared<std::vector<std::uint8_t>>(rest);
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
            parser->skip(true);
            parser->header_limit(kHeaderLimit);
            http::async_read_header(
                connection->socket(), connection->buffer, *parser,
                [self, connection, parser](const error_code& ec, std::size_t) {
                    if (ec) return self->ioFail(mapError(ec));
                    auto& msg = parser->get();
                    int status = msg.result_int();
                    if (status >= 200 && status < 300) {
                        if (connection->buffer.size() != 0) {
                            return self->ioFail(cfNetworkError(kCFNetworkErrorHTTPParseFailure,
                                                               "The proxy sent data before the tunnel was open."));
                        }
                        return self->ioSecureAndWrite();
                    }
                    // The proxy's refusal (a 407 among them) is the response; the connection goes with it.
                    std::vector<std::pair<std::string, std::string>> fields;
                    for (const auto& f : msg) fields.emplace_back(std::string(f.name_string()), std::string(f.value()));
                    std::string version = msg.version() == 10 ? kHTTPVersion1_0 : kHTTPVersion1_1;
                    std::string line = version + " " + std::to_string(status);
                    if (!msg.reason().empty()) line += " " + std::string(msg.reason());
                    self->ioHeadOnlyResponse(HTTPMessage::createResponse(status, line, version, std::move(fields)));
                });
        });
}

void HTTPExchange::ioHeadOnlyResponse(std::shared_ptr<const HTTPMessage> response) {
    auto& io = *io_;
    io.finished = true;
    if (io.connection) io.connection->close();
    io.connection.reset();
    std::unique_lock lock(mutex_);
    if (status_ == StreamStatus::Closed) return;
    response_ = std::move(response);
    headerPending_ = true;
    endOfBody_ = true;
    readable_.notify_all();
    notifyLocked(lock);
}

void HTTPExchange::ioWriteRequest() {
    auto& io = *io_;
    const auto& m = *request_;
    io.isHead = m.requestMethod() == "HEAD";
    std::string& head = io.head;
    bool plainProxy;
    {
        std::lock_guard lock(mutex_);
        plainProxy = !proxyHost_.empty() && !proxySOCKS_ && io.target->scheme == "http";
    }
    const std::string requestTarget =
        plainProxy ? "http://" + io.target->hostField + io.target->target : io.target->target;
    head = m.requestMethod() + " " + requestTarget + " " + m.version() + "\r\n";
    bool hasHost = false, hasLength = false, hasConnection = false;
    for (const auto& [name, value] : m.headerFields()) {
        hasHost |= equalsIgnoringCase(name, "Host");
        hasLength |= equalsIgnoringCase(name, "Content-Length");
        hasConnection |= equalsIgnoringCase(name, "Connection");
    }
    if (!hasHost) head += "Host: " + io.target->hostField + "\r\n";
    for (const auto& [name, value] : m.headerFields()) {
        // Proxy credentials are for the proxy that reads this request, and no one else.
        if (!plainProxy && equalsIgnoringCase(name, "Proxy-Authorization")) continue;
        head += name + ": " + value + "\r\n";
    }
    bool persistent;
    {
        std::lock_guard lock(mutex_);
        persistent = persistent_;
    }
    if (!persistent && !hasConnection && m.version() == kHTTPVersion1_1) head += "Connection: close\r\n";
    io.chunked = body_ && !hasLength;
    if (io.chunked) head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (body_) body_->open();
    io.bodyDone = !body_;
    ioWriteBodyChunk(true);
}

void HTTPExchange::ioWriteBodyChunk(bool withHead) {
    auto& io = *io_;
    auto self = shared_from_this();
    std::size_t bodyBytes = 0;
    std::string frame;
    if (!io.bodyDone) {
        io.bodyBuffer.resize(kBodyChunk);
        long n = body_->read(io.bodyBuffer.data(), io.bodyBuffer.size());
        if (n < 0) {
            auto e = body_->streamError();
            return ioFail(e ? e : cfNetworkError(kCFNetworkErrorUnknown, "The request body could not be read."));
        }
        bodyBytes = static_cast<std::size_t>(n);
        io.bodyBuffer.resize(bodyBytes);
        if (n == 0) io.bodyDone = true;
    }
    std::vector<asio::const_buffer> buffers;
    if (withHead) buffers.push_back(asio::buffer(io.head));
    std::string trailer;
    if (io.chunked && (bodyBytes > 0 || io.bodyDone)) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bodyBytes);
        frame = size;
        if (bodyBytes > 0) trailer = "\r\n";
        if (io.bodyDone) trailer += bodyBytes > 0 ? "0\r\n\r\n" : "\r\n";
    }
    auto frameHolder = std::make_shared<std::pair<std::string, std::string>>(std::move(frame), std::move(trailer));
    if (!frameHolder->first.empty()) buffers.push_back(asio::buffer(frameHolder->first));
    if (bodyBytes > 0) buffers.push_back(asio::buffer(io.bodyBuffer));
    if (!frameHolder->second.empty()) buffers.push_back(asio::buffer(frameHolder->second));
    if (buffers.empty()) return ioReadHeader();
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        asio::async_write(stream, buffers,
                          [self, connection, bodyBytes, frameHolder](const error_code& ec, std::size_t) {
                              if (ec) return self->ioFail(mapError(ec));
                              {
                                  std::lock_guard lock(self->mutex_);
                                  self->bytesWritten_ += bodyBytes;
                                  if (self->status_ == StreamStatus::Closed) return;
                              }
                              if (self->io_->bodyDone) return self->ioReadHeader();
                              self->ioWriteBodyChunk(false);
                          });
    });
}

void HTTPExchange::ioReadHeader() {
    auto& io = *io_;
    auto self = shared_from_this();
    io.parser = std::make_unique<http::response_parser<http::buffer_body>>();
    io.parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    io.parser->header_limit(kHeaderLimit);
    if (io.isHead) io.parser->skip(true);
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        // The handlers hold the connection: its buffer outlives a close meanwhile.
        http::async_read_header(
            stream, connection->buffer, *io.parser, [self, connection](const error_code& ec, std::size_t) {
                if (ec) return self->ioFail(mapError(ec));
                auto& msg = self->io_->parser->get();
                int status = msg.result_int();
                if (status >= 100 && status < 200 && status != 101) return self->ioReadHeader();
                std::vector<std::pair<std::string, std::string>> fields;
                for (const auto& f : msg) {
                    std::string name(f.name_string());
                    std::string value(f.value());
                    auto same = std::find_if(fields.begin(), fields.end(),
                                             [&](const auto& e) { return equalsIgnoringCase(e.first, name); });
                    if (same != fields.end()) {
                        same->second += ", " + value;
                    } else {
                        fields.emplace_back(std::move(name), std::move(value));
                    }
                }
                std::string version = msg.version() == 10 ? kHTTPVersion1_0 : kHTTPVersion1_1;
                std::string line = version + " " + std::to_string(status);
                if (!msg.reason().empty()) line += " " + std::string(msg.reason());
                auto response = HTTPMessage::createResponse(status, line, version, std::move(fields));
                auto& parser = *self->io_->parser;
                // A body that came with the head is told with it, in one event.
                bool bodyHere = parser.content_length() && !parser.chunked() &&
                                connection->buffer.size() >= *parser.content_length();
                {
                    std::unique_lock lock(self->mutex_);
                    self->response_ = response;
                    self->headerPending_ = true;
                    if (!bodyHere) self->notifyLocked(lock);
                }
                if (!parser.is_done() && parser.content_length() && !parser.chunked()) {
                    self->ioStartDirectBody(*parser.content_length());
                } else {
                    self->ioReadBody();
                }
            });
    });
}

void HTTPExchange::ioReadBody() {
    auto& io = *io_;
    if (io.parser->is_done()) return ioFinish();
    auto& body = io.parser->get().body();
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        if (buffered_ >= kHighWater) {
            paused_ = true;
            return;
        }
        // The parser writes the body straight into the chunk the reader takes it from.
        if (inbound_.empty() || inbound_.back().capacity - inbound_.back().size < kMinimumRoom) {
            Chunk c;
            c.capacity = kReadChunk;
            c.data = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
            inbound_.push_back(std::move(c));
        }
        auto& tail = inbound_.back();
        body.data = tail.data.get() + tail.size;
        body.size = tail.capacity - tail.size;
        filling_ = true;
    }
    body.more = true;
    const std::size_t room = body.size;
    // Beast reads no more than the buffer holds: room for a whole chunk.
    if (io.connection->buffer.capacity() < kReadChunk) io.connection->buffer.reserve(kReadChunk);
    auto self = shared_from_this();
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        http::async_read_some(stream, connection->buffer, *io.parser,
                              [self, connection, room](error_code ec, std::size_t) {
                                  if (ec == http::error::need_buffer) ec = {};
                                  auto& io = *self->io_;
                                  std::size_t got = room - io.parser->get().body().size;
                                  {
                                      std::unique_lock lock(self->mutex_);
                                      self->filling_ = false;
                                      if (self->status_ != StreamStatus::Closed && !self->inbound_.empty()) {
                                          self->inbound_.back().size += got;
                                          self->buffered_ += got;
                                      }
                                      if (got > 0) {
                                          self->readable_.notify_all();
                                          if (self->buffered_ >= kNotifyBatch || io.parser->is_done() || ec) {
                                              self->notifyLocked(lock);
                                          } else {
                                              lock.unlock();
                                              self->ioNotifySoon();
                                          }
                                      }
                                  }
                                  if (ec) {
                                      // A body that runs to the end of the connection ends with it.
                                      if (io.parser->is_done()) return self->ioFinish();
                                      return self->ioFail(mapError(ec));
                                  }
                                  self->ioReadBody();
                              });
    });
}

void HTTPExchange::ioNotifySoon() {
    auto& io = *io_;
    if (io.notifyArmed) return;
    io.notifyArmed = true;
    if (!io.notifyTimer) io.notifyTimer = std::make_unique<asio::steady_timer>(Transport::shared().io());
    io.notifyTimer->expires_after(kNotifyDelay);
    auto self = shared_from_this();
    io.notifyTimer->async_wait([self](const error_code&) {
        self->io_->notifyArmed = false;
        std::unique_lock lock(self->mutex_);
        self->notifyLocked(lock);
    });
}

// A body of known length is read straight from the connection into the
// chunks the reader takes it from, without the parser's copy.
void HTTPExchange::ioStartDirectBody(std::uint64_t length) {
    auto& io = *io_;
    io.direct = true;
    io.remaining = length;
    auto& leftover = io.connection->buffer;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(leftover.size(), length));
    if (n > 0) {
        std::unique_lock lock(mutex_);
        Chunk c;
        c.capacity = std::max(n, kReadChunk);
        c.data = std::make_unique_for_overwrite<std::uint8_t[]>(c.capacity);
        std::memcpy(c.data.get(), leftover.data().data(), n);
        c.size = n;
        inbound_.push_back(std::move(c));
        buffered_ += n;
        readable_.notify_all();
        notifyLocked(lock);
    }
    leftover.consume(n);
    io.remaining -= n;
    if (io.remaining == 0) return ioFinish();
    ioReadDirect();
}

void HTTPExchange::ioReadDirect() {
    auto& io = *io_;
    std::uint8_t* into;
    std::size_t room;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        if (buffered_ >= kHighWater) {
            paused_ = true;
            return;
        }
        if (inbound_.empty() || inbound_.back().capacity - inbound_.back().size < kMinimumRoom) {
            Chunk c;
            c.capacity = kReadChunk;
            c.data = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
            inbound_.push_back(std::move(c));
        }
        auto& tail = inbound_.back();
        into = tail.data.get() + tail.size;
        room = static_cast<std::size_t>(std::min<std::uint64_t>(tail.capacity - tail.size, io.remaining));
        filling_ = true;
    }
    auto self = shared_from_this();
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        stream.async_read_some(asio::buffer(into, room), [self, connection](error_code ec, std::size_t got) {
            auto& io = *self->io_;
            io.remaining -= got;
            {
                std::unique_lock lock(self->mutex_);
                self->filling_ = false;
                if (self->status_ != StreamStatus::Closed && !self->inbound_.empty()) {
                    self->inbound_.back().size += got;
                    self->buffered_ += got;
                }
                if (got > 0) {
                    self->readable_.notify_all();
                    if (self->buffered_ >= kNotifyBatch || io.remaining == 0) {
                        self->notifyLocked(lock);
                    } else {
                        lock.unlock();
                        self->ioNotifySoon();
                    }
                }
            }
            if (io.remaining == 0) return self->ioFinish();
            if (ec) return self->ioFail(mapError(ec));
            self->ioReadDirect();
        });
    });
}

void HTTPExchange::ioFinish() {
    auto& io = *io_;
    if (io.finished) return;
    io.finished = true;
    bool keep = io.parser->keep_alive() && io.connection->buffer.size() == 0;
    {
        std::lock_guard lock(mutex_);
        keep = keep && persistent_ && status_ != StreamStatus::Closed;
    }
    auto connection = std::move(io.connection);
    io.parser.reset();
    // Free before the end is told: the next request may start at once.
    if (keep) {
        connection->lastUser = weak_from_this();
        Transport::shared().putFree(std::move(connection));
    } else {
        connection->close();
    }
    std::unique_lock lock(mutex_);
    if (keep && status_ == StreamStatus::Closed) {
        // Closed meanwhile: the connection goes with the stream.
        lock.unlock();
        Transport::shared().closeFreeOf(this);
        return;
    }
    endOfBody_ = true;
    readable_.notify_all();
    notifyLocked(lock);
}

void HTTPExchange::ioFail(ErrorPtr error) {
    auto& io = *io_;
    io.finished = true;
    if (io.connection) io.connection->close();
    io.connection.reset();
    io.resolver.reset();
    std::unique_lock lock(mutex_);
    if (status_ == StreamStatus::Closed) return;
    failLocked(std::move(error));
    notifyLocked(lock);
}

void HTTPExchange::ioAbort() {
    auto& io = *io_;
    if (io.resolver) io.resolver->cancel();
    if (io.connection && !io.finished) {
        io.connection->close();
        io.connection.reset();
    }
    io.finished = true;
}

void HTTPExchange::failLocked(ErrorPtr error) {
    if (status_ == StreamStatus::Error) return;
    error_ = std::move(error);
    status_ = StreamStatus::Error;
    readable_.notify_all();
}

void HTTPExchange::close() {
    bool wasRunning;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        wasRunning = status_ != StreamStatus::NotOpen;
        status_ = StreamStatus::Closed;
        ++generation_;
        callback_ = nullptr;
        target_ = nullptr;
        // The chunk the I/O side is writing into stays until that read ends.
        while (inbound_.size() > (filling_ ? 1u : 0u)) inbound_.pop_front();
        buffered_ = 0;
        readable_.notify_all();
    }
    if (!wasRunning) return;
    Transport::shared().closeFreeOf(this);
    auto self = shared_from_this();
    asio::post(Transport::shared().io(), [self] { self->ioAbort(); });
}

long HTTPExchange::read(std::uint8_t* buffer, std::size_t maxLength) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] {
        return buffered_ > 0 || endOfBody_ || status_ == StreamStatus::Error || status_ == StreamStatus::Closed ||
               status_ == StreamStatus::NotOpen;
    };
    auto& transport = Transport::shared();
    if (transport.onIOThread()) {
        // The thread that does the socket work cannot wait for it: it does it.
        while (!ready()) {
            lock.unlock();
            transport.io().run_one();
            lock.lock();
        }
    } else {
        readable_.wait(lock, ready);
    }
    if (status_ == StreamStatus::Error) return -1;
    if (status_ == StreamStatus::Closed || status_ == StreamStatus::NotOpen) return -1;
    std::size_t done = 0;
    while (done < maxLength && !inbound_.empty()) {
        auto& c = inbound_.front();
        std::size_t n = std::min(maxLength - done, c.size - c.offset);
        std::memcpy(buffer + done, c.data.get() + c.offset, n);
        c.offset += n;
        done += n;
        if (c.offset < c.size) break;
        // Drained; the last chunk stays while the I/O side writes into it.
        if (filling_ && inbound_.size() == 1) break;
        inbound_.pop_front();
    }
    buffered_ -= done;
    totalRead_ += done;
    if (done == 0 && endOfBody_) status_ = StreamStatus::AtEnd;
    if (paused_ && buffered_ < kLowWater) {
        paused_ = false;
        auto self = shared_from_this();
        asio::post(Transport::shared().io(), [self] { self->io_->direct ? self->ioReadDirect() : self->ioReadBody(); });
    }
    return static_cast<long>(done);
}

bool HTTPExchange::hasBytesAvailable() const {
    std::lock_guard lock(mutex_);
    return buffered_ > 0;
}

StreamStatus HTTPExchange::status() const {
    std::lock_guard lock(mutex_);
    if (status_ == StreamStatus::Open && endOfBody_ && buffered_ == 0) return StreamStatus::AtEnd;
    return status_;
}

ErrorPtr HTTPExchange::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::shared_ptr<const HTTPMessage> HTTPExchange::responseHeader() const {
    std::lock_guard lock(mutex_);
    return response_;
}

std::uint64_t HTTPExchange::bytesWritten() const {
    std::lock_guard lock(mutex_);
    return bytesWritten_;
}

bool HTTPExchange::reused() const {
    std::lock_guard lock(mutex_);
    return reused_;
}

bool HTTPExchange::hasPendingEventLocked() const {
    if (error_ && !errorDelivered_ && (mask_ & static_cast<int>(StreamEvent::ErrorOccurred))) return true;
    if (status_ == StreamStatus::Error) return false;
    if ((headerPending_ || buffered_ > 0) && (mask_ & static_cast<int>(StreamEvent::HasBytesAvailable))) return true;
    return endOfBody_ && buffered_ == 0 && !endDelivered_ && (mask_ & static_cast<int>(StreamEvent::EndEncountered));
}

void HTTPExchange::notifyLocked(std::unique_lock<std::mutex>& lock) {
    if (eventQueued_ || !callback_ || !target_ || owner_.expired() || !hasPendingEventLocked()) return;
    eventQueued_ = true;
    auto target = target_;
    auto generation = generation_;
    std::weak_ptr<HTTPExchange> weak = weak_from_this();
    // Counted, so that a stream that goes away waits for a hand-over under way.
    ++handingOver_;
    lock.unlock();
    target([weak, generation] {
        if (auto self = weak.lock()) self->deliver(generation);
    });
    lock.lock();
    if (--handingOver_ == 0) handedOver_.notify_all();
}

void HTTPExchange::deliver(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    if (generation != generation_) return;
    eventQueued_ = false;
    StreamEvent event;
    if (error_ && !errorDelivered_ && (mask_ & static_cast<int>(StreamEvent::ErrorOccurred))) {
        errorDelivered_ = true;
        event = StreamEvent::ErrorOccurred;
    } else if (status_ != StreamStatus::Error && (headerPending_ || buffered_ > 0) &&
               (mask_ & static_cast<int>(StreamEvent::HasBytesAvailable))) {
        headerPending_ = false;
        event = StreamEvent::HasBytesAvailable;
    } else if (status_ != StreamStatus::Error && endOfBody_ && buffered_ == 0 && !endDelivered_ &&
               (mask_ & static_cast<int>(StreamEvent::EndEncountered))) {
        endDelivered_ = true;
        event = StreamEvent::EndEncountered;
    } else {
        return;
    }
    auto callback = callback_;
    // The stream stays alive while its client runs; when the client drops it
    // meanwhile, it goes once the lock is released.
    auto owner = owner_.lock();
    if (!owner) return;
    std::uint64_t readBefore = totalRead_;
    auto keep = shared_from_this();
    lock.unlock();
    callback(*owner, event);
    lock.lock();
    if (generation != generation_ || eventQueued_) {
        lock.unlock();
        return;
    }
    // Bytes left after a read, and an end or error behind them, come as new events.
    bool readSome = totalRead_ != readBefore;
    if ((event == StreamEvent::HasBytesAvailable && readSome) || event != StreamEvent::HasBytesAvailable ||
        (endOfBody_ && buffered_ == 0)) {
        notifyLocked(lock);
    }
    lock.unlock();
}

}  // namespace pf::detail
