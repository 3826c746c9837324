#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace msgpack {
namespace myrpc {

class session;
class RawPacker;

/// Where a reply to the peer's own request goes.
class message_sendable {
public:
    virtual ~message_sendable() = default;
    virtual void send_data(const RawPacker& packed) = 0;
};

/// A request or notification from the peer, with the zone that holds it.
class request_impl {
public:
    request_impl(std::shared_ptr<message_sendable> channel, uint32_t msgid, const msgpack::object& method,
                 const msgpack::object& params, std::shared_ptr<msgpack::zone> zone)
        : channel_(std::move(channel)), msgid_(msgid), method_(method), params_(params), zone_(std::move(zone)) {}

    bool is_sent() const { return !channel_; }
    uint32_t get_msgid() const { return msgid_; }
    const msgpack::object& method() const { return method_; }
    const msgpack::object& params() const { return params_; }
    /// Sends once through the channel, then drops it; nothing without a channel.
    void send_data(const RawPacker& packed);

private:
    std::shared_ptr<message_sendable> channel_;
    uint32_t msgid_;
    msgpack::object method_;
    msgpack::object params_;
    std::shared_ptr<msgpack::zone> zone_;
};

using request = std::shared_ptr<request_impl>;

/// Receives what the peer sends on its own.
class dispatcher_type {
public:
    virtual ~dispatcher_type() = default;
    virtual void on_start(std::weak_ptr<session>) {}
    virtual void on_session_stop() {}
    virtual void dispatch(request req) = 0;
};

/// Answers every request with the error 1 ("no such method").
class dummy_dispatcher_type : public dispatcher_type {
public:
    void dispatch(request req) override;
};

/// Diagnostics of a session; the default one discards everything.
class logger_type {
public:
    virtual ~logger_type() = default;
    virtual void log(int, const std::string&) {}
};

}  // namespace myrpc
}  // namespace msgpack
