#pragma once

// The process-wide transport behind every HTTP exchange: the pool of free
// connections, the TLS contexts, and the one thread that does the socket
// work. Internal to pf; the header stays free of Asio so that the exchange's
// stream side does not compile it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPReadStream.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace pf::detail {

class Connection;
class HTTPExchange;

class Transport {
public:
    /// The transport, its I/O thread started when no run loop hosts it.
    static Transport& shared();
    /// The calling thread's run loop does the socket work, unless some thread does already.
    static bool hostOnCurrentRunLoop();

    bool onIOThread() const;
    boost::asio::io_context& io();
    /// Queues `task` for the I/O thread.
    void post(std::function<void()> task);
    /// Runs one handler of the I/O thread (on that thread), waiting for one.
    void runOne();

    /// The newest free connection under `key`, taken out of the pool.
    std::shared_ptr<Connection> takeFree(const std::string& key);
    void putFree(std::shared_ptr<Connection> connection);
    /// Closes the free connection `user` used last, if there is one.
    void closeFreeOf(const HTTPExchange* user);

    /// The client context for a TLS connection presenting `identity`; none
    /// (with `error` set) when the identity cannot be used.
    std::shared_ptr<boost::asio::ssl::context> tlsContext(const std::optional<TLSClientIdentity>& identity,
                                                          ErrorPtr* error);

private:
    struct State;
    Transport();
    static Transport& instance();
    void startOwnThread();
    bool running() const;

    State& state_;
};

}  // namespace pf::detail
