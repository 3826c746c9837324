#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <mutex>

#include "relay/core/rpc/io_stream_object.h"

namespace msgpack {
namespace myrpc {

/// An io_stream_object over one TCP socket of a shared I/O service. Its owner
/// connects the socket and sets options on it before the session starts.
class stream_tcp_socket : public io_stream_object {
public:
    explicit stream_tcp_socket(std::shared_ptr<boost::asio::io_context> ioService);
    ~stream_tcp_socket() override;
    stream_tcp_socket(const stream_tcp_socket&) = delete;
    stream_tcp_socket& operator=(const stream_tcp_socket&) = delete;

    std::size_t write(const void* data, std::size_t length) override;
    void async_read_some(void* buffer, std::size_t capacity, std::shared_ptr<read_handler_type> handler) override;
    void close(boost::system::error_code& error) override;

    /// Cancels the outstanding read (it completes as operation-aborted).
    void cancel();
    boost::asio::ip::tcp::socket& socket() { return socket_; }
    const std::shared_ptr<boost::asio::io_context>& io_service() const { return ioService_; }

private:
    std::shared_ptr<boost::asio::io_context> ioService_;
    boost::asio::ip::tcp::socket socket_;
    // Writers hold writeLock_ for their whole write, so each message reaches the
    // stream whole. stateLock_ covers starting a read, cancel and close, which
    // must not overlap a change of the socket from another thread.
    std::mutex writeLock_;
    std::mutex stateLock_;
    bool closed_ = false;
};

}  // namespace myrpc
}  // namespace msgpack
