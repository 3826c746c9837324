#include "relay/core/rpc/session.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <sstream>
#include <vector>

#include "relay/core/rpc/RpcErrors.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace msgpack {
namespace myrpc {

namespace {

constexpr uint8_t kRequest = 0;
constexpr uint8_t kResponse = 1;
constexpr uint8_t kNotification = 2;
constexpr uint64_t kNoMethod = 1;
constexpr uint64_t kArgumentMismatch = 2;

// Writes a reply to the peer's request on the session's stream.
class boost_message_sendable : public message_sendable {
public:
    explicit boost_message_sendable(std::shared_ptr<io_stream_object> stream) : stream_(std::move(stream)) {}
    void send_data(const RawPacker& packed) override {
        try {
            stream_->write(packed.data(), packed.size());
        } catch (...) {
            boost::system::error_code ignored;
            stream_->close(ignored);
            throw;
        }
    }

private:
    std::shared_ptr<io_stream_object> stream_;
};

// Element i of an array, nil when the array is shorter.
msgpack::object element(const msgpack::object& array, uint32_t i) {
    return i < array.via.array.size ? array.via.array.ptr[i] : msgpack::object();
}

// A record the session does not own may be gone as soon as its function has
// run (its waiter wakes up): everything is read from it before the call.
void tell(msgPackCallback* record, bool success, std::exception_ptr error, msgpack_object_holder* result) {
    const msgPackCallback::Function function = record->function;
    void* const user1 = record->user1;
    void* const user2 = record->user2;
    const bool owned = record->deleteAfterCall;
    if (function != nullptr) function(success, std::move(error), user1, user2, result);
    if (owned) delete record;
}

std::string textOf(const msgpack::object& o) {
    std::ostringstream s;
    s << o;
    return s.str();
}

// The default: the library's log, at its error level.
class library_logger : public logger_type {
public:
    void log(int, const std::string& text) override { Kesp::Logger::Error("MsgPackRpcSession", "%s", text.c_str()); }
};

}  // namespace

void request_impl::send_data(const RawPacker& packed) {
    if (!channel_) return;
    std::shared_ptr<message_sendable> channel = std::move(channel_);
    channel_.reset();
    channel->send_data(packed);
}

void dummy_dispatcher_type::dispatch(request req) {
    if (req->is_sent()) return;
    RawPacker packed;
    packed.array(4).value(kResponse).value(req->get_msgid()).value(static_cast<uint8_t>(kNoMethod)).nil();
    req->send_data(packed);
}

session::session(std::shared_ptr<io_stream_object> stream, std::shared_ptr<dispatcher_type> dispatcher,
                 std::shared_ptr<logger_type> logger)
    : impl_(std::make_shared<session_impl>()), stream_(std::move(stream)) {
    impl_->dispatcher = std::move(dispatcher);
    impl_->logger = logger ? std::move(logger) : std::make_shared<library_logger>();
}

session::~session() {
    if (!impl_->dispatcher) return;
    try {
        impl_->dispatcher->on_session_stop();
    } catch (const std::exception& e) {
        log_error(std::string("Unhandled exception in on_session_stop(): ") + e.what());
    }
}

void session::log_error(const std::string& text) {
    impl_->logger->log(kErrorSeverity, text);
}

void session::start() {
    try {
        if (impl_->dispatcher) impl_->dispatcher->on_start(weak_from_this());
    } catch (const std::exception& e) {
        const std::string what = e.what();
        log_error("Unhandled exception in on_start(): " + what);
        try {
            notify("error", what);
        } catch (const std::exception& n) {
            log_error(n.what());
        }
        impl_->dispatcher.reset();
        return;
    }
    if (!impl_->reader.reserve()) return;
    start_read();
}

void session::start_read() {
    stream_->async_read_some(impl_->reader.buffer(),
                             std::min(impl_->reader.capacity(), RpcMessageReader::kReadChunkBytes), shared_from_this());
}

void session::notify(const std::string& method, const std::string& parameter) {
    RawPacker packed;
    packed.array(3).value(kNotification).value(method).array(1).value(parameter);
    stream_->write(packed.data(), packed.size());
}

void session::create_call(uint32_t id, msgPackCallback* record) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    impl_->callbacks[id] = record;
    impl_->pending.insert(id);
}

void session::remove_unused_callable(uint32_t id) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    impl_->pending.erase(id);
    impl_->callbacks.erase(id);
}

bool session::abortCall(uint32_t id) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    auto it = impl_->callbacks.find(id);
    if (it == impl_->callbacks.end()) return false;
    msgPackCallback* record = it->second;
    impl_->callbacks.erase(it);
    impl_->pending.erase(id);
    if (record != nullptr && record->deleteAfterCall) delete record;
    return true;
}

bool session::pendingCall(std::size_t& records, std::size_t& ids) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    records = impl_->callbacks.size();
    ids = impl_->pending.size();
    return true;
}

