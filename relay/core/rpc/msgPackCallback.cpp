#include "relay/core/rpc/msgPackCallback.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <algorithm>
#include <cstdio>

#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

namespace msgpack {
namespace myrpc {

void ReplyPromise::set_value(const msgpack_object_holder& value) {
    cond_.lock();
    if (!ready_) {
        value_ = value;
        ready_ = true;
    }
    cond_.broadcast();
    cond_.unlock();
}

void ReplyPromise::set_exception(std::exception_ptr error) {
    cond_.lock();
    if (!ready_) {
        error_ = std::move(error);
        ready_ = true;
    }
    cond_.broadcast();
    cond_.unlock();
}

bool ReplyPromise::ready() {
    cond_.lock();
    const bool r = ready_;
    cond_.unlock();
    return r;
}

bool ReplyPromise::wait_for(int32_t milliseconds) {
    if (milliseconds <= 0) {
        cond_.lock();
        while (!ready_) cond_.wait();
        cond_.unlock();
        return true;
    }
    return wait_until(Kesp::TimeSource::current().nowMicroseconds() + static_cast<int64_t>(milliseconds) * 1000);
}

bool ReplyPromise::wait_until(int64_t deadline) {
    const Kesp::TimeSource& clock = Kesp::TimeSource::current();
    cond_.lock();
    while (!ready_) {
        const int64_t left = deadline - clock.nowMicroseconds();
        if (left <= 0) break;
        cond_.timedWait(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(1, (left + 999) / 1000), 1 << 30)));
    }
    const bool r = ready_;
    cond_.unlock();
    return r;
}

msgpack_object_holder ReplyPromise::get() {
    cond_.lock();
    const std::exception_ptr error = error_;
    msgpack_object_holder value = value_;
    cond_.unlock();
    if (error) std::rethrow_exception(error);
    return value;
}

msgPackDefaultCallback::msgPackDefaultCallback() : promise(new ReplyPromise), future(promise) {
    function = &_MsgPackDefaultCallBack;
    user1 = promise;
    user2 = nullptr;
    deleteAfterCall = false;
}

msgPackDefaultCallback::~msgPackDefaultCallback() {
    delete promise;
    promise = nullptr;
    future = nullptr;
}

namespace {
void printException(const char* what) {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "*********************\n EXCEPTION : %s\n******************\n",
                          what);
}
}  // namespace

void _MsgPackDefaultCallBack(bool success, std::exception_ptr error, void* promise, void*,
                             msgpack_object_holder* result) {
    auto* p = static_cast<ReplyPromise*>(promise);
    if (p == nullptr) {
        printException("cookie1");
        return;
    }
    if (success) {
        if (result != nullptr) {
            p->set_value(*result);
        } else {
            printException("0");
        }
        return;
    }
    p->set_exception(std::move(error));
}

}  // namespace myrpc
}  // namespace msgpack
