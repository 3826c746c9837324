#include "relay/core/rpc/stream_tcp_socket.h"

#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

namespace msgpack {
namespace myrpc {

stream_tcp_socket::stream_tcp_socket(std::shared_ptr<boost::asio::io_context> ioService)
    : ioService_(std::move(ioService)), socket_(*ioService_) {}

stream_tcp_socket::~stream_tcp_socket() {
    boost::system::error_code ignored;
    close(ignored);
}

std::size_t stream_tcp_socket::write(const void* data, std::size_t length) {
    std::lock_guard<std::mutex> lock(writeLock_);
    boost::system::error_code error;
    if (closed_) {
        error = boost::asio::error::bad_descriptor;
    } else {
        boost::asio::write(socket_, boost::asio::buffer(data, length), error);
    }
    if (error) throw boost::system::system_error(error, "write");
    return length;
}

void stream_tcp_socket::async_read_some(void* buffer, std::size_t capacity,
                                        std::shared_ptr<read_handler_type> handler) {
    std::lock_guard<std::mutex> lock(stateLock_);
    socket_.async_read_some(boost::asio::buffer(buffer, capacity),
                            [handler = std::move(handler)](const boost::system::error_code& error, std::size_t n) {
                                handler->handle_read(error, n);
                            });
}

void stream_tcp_socket::cancel() {
    std::lock_guard<std::mutex> lock(stateLock_);
    boost::system::error_code ignored;
    socket_.cancel(ignored);
}

void stream_tcp_socket::close(boost::system::error_code& error) {
    std::lock_guard<std::mutex> lock(stateLock_);
    error.clear();
    if (!socket_.is_open()) return;
    // Shutting down first wakes a writer blocked in a full send buffer, so
    // taking the write lock below cannot wait forever.
    boost::system::error_code ignored;
    socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    std::lock_guard<std::mutex> writing(writeLock_);
    closed_ = true;
    socket_.close(error);
}

}  // namespace myrpc
}  // namespace msgpack
