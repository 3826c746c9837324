#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <exception>
#include <memory>

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

namespace msgpack {
namespace myrpc {

/// A decoded object with shared ownership of the zone that holds its bytes.
class msgpack_object_holder {
public:
    msgpack_object_holder() = default;
    msgpack_object_holder(const msgpack::object& object, std::shared_ptr<msgpack::zone> zone)
        : object_(object), zone_(std::move(zone)) {}
    const msgpack::object& get() const { return object_; }

private:
    msgpack::object object_;
    std::shared_ptr<msgpack::zone> zone_;
};

/// What a call hands to the session: called once with the reply or the
/// failure, on the I/O thread. The caller owns it; the session deletes it
/// only when deleteAfterCall is set.
class msgPackCallback {
public:
    /// (success, error when not, user value 1, user value 2, result when success).
    /// The error is handed over, not shared: the I/O thread keeps no reference
    /// that could outlive the waiter's.
    using Function = void (*)(bool success, std::exception_ptr error, void* user1, void* user2,
                              msgpack_object_holder* result);

    virtual ~msgPackCallback() = default;

    Function function = nullptr;
    void* user1 = nullptr;
    void* user2 = nullptr;
    bool deleteAfterCall = false;
};

/// The promise side and the future side of one reply. Waits are measured on
/// the library's time source.
class ReplyPromise {
public:
    void set_value(const msgpack_object_holder& value);
    void set_exception(std::exception_ptr error);
    bool ready();
    /// Up to `milliseconds` (0: no limit) for the reply; true when it came.
    bool wait_for(int32_t milliseconds);
    /// Until the library clock reads `deadlineMicroseconds`; true when the reply came.
    bool wait_until(int64_t deadlineMicroseconds);
    /// The value, or the stored failure thrown. Only after the reply came.
    msgpack_object_holder get();

private:
    Kesp::Cond cond_;
    bool ready_ = false;  // guarded by cond_
    msgpack_object_holder value_;
    std::exception_ptr error_;
};

/// A record a thread can wait on: the reply fulfils its promise.
class msgPackDefaultCallback : public msgPackCallback {
public:
    msgPackDefaultCallback();
    ~msgPackDefaultCallback() override;
    msgPackDefaultCallback(const msgPackDefaultCallback&) = delete;
    msgPackDefaultCallback& operator=(const msgPackDefaultCallback&) = delete;

    ReplyPromise* promise;
    ReplyPromise* future;  // the same shared state, seen from the waiting side
};

/// The function of msgPackDefaultCallback; user value 1 is its promise.
void _MsgPackDefaultCallBack(bool success, std::exception_ptr error, void* promise, void* user2,
                             msgpack_object_holder* result);

}  // namespace myrpc
}  // namespace msgpack
