#pragma once

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "relay/core/rpc/RpcCall.h"

namespace msgpack {
namespace myrpc {
class rpc_client;
}
}  // namespace msgpack

namespace Kesp {

class MsgPackRpcTcpClient;

/// The client's handle of one object a storage device instantiated for an
/// interface. Interface methods answer 0, kTimedOut, kNetworkError, the
/// device's own positive error number, or -1 for any other failure.
class RpcServiceObject {
public:
    static constexpr int kTimedOut = 5002;
    static constexpr int kNetworkError = 5003;
    /// How long freeing the object waits for the device.
    static constexpr int32_t kFreeWaitMs = 100;

    /// `defaultTimeoutSeconds` bounds the interface methods; 0 waits without limit.
    explicit RpcServiceObject(int32_t defaultTimeoutSeconds);
    virtual ~RpcServiceObject();
    RpcServiceObject(const RpcServiceObject&) = delete;
    RpcServiceObject& operator=(const RpcServiceObject&) = delete;

    virtual std::string getName() const = 0;
    /// Asks the device for an object of getName(); false when it refuses or fails.
    bool instantiate(MsgPackRpcTcpClient& requestHandler);
    int32_t getRef() const { return ref_; }
    /// Frees the object on the device. Not answered within kFreeWaitMs: the
    /// call is abandoned and the object stays, for the destructor to try again.
    void free();

protected:
    int32_t defaultTimeout() const { return defaultTimeout_; }
    /// One interface call with the object's reference first; on 0 `reply` holds the result.
    template <typename... Args>
    int invoke(int32_t timeoutSeconds, const std::string& method, RpcReply& reply, const Args&... args) {
        auto s = currentSession();
        if (!s) return -1;
        reply = callAndWait(*s, timeoutSeconds * 1000, method, ref_, args...);
        return resultOf(reply);
    }

private:
    std::shared_ptr<msgpack::myrpc::session> currentSession() const;
    static int resultOf(const RpcReply& reply);

    int32_t ref_ = -1;
    std::shared_ptr<msgpack::myrpc::rpc_client> client_;
    const int32_t defaultTimeout_;
    std::shared_ptr<boost::asio::io_context> ioService_;
};

}  // namespace Kesp
