#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "relay/core/rpc/session.h"
#include "relay/core/rpc/stream_tcp_socket.h"

namespace rpctest {

/// A stream in memory: writes are kept; the test hands bytes to the
/// outstanding read itself, on its own thread.
class MemoryStream : public msgpack::myrpc::io_stream_object {
public:
    std::size_t write(const void* data, std::size_t length) override {
        std::lock_guard<std::mutex> l(mutex_);
        if (closed_) throw boost::system::system_error(boost::asio::error::bad_descriptor, "write");
        const auto* p = static_cast<const uint8_t*>(data);
        written_.insert(written_.end(), p, p + length);
        return length;
    }
    void async_read_some(void* buffer, std::size_t capacity,
                         std::shared_ptr<msgpack::myrpc::read_handler_type> handler) override {
        buffer_ = static_cast<uint8_t*>(buffer);
        capacity_ = capacity;
        handler_ = std::move(handler);
    }
    void close(boost::system::error_code& error) override {
        std::lock_guard<std::mutex> l(mutex_);
        error.clear();
        closed_ = true;
    }
    /// Hands bytes to the outstanding read, as many reads as it takes;
    /// false when no read is outstanding any more.
    bool deliver(const std::vector<uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (!handler_) return false;
            const std::size_t n = std::min(capacity_, bytes.size() - done);
            std::memcpy(buffer_, bytes.data() + done, n);
            done += n;
            auto h = std::move(handler_);
            handler_.reset();
            h->handle_read(boost::system::error_code(), n);
        }
        return true;
    }
    void fail(boost::system::error_code error) {
        auto h = std::move(handler_);
        handler_.reset();
        if (h) h->handle_read(error, 0);
    }
    bool reading() const { return handler_ != nullptr; }
    bool closed() {
        std::lock_guard<std::mutex> l(mutex_);
        return closed_;
    }
    std::vector<uint8_t> written() {
        std::lock_guard<std::mutex> l(mutex_);
        return written_;
    }
    void clearWritten() {
        std::lock_guard<std::mutex> l(mutex_);
        written_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> written_;
    bool closed_ = false;
    uint8_t* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::shared_ptr<msgpack::myrpc::read_handler_type> handler_;
};

/// A session on a TCP connection to a peer, after a version exchange done
/// here by hand, with an I/O thread of its own.
class TcpSessionLink {
public:
    explicit TcpSessionLink(uint16_t port)
        : io_(std::make_shared<boost::asio::io_context>()),
          work_(boost::asio::make_work_guard(*io_)),
          socket_(std::make_shared<msgpack::myrpc::stream_tcp_socket>(io_)) {
        boost::system::error_code error;
        socket_->socket().connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port),
                                  error);
        if (error) return;
        const uint8_t version[4] = {0, 0, 0, 1};
        uint8_t answer[4];
        boost::asio::write(socket_->socket(), boost::asio::buffer(version), error);
        if (!error) boost::asio::read(socket_->socket(), boost::asio::buffer(answer), error);
        if (error) return;
        session_ = std::make_shared<msgpack::myrpc::session>(
            socket_, std::make_shared<msgpack::myrpc::dummy_dispatcher_type>(), nullptr);
        session_->start();
        thread_ = std::thread([io = io_] { io->run(); });
    }
    ~TcpSessionLink() {
        boost::system::error_code ignored;
        socket_->close(ignored);
        work_.reset();
        if (thread_.joinable()) thread_.join();
    }
    bool ok() const { return session_ != nullptr; }
    msgpack::myrpc::session& session() { return *session_; }
    std::shared_ptr<msgpack::myrpc::session> shared() { return session_; }

private:
    std::shared_ptr<boost::asio::io_context> io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::shared_ptr<msgpack::myrpc::stream_tcp_socket> socket_;
    std::shared_ptr<msgpack::myrpc::session> session_;
    std::thread thread_;
};

}  // namespace rpctest
