#include "platform/net/detail/Transport.h"

#include <unistd.h>

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/detail/OpenSSLLifetime.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/detail/Connection.h"
#include "platform/net/detail/HTTPExchange.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using boost::system::error_code;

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

}  // namespace

struct Transport::State {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard{asio::make_work_guard(io)};

    std::mutex runnerMutex;
    std::atomic<std::thread::id> ioThread{};  // the thread that does the socket work, once there is one
    std::thread thread;
    std::atomic<bool> parked{false};
    std::mutex mutex;
    std::multimap<std::string, std::shared_ptr<Connection>> free;
    std::map<std::string, std::shared_ptr<ssl::context>> contexts;
};

Transport::Transport() : state_(*new State) {}

Transport& Transport::instance() {
    // Never destroyed: its thread runs until the process ends.
    static Transport* transport = new Transport;
    return *transport;
}

Transport& Transport::shared() {
    Transport& t = instance();
    if (!t.running()) t.startOwnThread();
    return t;
}

bool Transport::hostOnCurrentRunLoop() {
    Transport& t = instance();
    std::lock_guard lock(t.state_.runnerMutex);
    if (t.running()) return false;
    RunLoop::current().setWaiter(std::make_shared<ReactorWaiter>(t.state_.io));
    t.state_.ioThread.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

// Whether a thread does the socket work: it is set once, when one starts to.
bool Transport::running() const {
    return state_.ioThread.load(std::memory_order_acquire) != std::thread::id{};
}

bool Transport::onIOThread() const {
    return state_.ioThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

asio::io_context& Transport::io() {
    return state_.io;
}

void Transport::post(std::function<void()> task) {
    asio::post(state_.io, std::move(task));
}

void Transport::runOne() {
    state_.io.run_one();
}

std::shared_ptr<Connection> Transport::takeFree(const std::string& key) {
    std::lock_guard lock(state_.mutex);
    auto range = state_.free.equal_range(key);
    if (range.first == range.second) return nullptr;
    auto last = std::prev(range.second);
    auto c = last->second;
    state_.free.erase(last);
    return c;
}

void Transport::putFree(std::shared_ptr<Connection> c) {
    std::lock_guard lock(state_.mutex);
    state_.free.emplace(c->key, std::move(c));
}

void Transport::closeFreeOf(const HTTPExchange* user) {
    std::shared_ptr<Connection> found;
    {
        std::lock_guard lock(state_.mutex);
        for (auto it = state_.free.begin(); it != state_.free.end(); ++it) {
            if (it->second->lastUser.lock().get() == user) {
                found = it->second;
                state_.free.erase(it);
                break;
            }
        }
    }
    if (found) asio::post(state_.io, [found] { found->close(); });
}

std::shared_ptr<ssl::context> Transport::tlsContext(const std::optional<TLSClientIdentity>& identity, ErrorPtr* error) {
    std::lock_guard lock(state_.mutex);
    // A context reads the trust store once: one per store that the
    // environment names, so that naming another one takes effect.
    std::string key = identity ? identity->certificatePEM : std::string();
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) {
        const char* value = std::getenv(name);
        key += std::string("\n") + (value ? value : "");
    }
    auto& slot = state_.contexts[key];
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
            state_.contexts.erase(key);
            return nullptr;
        }
    }
    slot = ctx;
    return ctx;
}

void Transport::startOwnThread() {
    std::lock_guard lock(state_.runnerMutex);
    if (running()) return;
    auto& s = state_;
    s.thread = std::thread([&s] {
        s.io.run();
        // Parked, not ended, so that nothing of the thread runs while the
        // process tears down.
        s.parked = true;
        for (;;) ::pause();
    });
    s.ioThread.store(s.thread.get_id(), std::memory_order_release);
    s.thread.detach();
    // The I/O thread stops before static objects are destroyed at exit.
    std::atexit([] {
        auto& t = instance().state_;
        t.io.stop();
        for (int i = 0; i < 2000 && !t.parked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

bool hostTransportOnCurrentRunLoop() {
    return Transport::hostOnCurrentRunLoop();
}

}  // namespace pf::detail