void session::handle_read(const boost::system::error_code& error, std::size_t bytesTransferred) {
    if (error) {
        boost::system::error_code ignored;
        stream_->close(ignored);
        fail_pending(error);
        return;
    }
    RpcMessageReader& reader = impl_->reader;
    reader.consumed(bytesTransferred);
    for (;;) {
        msgpack::object message;
        std::shared_ptr<msgpack::zone> zone;
        const RpcMessageReader::Status status = reader.next(message, zone);
        if (status == RpcMessageReader::Status::NeedMore) break;
        if (status == RpcMessageReader::Status::ProtocolError) {
            // The decoder cannot find where the next message starts: the
            // stream is of no more use.
            log_error("msgpack protocol error: " + reader.error());
            boost::system::error_code ignored;
            stream_->close(ignored);
            fail_pending(make_error_code(boost::system::errc::protocol_error));
            return;
        }
        process_message(message, zone);
    }
    if (!reader.reserve()) {
        log_error("msgpack protocol error: " + reader.error());
        boost::system::error_code ignored;
        stream_->close(ignored);
        fail_pending(make_error_code(boost::system::errc::protocol_error));
        return;
    }
    start_read();
}

void session::fail_pending(const boost::system::error_code& error) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    impl_->stopped = true;
    if (impl_->pending.empty()) return;
    std::vector<msgPackCallback*> records;
    for (uint32_t id : impl_->pending) {
        auto it = impl_->callbacks.find(id);
        if (it != impl_->callbacks.end()) records.push_back(it->second);
        impl_->callbacks.erase(id);
    }
    impl_->pending.clear();
    for (msgPackCallback* record : records) {
        // One failure object each: no reference stays behind on this thread.
        if (record != nullptr) {
            tell(record, false, std::make_exception_ptr(boost::system::system_error(error)), nullptr);
        }
    }
}

void session::process_message(const msgpack::object& message, const std::shared_ptr<msgpack::zone>& zone) {
    try {
        if (message.type != msgpack::type::ARRAY || message.via.array.size == 0) throw msgpack::type_error();
        const uint8_t type = element(message, 0).as<uint8_t>();
        switch (type) {
            case kRequest: {
                const msgpack::object id = element(message, 1);
                const uint32_t msgid = id.is_nil() ? 0 : id.as<uint32_t>();
                auto req = std::make_shared<request_impl>(std::make_shared<boost_message_sendable>(stream_), msgid,
                                                          element(message, 2), element(message, 3), zone);
                if (impl_->dispatcher) impl_->dispatcher->dispatch(req);
                break;
            }
            case kNotification: {
                auto req = std::make_shared<request_impl>(nullptr, 0, element(message, 1), element(message, 2), zone);
                if (impl_->dispatcher) impl_->dispatcher->dispatch(req);
                break;
            }
            case kResponse: {
                const msgpack::object id = element(message, 1);
                const uint32_t msgid = id.is_nil() ? 0 : id.as<uint32_t>();
                const msgpack::object error = element(message, 2);
                if (!error.is_nil()) {
                    process_error_response(msgid, error);
                } else {
                    process_response(msgid, element(message, 3), zone);
                }
                break;
            }
            default:
                throw msgpack::type_error();
        }
    } catch (const std::exception& e) {
        log_error(std::string("msgpack convert() error: ") + e.what());
    }
}

void session::process_response(uint32_t id, const msgpack::object& result, const std::shared_ptr<msgpack::zone>& zone) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    auto it = impl_->callbacks.find(id);
    if (it == impl_->callbacks.end()) return;
    msgPackCallback* record = it->second;
    impl_->pending.erase(id);
    impl_->callbacks.erase(it);
    if (record == nullptr) return;
    // Delivered under the registry lock: abortCall then sees either a call
    // still waiting or one whose record has been told in full.
    msgpack_object_holder holder(result, zone);
    tell(record, true, nullptr, &holder);
}

void session::process_error_response(uint32_t id, const msgpack::object& error) {
    std::lock_guard<std::recursive_mutex> l(impl_->lock);
    auto it = impl_->callbacks.find(id);
    if (it == impl_->callbacks.end()) return;
    msgPackCallback* record = it->second;
    impl_->pending.erase(id);
    impl_->callbacks.erase(it);
    if (record == nullptr) return;
    std::exception_ptr failure;
    if (error.type == msgpack::type::POSITIVE_INTEGER && error.via.u64 == kNoMethod) {
        failure = std::make_exception_ptr(no_method_error());
    } else if (error.type == msgpack::type::POSITIVE_INTEGER && error.via.u64 == kArgumentMismatch) {
        failure = std::make_exception_ptr(argument_error());
    } else {
        failure = std::make_exception_ptr(remote_error(textOf(error)));
    }
    tell(record, false, std::move(failure), nullptr);
}

}  // namespace myrpc
}  // namespace msgpack
