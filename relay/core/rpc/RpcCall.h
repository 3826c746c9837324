#pragma once

#include <boost/system/system_error.hpp>

#include <cstdint>
#include <exception>
#include <string>

#include "relay/core/rpc/session.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

namespace Kesp {

/// How long a device call waits for its reply unless its caller asks for
/// another bound: the open time-out. A device that never answers must not
/// hold its caller forever.
inline constexpr int32_t kDefaultDeviceCallTimeoutMs = 20000;

/// What came of a call that was waited for.
struct RpcReply {
    enum Kind { Result, TimedOut, Failed } kind = Failed;
    msgpack::myrpc::msgpack_object_holder result;
    std::exception_ptr error;
    uint32_t id = 0;
};

/// Sends one call and waits up to `timeoutMs` (0: no limit) for its reply.
/// A call not answered in time is aborted, so its late reply is dropped.
template <typename... Args>
RpcReply callAndWait(msgpack::myrpc::session& session, int32_t timeoutMs, const std::string& method,
                     const Args&... args) {
    RpcReply reply;
    msgpack::myrpc::msgPackDefaultCallback record;
    try {
        reply.id = session.call(method, &record, args...);
    } catch (...) {
        reply.error = std::current_exception();
        return reply;
    }
    // The deadline is taken before the line is logged: a test moves its clock on that line.
    const int64_t deadline = TimeSource::current().nowMicroseconds() + static_cast<int64_t>(timeoutMs) * 1000;
    Logger::Debug("MsgPackRpc", "Waiting up to %d ms for the reply to call %u", timeoutMs, reply.id);
    const bool answered = timeoutMs <= 0 ? record.future->wait_for(0) : record.future->wait_until(deadline);
    if (!answered && session.abortCall(reply.id)) {
        reply.kind = RpcReply::TimedOut;
        return reply;
    }
    // Answered, possibly while the wait ended: the reply is in full.
    try {
        reply.result = record.future->get();
        reply.kind = RpcReply::Result;
    } catch (...) {
        reply.error = std::current_exception();
    }
    return reply;
}

/// The device's error code carried by a remote error ("remote error: N"), 0 when none.
int remoteErrorCode(const std::exception_ptr& error);
/// True when the failure is the transport's (a system error).
bool isTransportError(const std::exception_ptr& error, bool* timedOut = nullptr);

}  // namespace Kesp
