#pragma once

#include <msgpack.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "relay/core/rpc/RawPacker.h"
#include "relay/core/rpc/RpcMessageReader.h"
#include "relay/core/rpc/dispatcher_type.h"
#include "relay/core/rpc/io_stream_object.h"
#include "relay/core/rpc/msgPackCallback.h"

namespace msgpack {
namespace myrpc {

/// The shared state of a session.
struct session_impl {
    std::recursive_mutex lock;  // the registry lock: callbacks and pending
    std::map<uint32_t, msgPackCallback*> callbacks;
    std::set<uint32_t> pending;
    RpcMessageReader reader;
    std::shared_ptr<dispatcher_type> dispatcher;
    std::shared_ptr<logger_type> logger;
    bool stopped = false;  // no more reading (read error, protocol error)
};

/// msgpack-RPC over one stream: numbers and writes calls on the caller's
/// thread, and reads, decodes and delivers replies on the I/O thread.
/// Always owned through a shared pointer.
class session : public read_handler_type,
                public std::enable_shared_from_this<session>,
                public remove_callable_handler_type {
public:
    /// Severity of the lines the session logs.
    static constexpr int kErrorSeverity = 3;

    session(std::shared_ptr<io_stream_object> stream, std::shared_ptr<dispatcher_type> dispatcher,
            std::shared_ptr<logger_type> logger);
    ~session() override;

    /// Once, right after construction (owned by a shared pointer by then).
    void start();

    /// Sends [0, id, method, [args...]] and returns the id. The record is
    /// registered before the write; a failed write unregisters it and throws.
    template <typename... Args>
    uint32_t call(const std::string& method, msgPackCallback* record, const Args&... args) {
        const uint32_t id = nextId_.fetch_add(1, std::memory_order_relaxed);
        RawPacker packed;
        packed.array(4).value(static_cast<uint8_t>(0)).value(id).value(method);
        packed.array(static_cast<uint32_t>(sizeof...(Args)));
        (packed.value(args), ...);
        create_call(id, record);
        try {
            stream_->write(packed.data(), packed.size());
        } catch (...) {
            remove_unused_callable(id);
            throw;
        }
        return id;
    }

    /// Sends [2, method, [parameter]]; nothing is registered.
    void notify(const std::string& method, const std::string& parameter);

    void handle_read(const boost::system::error_code& error, std::size_t bytesTransferred) override;
    virtual bool pendingCall(std::size_t& records, std::size_t& ids);
    /// True when the id was still waiting: it is forgotten and a late reply
    /// is dropped. A reply is delivered under the registry lock, so after a
    /// false return the record has heard its reply (or its failure) in full.
    virtual bool abortCall(uint32_t messageId);
    void remove_unused_callable(uint32_t messageId) override;

    const std::shared_ptr<io_stream_object>& stream() const { return stream_; }

    /// One message taken out of the decoder (also the fuzz entry).
    void process_message(const msgpack::object& message, const std::shared_ptr<msgpack::zone>& zone);

private:
    void create_call(uint32_t id, msgPackCallback* record);
    void start_read();
    void fail_pending(const boost::system::error_code& error);
    void process_response(uint32_t id, const msgpack::object& result, const std::shared_ptr<msgpack::zone>& zone);
    void process_error_response(uint32_t id, const msgpack::object& error);
    void log_error(const std::string& text);

    std::shared_ptr<session_impl> impl_;
    std::atomic<uint32_t> nextId_{0};
    std::shared_ptr<io_stream_object> stream_;
};

/// Holds the session of one RPC client; service objects share it.
class rpc_client {
public:
    virtual ~rpc_client() = default;
    std::shared_ptr<session> get_session() const {
        std::lock_guard<std::mutex> l(lock_);
        return session_;
    }
    void set_session(std::shared_ptr<session> s) {
        std::lock_guard<std::mutex> l(lock_);
        session_ = std::move(s);
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<session> session_;
};

}  // namespace myrpc
}  // namespace msgpack
