#pragma once

#include <boost/system/error_code.hpp>

#include <cstddef>
#include <memory>

namespace msgpack {
namespace myrpc {

/// Completion of one read of an io_stream_object, on the I/O thread.
class read_handler_type {
public:
    virtual ~read_handler_type() = default;
    virtual void handle_read(const boost::system::error_code& error, std::size_t bytesTransferred) = 0;
};

/// Forgets a call without calling or deleting its record.
class remove_callable_handler_type {
public:
    virtual ~remove_callable_handler_type() = default;
    virtual void remove_unused_callable(uint32_t messageId) = 0;
};

/// The byte stream under a session.
class io_stream_object {
public:
    virtual ~io_stream_object() = default;
    /// Writes every byte before it returns; a failure is thrown as boost::system::system_error.
    virtual std::size_t write(const void* data, std::size_t length) = 0;
    /// One read of at most `capacity` bytes; the handler is kept until it is called on the I/O thread.
    virtual void async_read_some(void* buffer, std::size_t capacity, std::shared_ptr<read_handler_type> handler) = 0;
    /// Closes the stream; a failure goes to `error`, never thrown.
    virtual void close(boost::system::error_code& error) = 0;
};

}  // namespace myrpc
}  // namespace msgpack
