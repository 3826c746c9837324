#include "relay/core/rpc/RpcServiceObject.h"

#include "relay/core/rpc/MsgPackRpcTcpClient.h"
#include "relay/core/rpc/RpcErrors.h"
#include "relay/core/rpc/session.h"

namespace Kesp {

RpcServiceObject::RpcServiceObject(int32_t defaultTimeoutSeconds) : defaultTimeout_(defaultTimeoutSeconds) {}

RpcServiceObject::~RpcServiceObject() {
    if (ref_ != -1) free();
    client_.reset();
    ioService_.reset();
}

std::shared_ptr<msgpack::myrpc::session> RpcServiceObject::currentSession() const {
    return client_ ? client_->get_session() : nullptr;
}

bool RpcServiceObject::instantiate(MsgPackRpcTcpClient& requestHandler) {
    auto holder = requestHandler.msgpackClient();
    auto s = holder ? holder->get_session() : nullptr;
    if (!s) return false;
    const RpcReply reply = callAndWait(*s, requestHandler.callTimeout(), "1:instantiate", getName());
    if (reply.kind != RpcReply::Result) return false;
    int32_t ref = -1;
    try {
        ref = reply.result.get().as<int32_t>();
    } catch (const std::exception&) {
        return false;
    }
    if (ref == -1) return false;
    ref_ = ref;
    client_ = holder;
    ioService_ = requestHandler.ioService();
    return true;
}

void RpcServiceObject::free() {
    auto s = currentSession();
    if (!s || ref_ == -1) {
        ref_ = -1;
        return;
    }
    const RpcReply reply = callAndWait(*s, kFreeWaitMs, "2:free", ref_);
    if (reply.kind != RpcReply::TimedOut) ref_ = -1;
}

int RpcServiceObject::resultOf(const RpcReply& reply) {
    switch (reply.kind) {
        case RpcReply::Result:
            return 0;
        case RpcReply::TimedOut:
            return kTimedOut;
        case RpcReply::Failed:
            break;
    }
    bool timedOut = false;
    if (isTransportError(reply.error, &timedOut)) return timedOut ? kTimedOut : kNetworkError;
    try {
        std::rethrow_exception(reply.error);
    } catch (const msgpack::myrpc::remote_error&) {
        // An error object that is not a number is still an error, never 0.
        const int code = remoteErrorCode(reply.error);
        return code != 0 ? code : -1;
    } catch (...) {
        return -1;
    }
}

}  // namespace Kesp
